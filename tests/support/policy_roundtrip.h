// Round trips of whole policy domains, generated from their key tables, and
// the element listing of a built message.
#ifndef VARO_TESTS_SUPPORT_POLICY_ROUNDTRIP_H
#define VARO_TESTS_SUPPORT_POLICY_ROUNDTRIP_H

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/table_roundtrip.h"

namespace roundtrip {

// Where a table's rows lie in a record: the record itself (offset 0), or an
// entry of an array inside it.
struct TableAt {
  FieldTable table;
  size_t offset;
};

// A domain as the generated round trips see it: its tables, how the console
// builds a message from a record (it may adjust the record, as a caller
// would), and how the terminal reads one back.
template <class Record>
struct Domain {
  const char* name;
  std::vector<TableAt> tables;
  std::function<int32_t(CCltProtocol&, Record&)> set;
  std::function<int32_t(CCltProtocol&, Record&)> get;
};

// A list domain: items 1 and 2 written from the same record under `command`,
// both read back.
template <class Record, class Set, class Get>
Domain<Record> Items(const char* name, FieldTable table, Set set, Get get, int32_t command) {
  return {name,
          {{table, 0}},
          [set, command](CCltProtocol& p, Record& r) {
            const int32_t status = (p.*set)(command, 1, &r);
            return status != PTC_OK ? status : (p.*set)(command, 2, &r);
          },
          [get](CCltProtocol& p, Record& r) {
            const int32_t status = (p.*get)(1, &r);
            return status != PTC_OK ? status : (p.*get)(2, &r);
          }};
}

// A single-record domain, written under `command`.
template <class Record, class Set, class Get>
Domain<Record> Single(const char* name, FieldTable table, Set set, Get get, int32_t command) {
  return {name,
          {{table, 0}},
          [set, command](CCltProtocol& p, Record& r) { return (p.*set)(command, &r); },
          [get](CCltProtocol& p, Record& r) { return (p.*get)(&r); }};
}

inline unsigned char* At(void* record, const TableAt& t) {
  return static_cast<unsigned char*>(record) + t.offset;
}
inline const unsigned char* At(const void* record, const TableAt& t) {
  return static_cast<const unsigned char*>(record) + t.offset;
}

// Every written key read back as its rules say, for typical values, texts at
// full capacity, and numbers at 0, 2^31 and 0xFFFFFFFF.
template <class Record>
void ExpectRoundTrips(const Domain<Record>& domain) {
  SCOPED_TRACE(domain.name);
  struct Case {
    Texts texts;
    bool exact;  // every number exactly `number`, else number + row index
    uint32_t number;
  } cases[] = {{Texts::Typical, false, 5},
               {Texts::Full, true, 0},
               {Texts::Full, true, 0x80000000u},
               {Texts::Typical, true, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "number " << c.number << (c.exact ? " exact" : " + row"));
    Record written{}, read{}, before{};
    for (const TableAt& t : domain.tables) {
      Fill(At(&written, t), t.table, c.texts, c.number);
      if (c.exact) SetNumbers(At(&written, t), t.table, c.number);
    }
    CCltProtocol console, terminal;
    ASSERT_EQ(Carry(
                  console, [&](CCltProtocol& p) { return domain.set(p, written); }, terminal),
              PTC_OK);
    ASSERT_EQ(domain.get(terminal, read), PTC_OK);
    for (const TableAt& t : domain.tables) {
      for (const Field& f : t.table) {
        if (f.written) {
          EXPECT_TRUE(FieldReadBack(f, At(&written, t), At(&read, t), At(&before, t), true));
        }
      }
    }
  }
}

// Each written text in turn one unit longer than its read takes: the read
// stops with the row's status, the field as it was, or goes on with the
// field empty.
template <class Record>
void ExpectTextsOneOver(const Domain<Record>& domain) {
  SCOPED_TRACE(domain.name);
  for (const TableAt& t : domain.tables) {
    uint32_t index = 0;
    for (const Field& f : t.table) {
      ++index;
      if (f.store != Store::Text || !f.written || f.literal != nullptr) continue;
      SCOPED_TRACE(testwide::U8(f.key));
      Record written{};
      for (const TableAt& all : domain.tables)
        Fill(At(&written, all), all.table, Texts::Typical, 5);
      FillText(At(&written, t), f, Texts::OneOver, index);
      Record read, before;
      std::memset(&before, 0x55, sizeof before);
      read = before;
      CCltProtocol console, terminal;
      ASSERT_EQ(Carry(
                    console, [&](CCltProtocol& p) { return domain.set(p, written); }, terminal),
                PTC_OK);
      EXPECT_EQ(domain.get(terminal, read), f.fail.action == OnFail::Stop ? f.fail.status : PTC_OK);
      EXPECT_TRUE(FieldReadBack(f, At(&written, t), At(&read, t), At(&before, t), true));
    }
  }
}

// The children of the element at a full path ("data\param\prm_net\item1"), in
// document order, as "name:type" separated by spaces.
inline std::string WireKeys(CPtcParse& doc, const std::string& path) {
  doc.ResetPos();
  if (doc.FindPath(testwide::W(path).c_str(), 0) != PTC_OK) return "(no " + path + ")";
  std::string keys;
  while (doc.FindChildElement()) {
    const varo::ElementPos pos = doc.GetChildPos();
    if (!keys.empty()) keys += ' ';
    keys += testwide::U8(doc.GetElementName(pos)) + ':' +
            testwide::U8(doc.GetElementAttribute(pos, VARO_W("type")));
  }
  return keys;
}

}  // namespace roundtrip

#endif  // VARO_TESTS_SUPPORT_POLICY_ROUNDTRIP_H
