// Names written into a message: every call that writes an element's or an
// attribute's name refuses one that is not an XML name before it writes
// anything, and says so; XML names of every kind go through and read back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;
using testwide::W;

namespace {

// Names that are not XML names, and why they matter on the wire.
std::vector<varo::WString> BadNames() {
  return {W(""),
          W("a b"),
          W("a<b"),
          W("a>b"),
          W("x/>"),
          W("&amp;"),
          W("a=b"),
          W("1abc"),
          W("-x"),
          W("a'b"),
          W("a\"b"),
          W("item[2]"),
          W("a;b"),
          varo::WString(1, static_cast<varo::WChar>(0xD800)),
          W("\xE3\x80\x80x")};  // ideographic space
}

// XML names the library writes and reads back as they are.
const char* const kGoodNames[] = {
    "a",  "prm_ie",  "_x",   ":ns",      "a-b.c",
    "x1", "Ünïcödé", "名字", "a\u00B7b", "\xF0\x90\x80\x80x"};  // a middle dot; beyond the BMP

struct Writer {
  const char* name;
  // Writes a name (a path for the parameter calls); returns whether it was taken.
  std::function<bool(CCltProtocol&, const varo::WString&)> write;
};

std::vector<Writer> Writers() {
  return {
      {"SetParamString",
       [](CCltProtocol& c, const varo::WString& n) {
         return c.SetParamString((W("prm\\") + n).c_str(), W("v").c_str()) == PTC_OK;
       }},
      {"SetParamBranch",
       [](CCltProtocol& c, const varo::WString& n) {
         return c.SetParamBranch((n + W("\\leaf")).c_str()) == PTC_OK;
       }},
      {"AddElement",
       [](CCltProtocol& c, const varo::WString& n) {
         c.FindPath(W("data").c_str(), 0);
         return c.AddElement(n.c_str(), W("v").c_str(), ADD_AS_CHILD);
       }},
      {"SetElementAttribute",
       [](CCltProtocol& c, const varo::WString& n) {
         c.FindPath(W("data").c_str(), 0);
         return c.SetElementAttribute(c.GetCurrentPos(), n.c_str(), W("v").c_str());
       }},
      {"SetRequestUsersParam",
       [](CCltProtocol& c, const varo::WString& n) {
         const varo::WStringArray users = {W("u")};
         return c.SetRequestUsersParam(W("prm_ie\\") + n, &users) == PTC_OK;
       }},
      {"SetTemplateRequestParam",
       [](CCltProtocol& c, const varo::WString& n) {
         return c.SetTemplateRequestParam((W("tpl\\") + n).c_str(), 1) == PTC_OK;
       }},
  };
}

TEST(Names, WhatIsNoXmlNameIsRefusedBeforeAnythingIsWritten) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    for (const varo::WString& bad : BadNames()) {
      SCOPED_TRACE(U8(bad));
      CCltProtocol object;
      object.StartMessage(7);
      const varo::WString before = object.GetDocText();
      EXPECT_FALSE(w.write(object, bad));
      EXPECT_EQ(object.GetDocText(), before);  // nothing written
      const varo::Diagnostic& d = object.LastDiagnostic();
      EXPECT_STREQ(d.operation, w.name);
      ASSERT_FALSE(d.entries.empty());
      EXPECT_EQ(d.entries[0].cause, varo::DiagnosticCause::NotAName) << varo::FormatDiagnostic(d);
    }
  }
}

// A counted name with a NUL inside would be cut there on the wire.
TEST(Names, ANulInsideACountedNameIsRefused) {
  varo::WString section = W("prm_ab");
  section.insert(section.begin() + 5, varo::WChar{0});
  CCltProtocol console;
  console.StartMessage(7);
  const varo::WString before = console.GetDocText();
  const varo::WStringArray users = {W("u")};
  EXPECT_EQ(console.SetRequestUsersParam(section, &users), PTC_ERR_PARAM);
  EXPECT_EQ(console.GetDocText(), before);
  ASSERT_FALSE(console.LastDiagnostic().entries.empty());
  EXPECT_EQ(console.LastDiagnostic().entries[0].cause, varo::DiagnosticCause::NotAName);
  EXPECT_EQ(console.LastDiagnostic().entries[0].value, 5u);
}

TEST(Names, XmlNamesAreWrittenAndReadBack) {
  for (const char* good : kGoodNames) {
    SCOPED_TRACE(good);
    const varo::WString name = W(good);
    for (const Writer& w : Writers()) {
      SCOPED_TRACE(w.name);
      CCltProtocol object;
      object.StartMessage(7);
      EXPECT_TRUE(w.write(object, name)) << varo::FormatDiagnostic(object.LastDiagnostic());
    }
    // Through the bytes, the value comes back under that name.
    CCltProtocol sender;
    sender.StartMessage(7);
    ASSERT_EQ(sender.SetParamString((W("prm\\") + name).c_str(), W("v").c_str()), PTC_OK);
    std::string bytes;
    ASSERT_EQ(sender.GetProtocolBuf(bytes), PTC_OK);
    CCltProtocol receiver;
    if (varo::AnsiToWide(bytes.data(), bytes.size()).find('?') != varo::WString::npos)
      continue;  // a name the code page cannot carry (beyond the BMP in CP936)
    ASSERT_EQ(receiver.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), PTC_OK);
    varo::WChar value[8];
    uint8_t type = 0;
    EXPECT_EQ(receiver.GetParam((W("prm\\") + name).c_str(), type, value, 8), PTC_OK);
  }
}

}  // namespace
