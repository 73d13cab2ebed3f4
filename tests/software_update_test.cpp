// Software update: the command's round trip and wire order, its read rules,
// and the reply from SetUpdateReplyParam to GetSWUpdateResult.
#include <gtest/gtest.h>

#include "client/software_update.h"
#include "support/command_roundtrip.h"

using roundtrip::Texts;
using roundtrip::Values;
using testwide::U8;
using testwide::W;

namespace {

// The same table fills the written record and drives the comparison after the read, so both walk
// the same fields.
const varo::detail::FieldTable& kTable = varo::detail::kSoftwareUpdateTable;

TEST(SoftwareUpdate, CommandRoundTripsFromTheTable) {
  // Full texts: a 15-character address in ftp_ip, 1023 units of path.
  for (Texts texts : {Texts::Typical, Texts::Full}) {
    for (uint32_t number : {0u, 0xFFFFFFF0u, 0x12345678u}) {
      SCOPED_TRACE(number);
      UpdateCmdParam written{}, read{};
      roundtrip::Fill(&written, kTable, texts, number);
      CCltProtocol console, terminal;
      // Carry runs the setter on console, moves the message as ANSI bytes and parses it into
      // terminal, so the getters below see only what crossed the wire.
      ASSERT_EQ(roundtrip::Carry(
                    console, [&](CCltProtocol& p) { return p.SetSWUpdateParam(-100, &written); },
                    terminal),
                PTC_OK);
      int32_t cmd = 0;
      terminal.GetCmd(cmd);
      EXPECT_EQ(cmd, -100);
      ASSERT_EQ(terminal.GetSWUpdateParam(&read), PTC_OK);
      // The predicate reports each key as carried, so no earlier field value is expected to
      // survive and `read` also fills the `before` place.
      EXPECT_TRUE(roundtrip::RecordReadBack(kTable, &written, &read, &read,
                                            [](const varo::detail::Field&) { return true; }));
    }
  }
}

TEST(SoftwareUpdate, CommandKeysInWireOrder) {
  UpdateCmdParam info{};
  CCltProtocol doc;
  doc.StartMessage(1);
  // Left over from an earlier message; SetSWUpdateParam must start the document anew, so this key
  // may not show up in its text.
  doc.SetParamString(W("stale").c_str(), W("x").c_str());
  ASSERT_EQ(doc.SetSWUpdateParam(60, &info), PTC_OK);
  const std::string text = U8(doc.GetDocText());
  EXPECT_EQ(text.find("stale"), std::string::npos);
  size_t at = 0;
  for (const char* key :
       {"type", "ftp_ip", "ftp_port", "ftp_user", "ftp_pws", "ftp_path", "config_name"}) {
    SCOPED_TRACE(key);
    // The trailing space ties the match to a start tag with an attribute: "<type " matches neither
    // the end tag nor the type="s" attribute of other keys.
    const size_t next = text.find(std::string("<") + key + " ");
    ASSERT_NE(next, std::string::npos);
    EXPECT_GT(next, at);
    at = next;
  }
  // An empty password is an empty string value.
  EXPECT_NE(text.find("<ftp_pws type=\"s\"></ftp_pws>"), std::string::npos);
  // Seven is the number of keys in the list above, so an extra parameter fails here even though
  // the order check would miss it.
  EXPECT_EQ(doc.CountChildren(W("data\\param").c_str()), 7u);
  EXPECT_EQ(doc.SetSWUpdateParam(60, nullptr), PTC_ERR_PARAM);
  EXPECT_EQ(doc.GetSWUpdateParam(nullptr), PTC_ERR_PARAM);
}

TEST(SoftwareUpdate, CommandReadRules) {
  const Values all = {{"type", "300"},       {"ftp_ip", "192.168.100.200"},
                      {"ftp_port", "65536"}, {"ftp_user", "upd"},
                      {"ftp_pws", ""},       {"ftp_path", "/x"},
                      {"config_name", "c"}};
  auto without = [&](const std::string& key) {
    Values v;
    for (const auto& kv : all)
      if (kv.first != key) v.push_back(kv);
    return v;
  };
  // Replaces the value in place, so the order of the keys stays that of `all`.
  auto with = [&](const std::string& key, const std::string& value) {
    Values v = all;
    for (auto& kv : v)
      if (kv.first == key) kv.second = value;
    return v;
  };
  // Expected record after each read. Fields are stored one by one until the first failure, and
  // what was stored before it stays. With the 16-character address, type is already 44 (300 - 256)
  // while port keeps its preset 7; without type, nothing changes. An oversized text gives the same
  // status as a missing key.
  struct Case {
    const char* name;
    Values values;
    int32_t status;
    uint8_t type;
    uint16_t port;
    const char* ip;
    const char* config;
  } cases[] = {
      // type 300 keeps its low 8 bits, port 65536 its low 16.
      {"every value", all, PTC_OK, 44, 0, "192.168.100.200", "c"},
      {"port 65535", with("ftp_port", "65535"), PTC_OK, 44, 65535, "192.168.100.200", "c"},
      {"no config_name", without("config_name"), PTC_ERR_MISSING, 44, 0, "192.168.100.200", "keep"},
      {"address too long", with("ftp_ip", "192.168.100.2000"), PTC_ERR_MISSING, 44, 7, "keep",
       "keep"},
      {"no type", without("type"), PTC_ERR_MISSING, 9, 7, "keep", "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    roundtrip::Build(doc, 60, c.values);
    UpdateCmdParam info{};
    // Presets that differ from zero and from the message's values, so a field left alone can be
    // told from one that was written or cleared.
    info.type = 9;
    info.ftp_port = 7;
    roundtrip::SetText(info.ftp_ip, "keep");
    roundtrip::SetText(info.ftp_pws, "keep");
    roundtrip::SetText(info.config_name, "keep");
    EXPECT_EQ(doc.GetSWUpdateParam(&info), c.status);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.ftp_port, c.port);
    EXPECT_EQ(roundtrip::Text(info.ftp_ip), c.ip);
    EXPECT_EQ(roundtrip::Text(info.config_name), c.config);
    if (c.status == PTC_OK) {
      // The preset was "keep", so an empty value in the message must overwrite the field rather
      // than count as absent.
      EXPECT_EQ(roundtrip::Text(info.ftp_pws), "");
    }
  }
}

TEST(SoftwareUpdate, ReplyBytesAndResult) {
  CCltProtocol terminal;
  terminal.StartMessage(3);
  terminal.SetParamString(W("stale").c_str(), W("x").c_str());
  char bytes[512];
  uint32_t length = sizeof bytes;
  // Both numbers are passed unsigned but written as signed decimals: 0xFFFFFFFF becomes -1 and
  // 0x80000000 becomes -2147483648.
  ASSERT_EQ(terminal.SetUpdateReplyParam(bytes, length, 61, 0xFFFFFFFFu, 0x80000000u), PTC_OK);
  static const char kExpected[] =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
      "<cmd>61</cmd>\r\n<result>-1</result>\r\n<data>\r\n<param>\r\n"
      "<status type=\"i\">-2147483648</status>\r\n</param>\r\n</data>\r\n</boot>\r\n";
  // sizeof counts the terminating NUL, and so must the returned length.
  ASSERT_EQ(length, sizeof kExpected);
  EXPECT_EQ(std::string(bytes, length), std::string(kExpected, sizeof kExpected));

  // The console reads the reply into its own document, whatever its working one.
  const varo::WString reply = varo::AnsiToWide(bytes, length - 1);
  CCltProtocol console, work;
  work.StartMessage(5);
  console.SetPtcParse(&work);
  int32_t result = 0, status = 0;
  ASSERT_EQ(console.GetSWUpdateResult(reply.c_str(), 1, result, status), PTC_OK);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(static_cast<uint32_t>(status), 0x80000000u);
  int32_t cmd = 0;
  // The reply carries command 61, so reading 5 here shows that the working document was not
  // replaced.
  work.GetCmd(cmd);
  EXPECT_EQ(cmd, 5);

  // length is both input and output, so it is set again before each call. Eight bytes are too few
  // for the reply, whereas a size of zero is a parameter error.
  length = 8;
  EXPECT_EQ(terminal.SetUpdateReplyParam(bytes, length, 61, 0, 0), PTC_ERR_BUFFER);
  length = 0;
  EXPECT_EQ(terminal.SetUpdateReplyParam(bytes, length, 61, 0, 0), PTC_ERR_PARAM);
  length = sizeof bytes;
  EXPECT_EQ(terminal.SetUpdateReplyParam(nullptr, length, 61, 0, 0), PTC_ERR_PARAM);
}

TEST(SoftwareUpdate, ResultFailures) {
  const char* head = "<?xml version=\"1.0\"?><boot><ver>1.0</ver><cmd>61</cmd>";
  // The result is stored before the status is looked up, so a failure on the status still leaves
  // 3, 4 or 5 in it. Text that is not well formed fails earlier and keeps 77, although it holds a
  // result. The 16-digit status is refused for its length, not its value of 1.
  struct Case {
    const char* name;
    std::string text;
    int32_t status;
    int32_t result;  // what the result argument holds afterwards
  } cases[] = {
      {"no status", std::string(head) + "<result>3</result><data><param/></data></boot>",
       PTC_ERR_PATH, 3},
      {"no data", std::string(head) + "<result>4</result></boot>", PTC_ERR_PATH, 4},
      {"status too long",
       std::string(head) +
           "<result>5</result><data><param><status>0000000000000001</status></param></data>"
           "</boot>",
       PTC_ERR_BUFFER, 5},
      {"no result", std::string(head) + "<data><param><status>1</status></param></data></boot>",
       PTC_ERR_NODE, 77},
      {"not well formed", std::string(head) + "<result>1</result>", PTC_ERR_NODE, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol console;
    int32_t result = 77, status = 88;
    EXPECT_EQ(console.GetSWUpdateResult(W(c.text).c_str(), 1, result, status), c.status);
    EXPECT_EQ(result, c.result);
    // No failure may touch the status argument, even when the result was already stored.
    EXPECT_EQ(status, 88);
  }
  CCltProtocol console;
  int32_t result = 0, status = 0;
  EXPECT_EQ(console.GetSWUpdateResult(nullptr, 1, result, status), PTC_ERR_PARAM);
  EXPECT_EQ(console.GetSWUpdateResult(W("<boot/>").c_str(), 0, result, status), PTC_ERR_PARAM);
}

}  // namespace
