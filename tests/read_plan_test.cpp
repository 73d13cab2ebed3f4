// A record read takes the rows from the item's children in one walk while
// they stand in the table's order, and finds the others by name. Whatever
// the order of the children (shuffled, repeated keys, keys missing, unknown
// children and names that collide with the keys' hashes in between), every
// catalogue message read as one record gives what its rules give: the
// record, the status and the diagnostic that the general reads (no fast
// path) give of the same message with each key's first value written once,
// in the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "protocol/document.h"
#include "support/hostile_shapes.h"
#include "support/wide.h"
#include "varo/protocol.h"

namespace {

using varo::detail::Block;
using varo::detail::Field;
using varo::detail::Message;
using varo::detail::Store;

// A value for a row: plain, at the edges of its capacity, escaped, empty,
// and numbers of every kind the rules tell apart.
std::string Value(const Field& row, std::mt19937& random) {
  if (row.store != Store::Text) {
    static const char* const kNumbers[] = {"0",   "1",          "2",  "-1", "65536",      "7x",
                                           "",    "4294967296", " 5", "+3", "&#49;",      "255",
                                           "256", "1&amp;2",    "99", "9",  "12345678901"};
    return kNumbers[random() % (sizeof kNumbers / sizeof kNumbers[0])];
  }
  switch (random() % 6) {
    case 0:
      return "";
    case 1:
      return std::string(row.capacity - 1u, 'c');
    case 2:
      return std::string(row.capacity, 'c');
    case 3:
      return "a&amp;lt;b&amp;amp;apos;";
    case 4:
      return std::string(row.exactLength != 0 ? row.exactLength : 3u, 'x');
    default:
      return "v" + std::to_string(random() % 100);
  }
}

struct Child {
  std::string name;
  std::string value;
};

std::string Markup(const std::vector<Child>& children) {
  std::string out;
  for (const Child& c : children)
    out += "<" + c.name + " type=\"s\">" + c.value + "</" + c.name + ">\r\n";
  return out;
}

// The message of one block's children (item 1 for items).
std::string Text(const Message& m, const Block& block, const std::vector<Child>& children) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>" +
      std::to_string(m.callerCommand ? 7 : m.cmd) + "</cmd>\r\n";
  if (m.hasResult) text += "<result>0</result>\r\n";
  text += "<data>\r\n<param>\r\n";
  const std::string section = testwide::U8(block.section);
  if (!section.empty()) text += "<" + section + " type=\"r\">\r\n";
  const bool items = block.layout == varo::detail::Layout::ItemsFromOne;
  if (items) text += "<item1 type=\"r\">\r\n";
  text += Markup(children);
  if (items) text += "</item1>\r\n";
  if (!section.empty()) text += "</" + section + ">\r\n";
  return text + "</param>\r\n</data>\r\n</boot>\r\n";
}

struct Read {
  int32_t status;
  std::vector<unsigned char> record;
  std::vector<std::string> entries;  // every figure, the place as the name standing there
};

Read ReadOnce(const Message& m, const std::string& text, bool fast) {
  CCltProtocol object;
  if (!fast) varo::detail::Own(object).xml.SetFastPaths(varo::detail::XmlDocument::FastPaths::Off);
  const varo::WString wide = testwide::W(text);
  Read r;
  r.record.assign(m.recordSize, 0x5A);
  if (object.ParseInit(wide.c_str(), 1) != PTC_OK) {
    r.status = -1;
    return r;
  }
  r.status = m.ops.get(object, 1, r.record.data());
  for (const varo::DiagnosticEntry& e : object.LastDiagnostic().entries) {
    std::string place = "nowhere";
    if (e.offset != varo::DiagnosticEntry::kNowhere) place = text.substr(e.offset, 12);
    r.entries.push_back(std::to_string(static_cast<int>(e.cause)) + " " +
                        std::to_string(static_cast<int>(e.effect)) + " " + testwide::U8(e.path) +
                        " " + e.field + " " + std::to_string(e.value) + " " +
                        std::to_string(e.limit) + " " + std::to_string(e.stored) + " at " +
                        place.substr(0, place.find_first_of(" >")));
  }
  return r;
}

TEST(ReadPlan, AnyOrderOfTheChildrenReadsAsTheRulesSay) {
  std::mt19937 random(2024);
  int messages = 0;
  for (const Message& m : varo::detail::Messages()) {
    if (m.ops.get == nullptr || m.sectionFromCaller || m.blockCount != 1) continue;
    const Block& block = m.blocks[0];
    if (block.root != varo::detail::Root::Param ||
        (block.layout != varo::detail::Layout::Keys &&
         block.layout != varo::detail::Layout::ItemsFromOne))
      continue;
    ++messages;
    for (int round = 0; round < 200; ++round) {
      // The children in the table's order, each key once.
      std::vector<Child> ordered;
      for (const Field& row : *block.table)
        if (row.keyLength != 0 && random() % 8 != 0)
          ordered.push_back({testwide::U8(row.key), Value(row, random)});
      // The same first values among repeats, unknown children and twins.
      std::vector<Child> mixed = ordered;
      if (round % 3 != 0) std::shuffle(mixed.begin(), mixed.end(), random);
      for (int extra = static_cast<int>(random() % 4); extra > 0 && !mixed.empty(); --extra) {
        const Child copy = mixed[random() % mixed.size()];
        // A twin of a twin is the key itself: decoys are no key of the table.
        const std::vector<std::string> twins = varo_hostile::QuickHashTwins(copy.name);
        Child decoy{"zz_unknown", "9"};
        if (!twins.empty() && random() % 2 != 0 &&
            std::none_of(block.table->begin(), block.table->end(),
                         [&](const Field& row) { return testwide::U8(row.key) == twins[0]; }))
          decoy.name = twins[0];
        const size_t at = random() % (mixed.size() + 1);
        mixed.insert(mixed.begin() + static_cast<ptrdiff_t>(at), decoy);
        Child repeat{copy.name, Value(*block.table->begin(), random)};
        // A repeat goes after the first of its name: that one keeps its value.
        const auto first = std::find_if(mixed.begin(), mixed.end(),
                                        [&](const Child& c) { return c.name == copy.name; });
        mixed.insert(first + 1 + static_cast<ptrdiff_t>(random() % (mixed.end() - first)), repeat);
      }
      // The general rules on the ordered message, then the fast reads on
      // both: the plan's walk (ordered) and its fallback (mixed).
      const Read want = ReadOnce(m, Text(m, block, ordered), false);
      SCOPED_TRACE(std::string(m.name) + "\n" + Markup(mixed));
      for (const Read& got :
           {ReadOnce(m, Text(m, block, ordered), true), ReadOnce(m, Text(m, block, mixed), true)}) {
        ASSERT_EQ(got.status, want.status);
        ASSERT_EQ(got.record, want.record);
        ASSERT_EQ(got.entries, want.entries);
      }
    }
  }
  EXPECT_GT(messages, 10);
}

}  // namespace

namespace {

// A branch looked up from the remembered branch's parent (a sibling item)
// is the one the walk from the root finds, and the navigation is left where
// that walk leaves it, for every prefix, backslashes where they do not
// separate included.
TEST(ReadPlan, SiblingBranchesAreFoundAsFromTheRoot) {
  const std::string text =
      "<boot><data><param><a type=\"r\"><b/><c/><x><c/></x></a><b><c/><d/></b><c/>"
      "<a><b><c/></b></a><q><b/></q></param></data></boot>";
  const char* const kPrefixes[] = {
      "a\\b\\",    "a\\c\\",    "a\\x\\",    "a\\\\b\\", "a\\\\c\\", "\\b\\", "\\c\\",
      "b\\",       "c\\",       "a\\",       "",         "\\\\",     "a\\\\", "q\\b\\",
      "a\\x\\c\\", "a\\b\\c\\", "a\\b\\d\\", "b\\c\\",   "b\\d\\",   "zz\\",  "a\\zz\\"};
  std::mt19937 random(31);
  varo::detail::ProtocolDocument fast, general;
  general.xml.SetFastPaths(varo::detail::XmlDocument::FastPaths::Off);
  ASSERT_TRUE(fast.xml.SetDocText(testwide::W(text).c_str()));
  ASSERT_TRUE(general.xml.SetDocText(testwide::W(text).c_str()));
  varo::WString last = testwide::W("none");
  for (int step = 0; step < 3000; ++step) {
    // Another prefix each time: a remembered one would not be walked to again.
    varo::WString prefix = last;
    while (prefix == last)
      prefix = testwide::W(kPrefixes[random() % (sizeof kPrefixes / sizeof kPrefixes[0])]);
    last = prefix;
    const varo::ElementPos want = general.params.FindParamBranch(prefix.c_str());
    const varo::ElementPos got = fast.params.CachedParamBranch(prefix);
    SCOPED_TRACE(testwide::U8(prefix));
    ASSERT_EQ(got, want);
    ASSERT_EQ(fast.xml.GetCurrentPos(), general.xml.GetCurrentPos());
    ASSERT_EQ(fast.xml.GetParentPos(), general.xml.GetParentPos());
    ASSERT_EQ(fast.xml.GetChildPos(), general.xml.GetChildPos());
    ASSERT_EQ(fast.xml.GetCurrentKind(), general.xml.GetCurrentKind());
  }
}

}  // namespace
