// What every record builder writes, pinned apart from the key tables: each
// catalogue message that is built from a record is built once from a record
// filled by its bytes' positions alone (no table tells the fill where a
// field lies), and its text is compared with the committed text of
// tests/golden/builder_texts.inc. A row that names another key, reads
// another field, writes a read-only key or leaves a key out changes the
// text, which the round trips (taking their expectations from the same
// rows) would not see.
//
// VARO_WRITE_BUILDER_TEXTS=<file> writes the texts as they are now into
// <file>, to review and commit as tests/golden/builder_texts.inc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;

namespace {

struct CommittedText {
  const char* name;
  const char* text;  // UTF-8, lines ended by LF (they travel with CR LF)
};
const CommittedText kCommitted[] = {
#include "golden/builder_texts.inc"
};

// A record of `size` bytes whose every 16-bit unit is a letter given by its
// place, every eighth a NUL: each text field holds a short text of its own
// (or runs to the end of its array), each number a value of its own.
std::vector<uint64_t> PatternRecord(const varo::detail::Message& m) {
  std::vector<uint64_t> storage(m.recordSize / 8 + 2, 0);
  auto* units = reinterpret_cast<uint16_t*>(storage.data());
  for (size_t i = 0; i < m.recordSize / 2; ++i)
    units[i] = i % 8 == 7 ? 0 : static_cast<uint16_t>('a' + (i * 5) % 26);
  // A list's count says how many entries to write: two, or its limit.
  auto* bytes = reinterpret_cast<unsigned char*>(storage.data());
  for (const varo::detail::Block& b : m) {
    if (b.maxItems == 0) continue;
    const uint32_t count = b.maxItems < 2 ? b.maxItems : 2;
    std::memset(bytes + b.countOffset, 0, b.countSize);
    std::memcpy(bytes + b.countOffset, &count, b.countSize < 4 ? b.countSize : 4);
  }
  return storage;
}

// The text that the message's builder writes from the pattern record: item 1
// and, for a list built item by item, item 2.
std::string Built(const varo::detail::Message& m) {
  CCltProtocol console;
  std::vector<uint64_t> record = PatternRecord(m);
  bool itemByItem = false;
  for (const varo::detail::Block& b : m)
    itemByItem = itemByItem || b.layout == varo::detail::Layout::ItemsFromOne;
  for (uint32_t item = 1; item <= (itemByItem ? 2u : 1u); ++item) {
    const int32_t status = m.ops.set(console, 7, item, record.data());
    EXPECT_TRUE(status == PTC_OK || status == PTC_ERR_PARAM) << status;
  }
  std::string text = U8(console.GetDocText());
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines.push_back(text[i]);
  return lines;
}

// The text as a C++ string literal for the .inc file.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n\"\n    \"";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

TEST(BuilderTexts, EveryRecordBuilderWritesTheCommittedText) {
  std::vector<std::pair<const char*, std::string>> texts;
  for (const varo::detail::Message& m : varo::detail::Messages())
    if (m.ops.set != nullptr) texts.emplace_back(m.name, Built(m));
  if (const char* path = std::getenv("VARO_WRITE_BUILDER_TEXTS")) {
    std::ofstream out(path, std::ios::binary);
    out << "// The text (UTF-8, lines ended by LF) that each record builder writes from\n"
           "// the pattern record of builder_texts_test.cpp. Written by that test with\n"
           "// VARO_WRITE_BUILDER_TEXTS=<file>; a change here changes what terminals\n"
           "// receive.\n";
    for (const auto& t : texts)
      out << "{\"" << t.first << "\",\n    " << Literal(t.second) << "},\n";
  }
  for (const auto& t : texts) {
    SCOPED_TRACE(t.first);
    const CommittedText* committed = nullptr;
    for (const CommittedText& c : kCommitted)
      if (std::string(c.name) == t.first) committed = &c;
    ASSERT_NE(committed, nullptr) << "no committed text (VARO_WRITE_BUILDER_TEXTS writes them)";
    EXPECT_EQ(t.second, committed->text);
  }
  EXPECT_GE(texts.size(), 15u);
}

}  // namespace
