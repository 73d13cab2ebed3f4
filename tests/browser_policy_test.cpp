// Browser policy: the rules of the read and the wire order. The round trips
// of every key and the defaults of an item that holds only its user are
// generated from the catalogue, with the other domains' (policy_domains_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/wide.h"
#include "varo/clt_protocol.h"

using testwide::U8;
using testwide::W;

namespace {

TEST(BrowserPolicy, ReadRules) {
  CCltProtocol doc;
  doc.StartMessage(7);
  doc.SetParamString(W("prm_ie\\item1\\user").c_str(), W("u").c_str());
  doc.SetParamString(W("prm_ie\\item1\\ActxHint").c_str(), W("").c_str());
  doc.SetParamString(W("prm_ie\\item1\\b_key").c_str(), W("2").c_str());
  doc.SetParamString(W("prm_ie\\item1\\b_new").c_str(), W("-1").c_str());
  doc.SetParamString(W("prm_ie\\item1\\b_open").c_str(), W("x9").c_str());
  doc.SetParamString(W("prm_ie\\item2\\user").c_str(), W("").c_str());
  IEParamInfo info{};
  ASSERT_EQ(doc.GetIEParam(1, &info), PTC_OK);
  EXPECT_EQ(info.ActxHint, 0u);  // present but empty: 0, not the default 1
  EXPECT_EQ(info.ActxExec, 1u);  // absent: 1
  EXPECT_EQ(info.b_addr_bar, 0);
  EXPECT_EQ(info.b_key, 1);
  EXPECT_EQ(info.b_new, 1);
  EXPECT_EQ(info.b_open, 0);
  std::memcpy(info.user, W("keep").c_str(), 10);
  EXPECT_EQ(doc.GetIEParam(2, &info), PTC_ERR_MISSING);  // empty user
  EXPECT_EQ(U8(info.user), "");
  std::memcpy(info.user, W("keep").c_str(), 10);
  EXPECT_EQ(doc.GetIEParam(3, &info), PTC_ERR_MISSING);  // absent user: left as passed
  EXPECT_EQ(U8(info.user), "keep");
  EXPECT_EQ(doc.GetIEParam(1, nullptr), PTC_ERR_PARAM);
  EXPECT_EQ(doc.SetIEItemParam(7, 1, nullptr), PTC_ERR_PARAM);
}

TEST(BrowserPolicy, DnHintIsLastOnTheWire) {
  IEParamInfo info{};
  info.user[0] = 'u';
  CCltProtocol doc;
  ASSERT_EQ(doc.SetIEItemParam(7, 1, &info), PTC_OK);
  const std::string text = U8(doc.GetDocText());
  EXPECT_LT(text.find("<JavaRight"), text.find("<dnHint"));
  EXPECT_EQ(text.find("</dnHint>\r\n</item1>"), text.find("</dnHint>"));
  // Item 2 before any item 1 starts nothing; writing an item again replaces it.
  CCltProtocol other;
  other.StartMessage(9);
  ASSERT_EQ(other.SetIEItemParam(7, 2, &info), PTC_OK);
  int32_t cmd = 0;
  other.GetCmd(cmd);
  EXPECT_EQ(cmd, 9);
  info.user[0] = 'v';
  ASSERT_EQ(other.SetIEItemParam(7, 2, &info), PTC_OK);
  EXPECT_EQ(other.CountChildren(W("data\\param\\prm_ie\\item2").c_str()), 31u);
  IEParamInfo read{};
  ASSERT_EQ(other.GetIEParam(2, &read), PTC_OK);
  EXPECT_EQ(U8(read.user), "v");
}

}  // namespace
