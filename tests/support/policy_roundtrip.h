// Round trips of whole messages, generated from the catalogue: every entry
// that builds a message from one record and reads it back into one, with its
// key tables where the entry says they lie in the record. Also the element
// listing of a built message.
#ifndef VARO_TESTS_SUPPORT_POLICY_ROUNDTRIP_H
#define VARO_TESTS_SUPPORT_POLICY_ROUNDTRIP_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/table_roundtrip.h"

namespace roundtrip {

using varo::detail::Block;
using varo::detail::Layout;
using varo::detail::Message;

// An operation's record as bytes, aligned for any of its members.
class RecordBytes {
 public:
  explicit RecordBytes(size_t size, unsigned char fill = 0) : words_((size + 7) / 8), size_(size) {
    std::memset(words_.data(), fill, words_.size() * sizeof(uint64_t));
  }
  unsigned char* data() { return reinterpret_cast<unsigned char*>(words_.data()); }
  const unsigned char* data() const {
    return reinterpret_cast<const unsigned char*>(words_.data());
  }
  size_t size() const { return size_; }

 private:
  std::vector<uint64_t> words_;
  size_t size_;
};

// Where a table's rows lie in the record: at its block's offset, or in one
// entry of an array of records.
struct TableAt {
  FieldTable table;
  size_t offset;
  unsigned char* In(RecordBytes& record) const { return record.data() + offset; }
  const unsigned char* In(const RecordBytes& record) const { return record.data() + offset; }
};

// A catalogue entry as the generated round trips see it. An array block
// (maxItems) is full: its count says maxItems and each entry has the rows.
// An entry whose blocks lie in numbered items from 1 is written as items 1
// and 2 from the same record, and each item is read back on its own.
struct Domain {
  const Message* message;
  std::vector<TableAt> tables;
  bool items;

  const char* name() const { return message->name; }
  RecordBytes Record(unsigned char fill = 0) const {
    return RecordBytes(message->recordSize, fill);
  }
  std::vector<uint32_t> Items() const {
    return items ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{1};
  }

  // Fills every table as Fill does and sets the array counts.
  void Fill(RecordBytes& record, Texts texts, uint32_t number) const {
    for (const TableAt& t : tables)
      roundtrip::Fill(t.In(record), t.table, texts, number);
    SetCounts(record);
  }
  void SetCounts(RecordBytes& record) const {
    for (const Block& b : *message) {
      if (b.maxItems == 0) continue;
      const uint32_t count = b.maxItems;
      std::memcpy(record.data() + b.countOffset, &count, b.countSize);  // little endian
    }
  }
  // Whether every array count of `read` says maxItems.
  testing::AssertionResult CountsFull(const RecordBytes& read) const {
    for (const Block& b : *message) {
      if (b.maxItems == 0) continue;
      uint32_t count = 0;
      std::memcpy(&count, read.data() + b.countOffset, b.countSize);
      if (count != b.maxItems)
        return testing::AssertionFailure() << "count " << count << ", expected " << b.maxItems;
    }
    return testing::AssertionSuccess();
  }

  // The console's side: the record may be adjusted, as the operation does to a caller's.
  int32_t Set(CCltProtocol& p, RecordBytes& record, int32_t cmd = 7) const {
    int32_t status = PTC_OK;
    for (uint32_t item : Items())
      if (status == PTC_OK) status = message->ops.set(p, cmd, item, record.data());
    return status;
  }
  int32_t Get(CCltProtocol& p, uint32_t item, RecordBytes& record) const {
    return message->ops.get(p, item, record.data());
  }

  // Every written row of `read` as the rules make it of `written`.
  testing::AssertionResult ReadBack(const RecordBytes& written, const RecordBytes& read,
                                    const RecordBytes& before) const {
    for (const TableAt& t : tables) {
      for (const Field& f : t.table) {
        if (!f.written) continue;
        testing::AssertionResult result =
            FieldReadBack(f, t.In(written), t.In(read), t.In(before), true);
        if (!result) return result << " (at byte " << t.offset + f.offset << ")";
      }
    }
    return CountsFull(read);
  }
};

inline Domain FromCatalogue(const Message& m) {
  Domain d{&m, {}, false};
  for (const Block& b : m) {
    const size_t copies = b.maxItems != 0 ? b.maxItems : 1;
    for (size_t n = 0; n < copies; ++n)
      d.tables.push_back({*b.table, b.recordOffset + n * b.recordSize});
    if (b.maxItems == 0 && b.layout == Layout::ItemsFromOne) d.items = true;
  }
  return d;
}

// Every entry of the catalogue that builds and reads one record.
inline std::vector<Domain> RecordDomains() {
  std::vector<Domain> domains;
  for (const Message& m : varo::detail::Messages())
    if (m.ops.set != nullptr && m.ops.get != nullptr) domains.push_back(FromCatalogue(m));
  return domains;
}

// Every written key read back as its rules say, for typical values, texts at
// full capacity, and numbers at 0, 2^31 and 0xFFFFFFFF.
inline void ExpectRoundTrips(const Domain& domain) {
  SCOPED_TRACE(domain.name());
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
    RecordBytes written = domain.Record(), before = domain.Record();
    domain.Fill(written, c.texts, c.number);
    if (c.exact)
      for (const TableAt& t : domain.tables)
        SetNumbers(t.In(written), t.table, c.number);
    CCltProtocol console, terminal;
    ASSERT_EQ(Carry(
                  console, [&](CCltProtocol& p) { return domain.Set(p, written); }, terminal),
              PTC_OK);
    for (uint32_t item : domain.Items()) {
      SCOPED_TRACE(testing::Message() << "item " << item);
      RecordBytes read = domain.Record();
      ASSERT_EQ(domain.Get(terminal, item, read), PTC_OK);
      EXPECT_TRUE(domain.ReadBack(written, read, before));
    }
  }
}

// Each written text in turn one unit longer than its read takes: the read
// stops with the row's status, the field as it was, or goes on with the
// field empty. Two kinds of row are left out: one that ends a list when it
// fails (the USB device name: the list just ends before that entry, which its
// own tests show), and one written as a literal, whatever the record holds.
inline void ExpectTextsOneOver(const Domain& domain) {
  SCOPED_TRACE(domain.name());
  for (const TableAt& t : domain.tables) {
    uint32_t index = 0;
    for (const Field& f : t.table) {
      ++index;
      if (f.store != Store::Text || !f.written) continue;
      if (f.fail.action == OnFail::EndList || f.literal != nullptr) continue;
      SCOPED_TRACE(testing::Message() << testwide::U8(f.key) << " at byte " << t.offset + f.offset);
      RecordBytes written = domain.Record();
      domain.Fill(written, Texts::Typical, 5);
      FillText(t.In(written), f, Texts::OneOver, index);
      const RecordBytes before = domain.Record(0x55);
      RecordBytes read = before;
      CCltProtocol console, terminal;
      const int32_t carried = Carry(
          console, [&](CCltProtocol& p) { return domain.Set(p, written); }, terminal);
      if (carried == PTC_ERR_PARAM) {
        // A builder that mirrors its reader refuses the text, naming it.
        const varo::Diagnostic& d = console.LastDiagnostic();
        ASSERT_EQ(d.entries.size(), 1u) << varo::FormatDiagnostic(d);
        EXPECT_EQ(d.entries[0].cause, varo::DiagnosticCause::TooLong);
        EXPECT_STREQ(d.entries[0].field, f.member);
        continue;
      }
      ASSERT_EQ(carried, PTC_OK);
      const int32_t status = f.fail.action == OnFail::Stop   ? f.fail.status
                             : f.fail.action == OnFail::Pass ? PTC_ERR_BUFFER
                                                             : PTC_OK;
      EXPECT_EQ(domain.Get(terminal, 1, read), status);
      EXPECT_TRUE(FieldReadBack(f, t.In(written), t.In(read), t.In(before), true));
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
