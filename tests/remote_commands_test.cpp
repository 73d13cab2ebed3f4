// Shutdown, message and rename commands: round trips from the key tables,
// the exact shutdown bytes, and the read rules of hand-made messages.
#include <gtest/gtest.h>

#include "client/remote_commands.h"
#include "support/command_roundtrip.h"

using roundtrip::Texts;
using roundtrip::Values;
using testwide::W;
using varo::detail::Field;

namespace {

TEST(RemoteCommands, ShutdownRoundTripsFromTheTable) {
  // Numbers plus each field's index: type, confirm, delay at their extremes.
  for (uint32_t number : {5u, 0xFFFFFFFCu, 0x7FFFFFFEu, 0xFEu}) {
    SCOPED_TRACE(number);
    // read starts as a copy of before, whose numbers and texts differ from those of written, so a
    // field that the read skips shows before's value and cannot pass for a received one.
    RmtShutDownParam written{}, before{}, read{};
    // The number grows by the field's place in the table, counted from one: 0xFE gives type 255,
    // 0x7FFFFFFE gives confirm 0x80000000, the lowest int32_t, and 0xFFFFFFFC gives delay
    // 0xFFFFFFFF.
    roundtrip::Fill(&written, varo::detail::kShutdownTable, Texts::Typical, number);
    roundtrip::Fill(&before, varo::detail::kShutdownTable, Texts::Full, 9);
    read = before;
    CCltProtocol console, terminal;
    ASSERT_EQ(
        roundtrip::Carry(
            console, [&](CCltProtocol& p) { return p.SetRmtShutDownParam(&written); }, terminal),
        PTC_OK);
    int32_t cmd = 0;
    ASSERT_EQ(terminal.GetCmd(cmd), PTC_OK);
    EXPECT_EQ(cmd, CMD_SHUTDOWN);
    ASSERT_EQ(terminal.GetRmtShutDownParam(&read), PTC_OK);
    // execmd is never written, so the read leaves it as the caller passed it.
    EXPECT_TRUE(roundtrip::RecordReadBack(varo::detail::kShutdownTable, &written, &read, &before,
                                          [](const Field& f) { return f.written; }));
  }
}

// Pins the bytes that the setter produces, since a round trip alone would still pass if writer and
// reader changed together.
TEST(RemoteCommands, ShutdownBytes) {
  RmtShutDownParam info{};
  info.type = 255;
  info.confirm = 5;  // sent as it stands, not normalised
  info.delay = 0xFFFFFFFFu;
  // The text is set although the expected bytes hold no execmd element: the setter leaves this
  // field out of the message.
  roundtrip::SetText(info.execmd, "format c:");
  CCltProtocol doc;
  // An earlier message with its own number and parameter must vanish: the expected bytes carry cmd
  // 48 and no stale element, so the setter starts the document anew.
  doc.StartMessage(3);
  doc.SetParamString(W("stale").c_str(), W("x").c_str());
  ASSERT_EQ(doc.SetRmtShutDownParam(&info), PTC_OK);
  // Numbers are written as signed decimals, so delay 0xFFFFFFFF appears as -1, while the one-byte
  // type is widened first and stays 255.
  static const char kExpected[] =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
      "<cmd>48</cmd>\r\n<data>\r\n<param>\r\n<type type=\"i\">255</type>\r\n"
      "<confirm type=\"i\">5</confirm>\r\n<delay type=\"i\">-1</delay>\r\n"
      "</param>\r\n</data>\r\n</boot>\r\n";
  EXPECT_EQ(roundtrip::Bytes(doc), std::string(kExpected, sizeof kExpected));  // NUL included
  EXPECT_EQ(doc.SetRmtShutDownParam(nullptr), PTC_ERR_PARAM);
  EXPECT_EQ(doc.GetRmtShutDownParam(nullptr), PTC_ERR_PARAM);
}

// Fields are read in the order type, confirm, delay, execmd, and the first missing number ends the
// read with PTC_ERR_MISSING; what was stored before it stays. Without delay, type 4 and confirm 1
// are stored and execmd keeps its text. Type keeps its low byte (258 - 256 = 2), a confirm other
// than 0 becomes 1, and an absent or overlong execmd is no error.
TEST(RemoteCommands, ShutdownReadRules) {
  const std::string longCommand(256, 'c');  // one unit more than the read takes
  struct Case {
    const char* name;
    Values values;
    int32_t status;
    uint8_t type;
    int32_t confirm;
    uint32_t delay;
    const char* execmd;
  } cases[] = {
      {"wide values",
       {{"type", "258"}, {"confirm", "5"}, {"delay", "-1"}, {"execmd", "halt"}},
       PTC_OK,
       2,
       1,
       0xFFFFFFFFu,
       "halt"},
      {"empty numbers", {{"type", ""}, {"confirm", ""}, {"delay", ""}}, PTC_OK, 0, 0, 0, "keep"},
      {"execmd too long",
       {{"type", "1"}, {"confirm", "1"}, {"delay", "1"}, {"execmd", longCommand}},
       PTC_OK,
       1,
       1,
       1,
       "keep"},
      {"no delay",
       {{"type", "4"}, {"confirm", "7"}, {"execmd", "halt"}},
       PTC_ERR_MISSING,
       4,
       1,
       9,
       "keep"},
      {"no type", {{"confirm", "0"}, {"delay", "3"}}, PTC_ERR_MISSING, 9, 9, 9, "keep"},
      {"delay too long",
       {{"type", "1"}, {"confirm", "0"}, {"delay", std::string(16, '1')}},
       PTC_ERR_MISSING,
       1,
       0,
       9,
       "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    roundtrip::Build(doc, CMD_SHUTDOWN, c.values);
    // No case sends 9 or the text keep, so finding them in the result means that the read left the
    // field alone.
    RmtShutDownParam info{9, 9, 9, {}};
    roundtrip::SetText(info.execmd, "keep");
    EXPECT_EQ(doc.GetRmtShutDownParam(&info), c.status);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.confirm, c.confirm);
    EXPECT_EQ(info.delay, c.delay);
    EXPECT_EQ(roundtrip::Text(info.execmd), c.execmd);
  }
}

TEST(RemoteCommands, MessageRoundTripsFromTheTable) {
  const varo::detail::FieldTable& table = varo::detail::kSendMessageTable;
  for (uint32_t number : {11u, 0xFFFFFFFFu}) {  // the second gives length 0: no text read
    SCOPED_TRACE(number);
    RmtSendMsgParam written{}, before{}, read{};
    // For length, 0xFFFFFFFF + 1 wraps to 0, and the reader must then skip the text although the
    // message still carries it.
    roundtrip::Fill(&written, table, Texts::Full, number);
    roundtrip::Fill(&before, table, Texts::Typical, 3);
    read = before;
    CCltProtocol console, terminal;
    ASSERT_EQ(roundtrip::Carry(
                  console,
                  [&](CCltProtocol& p) {
                    p.StartMessage(50);
                    return roundtrip::WriteEveryKey(p, varo::WString(), &written, table);
                  },
                  terminal),
              PTC_OK);
    ASSERT_EQ(terminal.GetRmtSendMsgParam(&read), PTC_OK);
    EXPECT_TRUE(roundtrip::RecordReadBack(table, &written, &read, &before, [&](const Field& f) {
      return written.length != 0 || f.store != varo::detail::Store::Text;
    }));
  }
}

// Length is stored first, and content is read when length is not 0. Length is not compared with
// the text: 1 goes with 999 units. Content takes 999 units plus the NUL, so 1000 units count as
// missing, with length already stored.
TEST(RemoteCommands, MessageReadRules) {
  struct Case {
    const char* name;
    Values values;
    int32_t status;
    uint32_t length;
    std::string content;
  } cases[] = {
      {"text", {{"length", "12"}, {"content", "你好 <b>"}}, PTC_OK, 12, "你好 <b>"},
      {"length 0 and no content", {{"length", "0"}}, PTC_OK, 0, "keep"},
      {"length 0 and a content", {{"length", "0"}, {"content", "x"}}, PTC_OK, 0, "keep"},
      {"no content", {{"length", "12"}}, PTC_ERR_MISSING, 12, "keep"},
      {"empty content", {{"length", "12"}, {"content", ""}}, PTC_OK, 12, ""},
      {"content of 999 units",
       {{"length", "1"}, {"content", std::string(999, 'm')}},
       PTC_OK,
       1,
       std::string(999, 'm')},
      {"content of 1000 units",
       {{"length", "1"}, {"content", std::string(1000, 'm')}},
       PTC_ERR_MISSING,
       1,
       "keep"},
      {"no length", {{"content", "x"}}, PTC_ERR_MISSING, 7, "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    roundtrip::Build(doc, 50, c.values);
    RmtSendMsgParam info{7, {}};
    roundtrip::SetText(info.content, "keep");
    EXPECT_EQ(doc.GetRmtSendMsgParam(&info), c.status);
    EXPECT_EQ(info.length, c.length);
    EXPECT_EQ(roundtrip::Text(info.content), c.content);
  }
  CCltProtocol doc;
  EXPECT_EQ(doc.GetRmtSendMsgParam(nullptr), PTC_ERR_PARAM);
}

// Capacity counts units including the NUL: abcd needs 5, and an empty name needs 1, so capacity 0
// fails even for that. On failure the caller's buffer keeps its text. 0xFFFFFFFF must not turn
// into a negative size; the short name still fits the real 256 units.
TEST(RemoteCommands, RenameReadsIntoTheCallersCapacity) {
  struct Case {
    const char* name;
    Values values;
    uint32_t capacity;
    int32_t status;
    std::string read;
  } cases[] = {
      {"fits", {{"name", "终端-07"}}, 256, PTC_OK, "终端-07"},
      {"one unit to spare", {{"name", "abcd"}}, 5, PTC_OK, "abcd"},
      {"no room for the NUL", {{"name", "abcd"}}, 4, PTC_ERR_MISSING, "keep"},
      {"empty name", {{"name", ""}}, 1, PTC_OK, ""},
      {"capacity 0", {{"name", ""}}, 0, PTC_ERR_MISSING, "keep"},
      {"capacity beyond 31 bits", {{"name", "big"}}, 0xFFFFFFFFu, PTC_OK, "big"},
      {"absent", {{"other", "x"}}, 256, PTC_ERR_MISSING, "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol terminal;
    ASSERT_EQ(roundtrip::Receive(terminal, 51, c.values), PTC_OK);
    varo::WChar name[256];
    roundtrip::SetText(name, "keep");
    EXPECT_EQ(terminal.GetModifyTermNameParam(name, c.capacity), c.status);
    EXPECT_EQ(roundtrip::Text(name), c.read);
  }
  CCltProtocol doc;
  EXPECT_EQ(doc.GetModifyTermNameParam(nullptr, 16), PTC_ERR_PARAM);
}

// The commands are read from the working document, not the own one.
TEST(RemoteCommands, ReadFromTheWorkingDocument) {
  CCltProtocol other;
  roundtrip::Build(other, CMD_SHUTDOWN, {{"type", "1"}, {"confirm", "1"}, {"delay", "2"}});
  CCltProtocol doc;
  // The own message holds no type, so a read from it would return PTC_ERR_MISSING; delay 2 can
  // come from other alone.
  doc.StartMessage(1);
  doc.SetPtcParse(&other);
  RmtShutDownParam info{};
  EXPECT_EQ(doc.GetRmtShutDownParam(&info), PTC_OK);
  EXPECT_EQ(info.delay, 2u);
}

}  // namespace
