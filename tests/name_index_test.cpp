// Lookups under long sibling lists go through the child-name index; after
// random edits they must still find exactly what a plain walk finds: the
// first match in document order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/hostile_shapes.h"
#include "support/index_check.h"
#include "support/wide.h"
#include "varo/ptc_xml.h"
#include "xml/chars.h"
#include "xml/document.h"
#include "xml/engine_scratch.h"

using testwide::U8;
using testwide::W;

namespace {

const char* const kNames[] = {"item", "item1", "item2", "a", "b", "item[2]", "c=d"};
const char* const kRequests[] = {"item", "item1", "item2",  "a", "b",     "item[2]",
                                 "c",    "c=d",   "item/x", "x", "item1 "};

// The first child of `parent` after `after` whose name the request matches,
// by walking the links and comparing names as the engine's rule says.
varo::ElementPos PlainFind(const CPtcXml& doc, varo::ElementPos parent, varo::ElementPos after,
                           const std::string& request) {
  varo::ElementPos e =
      after != 0 ? doc.GetRecord(after).nextSibling : doc.GetRecord(parent).firstChild;
  for (; e != 0; e = doc.GetRecord(e).nextSibling) {
    const std::string name = U8(doc.GetElementName(e));
    if (request.compare(0, name.size(), name) != 0) continue;
    if (request.size() == name.size() ||
        std::string(" =/[]").find(request[name.size()]) != std::string::npos)
      return e;
  }
  return 0;
}

TEST(NameIndex, MatchesPlainWalkAfterRandomEdits) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 40; ++round) {
    std::string text = "<r>";
    const int children = 30 + static_cast<int>(random() % 70);
    for (int i = 0; i < children; ++i)
      text += std::string("<") + kNames[random() % 7] + "/>";
    text += "</r>";
    CPtcXml doc;
    ASSERT_TRUE(doc.SetDocText(W(text).c_str()));
    for (int step = 0; step < 60; ++step) {
      // Look a name up from the start and from a random child.
      doc.ResetPos();
      doc.FindElement();
      const varo::ElementPos root = doc.GetCurrentPos();
      const std::string request = kRequests[random() % 11];
      const varo::ElementPos expected = PlainFind(doc, root, 0, request);
      EXPECT_EQ(doc.FindChildElement(W(request).c_str()), expected != 0) << request;
      if (expected != 0) {
        EXPECT_EQ(doc.GetChildPos(), expected) << request;
        const varo::ElementPos next = PlainFind(doc, root, expected, request);
        EXPECT_EQ(doc.FindChildElement(W(request).c_str()), next != 0);
        if (next != 0) {
          EXPECT_EQ(doc.GetChildPos(), next);
        }
      }
      // Looking names up again from the first child goes through the cursor
      // that the searches above left; it must find the same elements.
      for (int again = 0; again < 3; ++again) {
        const std::string other = again == 1 ? request : kRequests[random() % 11];
        doc.ResetPos();
        doc.FindElement();
        const varo::ElementPos want = PlainFind(doc, root, 0, other);
        EXPECT_EQ(doc.FindChildElement(W(other).c_str()), want != 0) << other;
        if (want != 0) {
          EXPECT_EQ(doc.GetChildPos(), want) << other;
        }
      }
      // Then edit: add a child after a random one or first, or remove one.
      doc.ResetPos();
      doc.FindElement();
      const int action = static_cast<int>(random() % 4);
      std::vector<varo::ElementPos> kids;
      for (varo::ElementPos e = doc.GetRecord(root).firstChild; e != 0;
           e = doc.GetRecord(e).nextSibling)
        kids.push_back(e);
      if (action < 2 || kids.empty()) {
        doc.IntoElement();
        if (!kids.empty() && action == 1) {
          // FindElement walks to a random child, then the new one goes after it.
          const size_t at = random() % kids.size();
          for (size_t k = 0; k <= at; ++k)
            doc.FindElement();
        }
        // The editing calls take XML names only (the first five); the others
        // come in through the parse and SetElementContent, and are refused here.
        const size_t name = random() % 7;
        ASSERT_EQ(doc.AddElement(W(kNames[name]).c_str()), name < 5) << kNames[name];
      } else if (action == 2) {
        doc.IntoElement();
        const size_t at = random() % kids.size();
        for (size_t k = 0; k <= at; ++k)
          doc.FindElement();
        ASSERT_TRUE(doc.RemoveElement());
      } else if (random() % 8 == 0) {
        std::string content;
        for (int i = 0; i < 30; ++i)
          content += std::string("<") + kNames[random() % 7] + "/>";
        EXPECT_TRUE(doc.SetElementContent(W(content).c_str()));
      }
      ASSERT_TRUE(varo_test::CheckIndex(doc));
    }
  }
}

// A few hundred items, each after the names that collide with it in the
// quick hash: every item and every twin is found where it stands, in any
// order, and the child-name index settles each lookup itself.
TEST(NameIndex, CollidingNamesAreFoundWhereTheyStand) {
  using Doc = varo::detail::XmlDocument;
  const varo::WString five = W("item5"), twin = W("iuEm5");
  ASSERT_EQ(varo::detail::NameHash(five.data(), five.size()),
            varo::detail::NameHash(twin.data(), twin.size()));
  constexpr int kItems = 300;
  std::string text = "<r>";
  std::vector<std::string> names;
  for (int k = 1; k <= kItems; ++k) {
    const std::string item = "item" + std::to_string(k);
    for (const std::string& decoy : varo_hostile::QuickHashTwins(item)) {
      text += "<" + decoy + ">" + decoy + "</" + decoy + ">";
      names.push_back(decoy);
    }
    text += "<" + item + ">" + item + "</" + item + ">";
    names.push_back(item);
  }
  text += "</r>";
  ASSERT_EQ(names.size(), 4u * kItems);  // three twins of each item
  Doc doc;
  ASSERT_TRUE(doc.SetDocText(W(text).c_str()));
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::mt19937 random(24);
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1) std::reverse(order.begin(), order.end());
    if (pass == 2) std::shuffle(order.begin(), order.end(), random);
    for (size_t i : order) {
      doc.ResetPos();
      doc.FindElement();
      ASSERT_TRUE(doc.FindChildElement(W(names[i]).c_str())) << names[i];
      ASSERT_EQ(U8(doc.GetElementData(doc.GetChildPos())), names[i]);
      ASSERT_EQ(doc.GetChildPos(), static_cast<varo::ElementPos>(i + 2));
    }
  }
  // The walks above indexed the root's children: no name sends a lookup
  // back to a walk, whatever its quick hash.
  varo::detail::ChildNameIndex& index = doc.Scratch().names;
  ASSERT_TRUE(index.Indexed(1));
  for (size_t i = 0; i < names.size(); ++i) {
    const varo::WString name = W(names[i]);
    varo::ElementPos found = -1;
    ASSERT_TRUE(index.Find(doc, 1, 0, varo::detail::NameRequest(name.data(), name.size()), found))
        << names[i];
    EXPECT_EQ(found, static_cast<varo::ElementPos>(i + 2));
  }
  const varo::WString absent = W("item0");
  varo::ElementPos none = -1;
  EXPECT_TRUE(index.Find(doc, 1, 0, varo::detail::NameRequest(absent.data(), absent.size()), none));
  EXPECT_EQ(none, 0);
}

// Two documents draw different keys for their indexes, and the keyed hash
// tells apart what the quick hash does not.
TEST(NameIndex, KeyedHashTellsQuickHashTwinsApart) {
  const varo::WString five = W("item5"), twin = W("iuEm5");
  const varo::detail::HashKey a = varo::detail::FreshHashKey(&five);
  const varo::detail::HashKey b = varo::detail::FreshHashKey(&five);
  EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
  EXPECT_NE(varo::detail::KeyedHash(a, five.data(), five.size()),
            varo::detail::KeyedHash(a, twin.data(), twin.size()));
  EXPECT_NE(varo::detail::KeyedHash(a, five.data(), five.size()),
            varo::detail::KeyedHash(b, five.data(), five.size()));
  // Every length, the units of a last partial word included, counts.
  const varo::WString longer = W("item5x");
  EXPECT_NE(varo::detail::KeyedHash(a, longer.data(), 5),
            varo::detail::KeyedHash(a, longer.data(), 6));
}

}  // namespace

namespace {

// An element added to an indexed parent before its first namesake is found
// first; one added behind the namesakes is not. (The index learns of the
// element once the offsets behind it have moved.)
TEST(NameIndex, ElementsAddedToAnIndexedParent) {
  std::string text = "<r>";
  for (int i = 0; i < 100; ++i)
    text += "<k" + std::to_string(i % 10) + "/>";
  text += "</r>";
  for (int round = 0; round < 16; ++round) {
    CPtcXml doc;
    ASSERT_TRUE(doc.SetDocText(W(text).c_str()));
    doc.FindElement();
    const varo::ElementPos root = doc.GetCurrentPos();
    ASSERT_FALSE(doc.FindChildElement(W("absent").c_str()));  // a long walk: the root is indexed
    // After child `at`: before the first k<at + 2> (and the offset where it
    // stood), or behind them all.
    const bool first = round < 8;
    const int at = first ? round : 98;
    const std::string name = "k" + std::to_string(first ? at + 2 : round - 8);
    doc.IntoElement();
    for (int k = 0; k <= at; ++k)
      ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.AddElement(W(name).c_str()));
    const varo::ElementPos added = doc.GetCurrentPos();
    doc.ResetPos();
    doc.FindElement();
    ASSERT_TRUE(doc.FindChildElement(W(name).c_str()));
    EXPECT_EQ(doc.GetChildPos(), PlainFind(doc, root, 0, name)) << round;
    EXPECT_EQ(doc.GetChildPos() == added, first) << round;
    ASSERT_TRUE(varo_test::CheckIndex(doc));
  }
}

}  // namespace
