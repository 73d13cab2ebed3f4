// Round trips generated from a domain's own key table.
//
// A test fills a record field by field from the table (typical values, texts
// at full capacity, texts one unit over, numbers at chosen values), sends it
// through the ANSI bytes of a built message, parses the bytes in a fresh
// object and compares what the Get operation read with what the table's rules
// say it must read.
#ifndef VARO_TESTS_SUPPORT_TABLE_ROUNDTRIP_H
#define VARO_TESTS_SUPPORT_TABLE_ROUNDTRIP_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/fields.h"
#include "support/wide.h"
#include "varo/clt_protocol.h"
#include "varo/codepage.h"

namespace roundtrip {

using varo::detail::Field;
using varo::detail::FieldTable;
using varo::detail::OnFail;
using varo::detail::Store;

enum class Texts {
  Typical,  // short texts with markup characters and Chinese
  Full,     // capacity - 1 units and a NUL
  OneOver,  // the whole array without a NUL: one unit more than a read takes
};

inline varo::WChar* TextOf(void* record, const Field& f) {
  return reinterpret_cast<varo::WChar*>(static_cast<unsigned char*>(record) + f.offset);
}
inline const varo::WChar* TextOf(const void* record, const Field& f) {
  return reinterpret_cast<const varo::WChar*>(static_cast<const unsigned char*>(record) + f.offset);
}

// Fills one text field as asked; `index` (the row's place in its table, from
// 1) varies the letters, so that swapped keys show.
inline void FillText(void* record, const Field& f, Texts texts, uint32_t index) {
  const varo::WString typical = testwide::W("值<&>\"' ");
  varo::WChar* text = TextOf(record, f);
  const size_t units = f.size / sizeof(varo::WChar);
  const size_t readable = f.capacity;  // the read takes capacity - 1 units
  size_t n = texts == Texts::Typical ? std::min(typical.size() + 2, readable - 1)
             : texts == Texts::Full  ? readable - 1
                                     : std::min(readable, units);
  for (size_t i = 0; i < n; ++i)
    text[i] = texts == Texts::Typical && i < typical.size()
                  ? typical[i]
                  : static_cast<varo::WChar>(i % 2 ? 0x4E2D : 'a' + (index + i) % 26);
  if (n < units) text[n] = 0;
}

// Fills every field of the table: texts as asked, numbers with `number`
// (taken to the field's width) plus the field's index, so that swapped keys show.
inline void Fill(void* record, FieldTable table, Texts texts, uint32_t number) {
  uint32_t index = 0;
  for (const Field& f : table) {
    ++index;
    if (f.store == Store::Text)
      FillText(record, f, texts, index);
    else
      varo::detail::SetFieldNumber(record, f, number + index);
  }
}

// Sets every number of the table to exactly `value`, taken to the field's
// width. A value whose signed decimal text would not fit the row's read
// capacity (a 10-unit row and -2147483648) becomes the largest that fits,
// (capacity - 1) nines: such a value cannot travel, which the domain's own
// tests show.
inline void SetNumbers(void* record, FieldTable table, uint32_t value) {
  for (const Field& f : table) {
    if (f.store == Store::Text) continue;
    varo::detail::SetFieldNumber(record, f, value);
    const uint32_t sent = varo::detail::FieldNumber(record, f);
    if (CPtcXml::FormatInt(static_cast<int32_t>(sent)).size() < f.capacity) continue;
    uint32_t nines = 0;
    for (uint16_t i = 1; i < f.capacity; ++i)
      nines = nines * 10 + 9;
    varo::detail::SetFieldNumber(record, f, nines);
  }
}

// Builds with `set` (which writes into `console`), carries the message as
// ANSI bytes, parses them into `terminal` and returns ParseInit's status.
template <class SetFn>
int32_t Carry(CCltProtocol& console, SetFn set, CCltProtocol& terminal) {
  int32_t status = set(console);
  if (status != PTC_OK) return status;
  std::vector<char> bytes(1 << 20);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  status = console.GetProtocolBuf(bytes.data(), length);
  if (status != PTC_OK) return status;
  const varo::WString wide = varo::AnsiToWide(bytes.data(), length - 1);
  return terminal.ParseInit(wide.c_str(), static_cast<uint32_t>(wide.size()));
}

// What the table's rules make of a written field that the wire carries
// (`present`) or lacks, after the read: compares `read` with `written`.
inline testing::AssertionResult FieldReadBack(const Field& f, const void* written, const void* read,
                                              const void* before, bool present) {
  const std::string key = testwide::U8(f.key);
  if (f.store == Store::Text) {
    const size_t units = f.size / sizeof(varo::WChar);
    // A literal row travels as its literal, whatever the record held.
    const varo::WChar* w = f.literal != nullptr ? f.literal : TextOf(written, f);
    const size_t limit = f.literal != nullptr ? std::char_traits<varo::WChar>::length(w) : units;
    size_t n = 0;
    while (n < limit && w[n] != 0)
      ++n;
    varo::WString expected(w, n);
    const bool fits = n < f.capacity && (n > 0 || !f.fail.nonEmpty);
    if (!present || !fits) {
      if (f.fail.action == OnFail::Default)
        expected.clear();
      else {
        const varo::WChar* b = TextOf(before, f);
        size_t m = 0;
        while (m < units && b[m] != 0)
          ++m;
        expected.assign(b, m);
      }
    }
    const varo::WChar* r = TextOf(read, f);
    size_t m = 0;
    while (m < units && r[m] != 0)
      ++m;
    if (varo::WString(r, m) == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << key << ": read \"" << testwide::U8(varo::WString(r, m))
                                       << "\", expected \"" << testwide::U8(expected) << "\"";
  }
  uint32_t expected = varo::detail::FieldNumber(written, f);
  if (!present) {
    expected =
        f.fail.action == OnFail::Default ? f.fail.fallback : varo::detail::FieldNumber(before, f);
  } else if (f.store == Store::Flag) {
    expected = expected != 0 ? 1 : 0;
  } else if (f.store == Store::Low16) {
    expected &= 0xFFFF;
  }
  const uint32_t got = varo::detail::FieldNumber(read, f);
  if (got == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << key << ": read " << got << ", expected " << expected;
}

}  // namespace roundtrip

#endif  // VARO_TESTS_SUPPORT_TABLE_ROUNDTRIP_H
