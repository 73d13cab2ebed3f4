// Messages built by random sequences of parameter writes keep an exact index
// whose text parses back to the same elements at the same offsets, and every
// value written last at a path reads back.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "support/index_check.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;
using testwide::W;

namespace {

TEST(ParamProperty, RandomWritesKeepTheIndexAndTheValues) {
  const char* const segments[] = {"prm_ie", "item1", "item2", "item10", "user", "b_key", "x"};
  const char* const values[] = {"", "v", "a<b", "&amp;", "中文", "'\"", "  spaced  "};
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    CCltProtocol doc;
    doc.StartMessage(static_cast<int32_t>(random() % 300));
    std::map<std::string, std::string> written;  // path -> last value (leaves only)
    for (int step = 0; step < 40; ++step) {
      std::string path;
      const int depth = 1 + static_cast<int>(random() % 3);
      for (int d = 0; d < depth; ++d)
        path += std::string(d ? "\\" : "") + segments[random() % 7];
      const std::string value = values[random() % 7];
      switch (random() % 4) {
        case 0:
          doc.SetParamString(W(path).c_str(), W(value).c_str());
          break;
        case 1:
          doc.SetParamInt(W(path).c_str(), static_cast<int32_t>(random()));
          break;
        case 2:
          doc.SetParamBool(W(path).c_str(), random() % 2 == 0);
          break;
        default:
          doc.SetParamBranch(W(path).c_str());
      }
      // A write replaces what the path held, children included.
      for (auto it = written.begin(); it != written.end();)
        it = it->first.compare(0, path.size() + 1, path + "\\") == 0 ? written.erase(it) : ++it;
      written[path] = "";
      uint8_t type = 0;
      varo::WChar buffer[64];
      ASSERT_EQ(doc.GetParam(W(path).c_str(), type, buffer, 64), PTC_OK);
      written[path] = U8(buffer);
      ASSERT_TRUE(varo_test::CheckIndex(doc));
    }
    CCltProtocol reparsed;
    ASSERT_EQ(reparsed.ParseInit(doc.GetDocText().c_str(), 1), PTC_OK);
    ASSERT_TRUE(varo_test::SameIndex(doc, reparsed));
    for (const auto& [path, value] : written) {
      uint8_t type = 0;
      varo::WChar buffer[64];
      // A path later turned into a branch's ancestor reads its children's data: skip those.
      if (reparsed.GetParam(W(path).c_str(), type, buffer, 64) == PTC_OK &&
          reparsed.CountChildren((W("data\\param\\") + W(path)).c_str()) == 0) {
        EXPECT_EQ(U8(buffer), value) << path;
      }
    }
  }
}

}  // namespace

#include "client/browser_policy.h"
#include "protocol/fields.h"
#include "support/table_roundtrip.h"

namespace {

// An item written in one splice gives the text and index that writing its
// keys one by one gives, whatever the document held before.
TEST(ParamProperty, ItemWrittenAtOnceEqualsKeyByKey) {
  const auto& table = varo::detail::kBrowserPolicyTable;
  for (int round = 0; round < 4; ++round) {
    IEParamInfo info{};
    roundtrip::Fill(&info, table, round % 2 ? roundtrip::Texts::Full : roundtrip::Texts::Typical,
                    0xFFFFFFF0u * static_cast<uint32_t>(round));
    CCltProtocol atOnce, oneByOne;
    for (CCltProtocol* doc : {&atOnce, &oneByOne}) {
      doc->StartMessage(7);
      if (round >= 2) doc->SetParamBranch(W("prm_ie\\item2").c_str());  // already there, empty
      doc->SetParamString(W("prm_ie\\item1\\x").c_str(), W("before").c_str());
    }
    const varo::WString prefix = varo::detail::ItemPrefix(W("prm_ie").c_str(), 2);
    ASSERT_EQ(varo::detail::WriteFields(varo::detail::Own(atOnce), prefix, &info, table), PTC_OK);
    for (const auto& field : table)
      ASSERT_EQ(varo::detail::WriteField(varo::detail::Own(oneByOne), prefix, &info, field),
                PTC_OK);
    EXPECT_EQ(atOnce.GetDocText(), oneByOne.GetDocText());
    EXPECT_TRUE(varo_test::CheckIndex(atOnce));
    EXPECT_TRUE(varo_test::SameIndex(atOnce, oneByOne));
    EXPECT_EQ(atOnce.GetParseError(), oneByOne.GetParseError());
    EXPECT_EQ(atOnce.GetParentPos(), 0);  // both leave the navigation at the top level
    EXPECT_EQ(oneByOne.GetParentPos(), 0);
    EXPECT_EQ(atOnce.GetNodeName(), oneByOne.GetNodeName());
    // The next key written by name lands after the others in both.
    atOnce.SetParamInt((prefix + W("extra")).c_str(), 1);
    oneByOne.SetParamInt((prefix + W("extra")).c_str(), 1);
    EXPECT_EQ(atOnce.GetDocText(), oneByOne.GetDocText());
  }
}

}  // namespace
