// Lookups under long sibling lists go through the child-name index; after
// random edits they must still find exactly what a plain walk finds: the
// first match in document order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/index_check.h"
#include "support/wide.h"
#include "varo/ptc_xml.h"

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
        // come in through the parse and SetElementContent.
        ASSERT_TRUE(doc.AddElement(W(kNames[random() % 5]).c_str()));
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

}  // namespace
