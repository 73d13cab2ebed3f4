// The calls that take a position in a list reach it as a walk from the first
// child would: the same element, the same status, the same navigation left
// behind, in any order of positions and after the list changes between calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "protocol/document.h"
#include "support/wide.h"
#include "varo/protocol.h"
#include "xml/numbers.h"

using testwide::W;

namespace {

struct Navigation {
  int32_t status;
  varo::ElementPos parent, current, child;
  bool operator==(const Navigation& o) const {
    return status == o.status && parent == o.parent && current == o.current && child == o.child;
  }
};

Navigation Where(const CPtcXml& doc, int32_t status) {
  return {status, doc.GetParentPos(), doc.GetCurrentPos(), doc.GetChildPos()};
}

// FindPath as a walk: every segment but the last entered in turn, then
// `index + 1` searches for the last one.
Navigation WalkedPath(CPtcXml& doc, const std::vector<std::string>& segments, int32_t index) {
  doc.ResetPos();
  doc.FindElement();
  for (size_t s = 0; s + 1 < segments.size(); ++s) {
    if (!doc.FindChildElement(W(segments[s]).c_str())) return Where(doc, PTC_ERR_PATH);
    doc.IntoElement();
  }
  const varo::WString last = W(segments.back());
  for (int32_t k = 0; k <= index; ++k)
    if (!doc.FindChildElement(last.c_str())) return Where(doc, PTC_ERR_PATH);
  doc.IntoElement();
  return Where(doc, PTC_OK);
}

// A list of `n` children under data\list whose names repeat a, b, a, c (and
// a name that only starts like them).
varo::WString ListMessage(int n) {
  static const char* const kNames[] = {"a", "b", "a", "c", "ab"};
  std::string text = "<boot><cmd>1</cmd><data><list>";
  for (int i = 0; i < n; ++i)
    text += "<" + std::string(kNames[i % 5]) + ">" + std::to_string(i) + "</" + kNames[i % 5] + ">";
  return W(text + "</list></data></boot>");
}

// Positions in document order, backwards and at random, across the bound
// where gathering replaces the walk.
std::vector<int32_t> Orders(int n, std::mt19937& random) {
  std::vector<int32_t> order;
  for (int i = 0; i <= n + 2; ++i)
    order.push_back(i);
  for (int i = n + 2; i >= 0; --i)
    order.push_back(i);
  for (int i = 0; i < 3 * n; ++i)
    order.push_back(static_cast<int32_t>(random() % (n + 3)));
  return order;
}

TEST(Positions, FindPathEqualsTheWalk) {
  std::mt19937 random(9);
  const int n = 90;
  CPtcParse fast, walked;
  ASSERT_EQ(fast.ParseMessage(ListMessage(n).c_str()), PTC_OK);
  ASSERT_EQ(walked.ParseMessage(ListMessage(n).c_str()), PTC_OK);
  for (const char* name : {"a", "b", "c", "ab", "d", ""}) {
    const std::string path = std::string("data\\list\\") + name;
    for (int32_t index : Orders(n, random)) {
      const Navigation got = Where(fast, fast.FindPath(W(path).c_str(), index));
      const Navigation want = WalkedPath(walked, {"data", "list", name}, index);
      ASSERT_TRUE(got == want) << path << " at " << index;
    }
  }
}

TEST(Positions, FindPathFollowsEdits) {
  const int n = 60;
  CPtcParse fast, walked;
  for (CPtcParse* doc : {&fast, &walked})
    ASSERT_EQ(doc->ParseMessage(ListMessage(n).c_str()), PTC_OK);
  for (int round = 0; round < 6; ++round) {
    for (int32_t index = 0; index < n; index += 7) {
      const Navigation got = Where(fast, fast.FindPath(W("data\\list\\a").c_str(), index));
      const Navigation want = WalkedPath(walked, {"data", "list", "a"}, index);
      ASSERT_TRUE(got == want) << round << " at " << index;
      ASSERT_EQ(fast.GetElementData(fast.GetCurrentPos()),
                walked.GetElementData(walked.GetCurrentPos()));
    }
    // Remove the 20th "a", or add one after it, in both.
    for (CPtcParse* doc : {&fast, &walked}) {
      ASSERT_EQ(doc->FindPath(W("data\\list\\a").c_str(), 20), PTC_OK);
      if (round % 2 == 0) {
        ASSERT_TRUE(doc->RemoveElement());
      } else {
        ASSERT_TRUE(doc->AddElement(W("a").c_str(), W("new").c_str()));
      }
    }
  }
}

// GetDest (through GetIPSeg) of every range, in both directions and at
// random: each range as the addresses at its two positions.
TEST(Positions, RangesAtAnyPositionInAnyOrder) {
  std::mt19937 random(4);
  const uint32_t n = 200;
  std::string text = "<boot><cmd>1</cmd><data><dest type=\"3\">";
  for (uint32_t i = 0; i < n; ++i)
    text += "<d>10." + std::to_string(i / 2) + ".0." + std::to_string(i % 2 + 1) + "</d>";
  text += "</dest></data></boot>";
  CSrvProtocol server;
  ASSERT_EQ(server.ParseMessage(W(text).c_str()), PTC_OK);
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < n + 4; i += 2)
    order.push_back(i);
  std::vector<uint32_t> backwards(order.rbegin(), order.rend());
  order.insert(order.end(), backwards.begin(), backwards.end());
  for (int i = 0; i < 200; ++i)
    order.push_back(2 * static_cast<uint32_t>(random() % (n / 2 + 2)));
  for (uint32_t index : order) {
    uint32_t first = 7, last = 7;
    const int32_t status = server.GetIPSeg(index, first, last);
    if (index >= n) {
      EXPECT_EQ(status, PTC_ERR_NODE) << index;
      continue;
    }
    ASSERT_EQ(status, PTC_OK) << index;
    const uint32_t net = index / 2;
    EXPECT_EQ(first, 10u | net << 8 | 1u << 24) << index;
    EXPECT_EQ(last, 10u | net << 8 | 2u << 24) << index;
    // The destination read last is the current element, as a walk leaves it.
    EXPECT_EQ(server.GetElementData(server.GetCurrentPos()),
              W("10." + std::to_string(net) + ".0.2"));
  }
}

// CountChildren leaves the last child as the current child, as the search
// that walked past it did.
TEST(Positions, CountLeavesTheLastChildCurrent) {
  for (int n : {0, 1, 2, 40}) {
    CPtcParse doc;
    ASSERT_EQ(doc.ParseMessage(ListMessage(n).c_str()), PTC_OK);
    EXPECT_EQ(doc.CountChildren(W("data\\list").c_str()), static_cast<uint32_t>(n));
    const Navigation got = Where(doc, PTC_OK);
    CPtcParse walked;
    walked.ParseMessage(ListMessage(n).c_str());
    WalkedPath(walked, {"data", "list"}, 0);
    while (walked.FindChildElement()) {
    }
    EXPECT_TRUE(got == Where(walked, PTC_OK)) << n;
  }
}

// GetAllDest reads each destination as GetDest of its position and the
// server's conversion read it, whatever the value holds: digits next to
// ':' and '/' (one past '9' and one before '0'), ten digits and more, signs,
// spaces, references and markup.
TEST(Positions, AllDestinationsAsEachOneReadsThem) {
  const char* const kValues[] = {"7",  "123456789", "1234567890", "4294967296", "99999999999", "1:",
                                 ":1", "9/",        "/9",         "",           " 5",          "+3",
                                 "-1", "1&amp;2",   "3<x/>4",     "0009",       "12345678:"};
  std::mt19937 random(6);
  for (int round = 0; round < 50; ++round) {
    std::string text = "<boot><cmd>1</cmd><data><dest type=\"1\">";
    const size_t n = 1 + random() % 30;
    for (size_t i = 0; i < n; ++i)
      text += std::string("<d>") + kValues[random() % 17] + "</d>";
    text += "</dest></data></boot>";
    CSrvProtocol server;
    ASSERT_EQ(server.ParseMessage(W(text).c_str()), PTC_OK);
    varo::DWordArray all;
    const int32_t status = server.GetAllDest(static_cast<uint32_t>(n), &all);
    varo::DWordArray each;
    int32_t eachStatus = PTC_OK;
    for (size_t i = 0; i < n && eachStatus == PTC_OK; ++i) {
      varo::WChar value[16];
      eachStatus = varo::detail::Own(server).dests.GetDest(static_cast<int32_t>(i), value, 16);
      if (eachStatus == PTC_OK) each.push_back(varo::detail::ParseUnsigned(value));
    }
    EXPECT_EQ(status, eachStatus) << text;
    EXPECT_EQ(all, each) << text;
  }
}

// The count of a list whose positions were gathered follows its edits.
TEST(Positions, CountAfterGatheringFollowsEdits) {
  CPtcParse doc;
  ASSERT_EQ(doc.ParseMessage(ListMessage(40).c_str()), PTC_OK);
  const varo::WString list = W("data\\list"), any = W("data\\list\\");
  ASSERT_EQ(doc.FindPath(any.c_str(), 30), PTC_OK);  // gathers every child
  EXPECT_EQ(doc.CountChildren(list.c_str()), 40u);
  ASSERT_EQ(doc.FindPath(any.c_str(), 20), PTC_OK);
  ASSERT_TRUE(doc.RemoveElement());
  EXPECT_EQ(doc.CountChildren(list.c_str()), 39u);
  ASSERT_EQ(doc.FindPath(any.c_str(), 35), PTC_OK);
  ASSERT_TRUE(doc.AddElement(W("z").c_str()));
  EXPECT_EQ(doc.CountChildren(list.c_str()), 40u);
  EXPECT_EQ(doc.FindPath(any.c_str(), 39), PTC_OK);
  EXPECT_EQ(doc.FindPath(any.c_str(), 40), PTC_ERR_PATH);
}

}  // namespace
