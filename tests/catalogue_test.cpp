// The catalogue of messages against what the operations really do: every
// message built from a record writes exactly the keys its blocks list, and
// the entries are told apart by name.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/table_roundtrip.h"

using testwide::U8;
using testwide::W;
using varo::detail::Block;
using varo::detail::Layout;
using varo::detail::Message;
using varo::detail::Root;

namespace {

unsigned char* At(std::vector<uint64_t>& record, size_t offset) {
  return reinterpret_cast<unsigned char*>(record.data()) + offset;
}

// A record of the message's type with every block's rows filled, and the
// number of items a block with maxItems says the record holds.
std::vector<uint64_t> FilledRecord(const Message& m, uint32_t items) {
  std::vector<uint64_t> record((m.recordSize + 7) / 8 + 1, 0);
  for (const Block& b : m) {
    const uint32_t copies = b.maxItems != 0 ? items : 1;
    for (uint32_t n = 0; n < copies; ++n)
      roundtrip::Fill(At(record, b.recordOffset + n * b.recordSize), *b.table,
                      roundtrip::Texts::Typical, 5);
    if (b.maxItems != 0)
      std::memset(At(record, b.countOffset), static_cast<int>(items), b.countSize);
  }
  return record;
}

// The names of the children of the element at `path` (from the root).
std::vector<std::string> Children(CPtcParse& doc, const std::string& path) {
  std::vector<std::string> names;
  doc.ResetPos();
  if (doc.FindPath(W(path).c_str(), 0) != PTC_OK) return names;
  while (doc.FindChildElement())
    names.push_back(U8(doc.GetElementName(doc.GetChildPos())));
  return names;
}

std::set<std::string> WrittenKeys(const Block& b) {
  std::set<std::string> keys;
  for (const auto& f : *b.table)
    if (f.written) keys.insert(U8(f.key));
  return keys;
}

std::string ItemName(const Block& b, uint32_t n) {
  return "item" + std::to_string(b.layout == Layout::ItemsFromOne ? n + 1 : n);
}

TEST(Catalogue, RecordBuildersWriteExactlyTheListedKeys) {
  int checked = 0;
  for (const Message& m : varo::detail::Messages()) {
    if (m.ops.set == nullptr) continue;
    SCOPED_TRACE(m.name);
    constexpr uint32_t kItems = 2;
    std::vector<uint64_t> record = FilledRecord(m, kItems);
    CCltProtocol console;
    ASSERT_EQ(m.ops.set(console, 7, 1, record.data()), PTC_OK);
    for (const Block& b : m) {
      ASSERT_EQ(b.root, Root::Param);
      const std::string section = "data\\param" + (b.section[0] != 0 ? "\\" + U8(b.section) : "");
      const bool items = b.layout == Layout::ItemsFromOne || b.layout == Layout::ItemsFromZero;
      // Item layouts: the first item (every item of a list the record holds).
      const uint32_t count = b.maxItems != 0 ? kItems : items ? 1 : 0;
      std::vector<std::string> paths;
      if (items) {
        for (uint32_t n = 0; n < count; ++n)
          paths.push_back(section + "\\" + ItemName(b, n));
      } else {
        paths.push_back(section);
      }
      for (const std::string& path : paths) {
        std::set<std::string> expected = WrittenKeys(b);
        std::set<std::string> got;
        for (const std::string& name : Children(console, path))
          got.insert(name);
        // A section holding both keys and items (USB): the items are another block's.
        if (!items)
          for (const Block& other : m)
            if (&other != &b && other.section == b.section && other.maxItems != 0)
              for (uint32_t n = 0; n < kItems; ++n)
                expected.insert(ItemName(other, n));
        EXPECT_EQ(got, expected) << path;
      }
    }
    ++checked;
  }
  EXPECT_GE(checked, 15);  // every policy domain and the record-built commands
}

TEST(Catalogue, NamesAreUniqueAndFound) {
  std::set<std::string> names;
  for (const Message& m : varo::detail::Messages()) {
    EXPECT_TRUE(names.insert(m.name).second) << m.name;
    EXPECT_EQ(varo::detail::FindMessage(m.name), &m);
    for (const Block& b : m)
      EXPECT_TRUE(b.table == nullptr || b.table->count > 0) << m.name;
  }
  EXPECT_EQ(varo::detail::FindMessage("no such message"), nullptr);
}

}  // namespace
