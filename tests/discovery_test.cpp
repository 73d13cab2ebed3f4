// Discovery, heartbeat and replies: the builders through the ANSI bytes, the
// heartbeat's conversion limit, value rules and lock, the generic reply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/discovery.h"
#include "support/object_state.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;
using testwide::W;
using varo::detail::DiscoveryValues;
using varo::detail::HeartBeatValues;
using varo_test::State;

namespace {

// What a peer reads from `bytes`: the message parsed from wide text.
void Receive(const char* bytes, uint32_t length, CCltProtocol& reader) {
  // The builders set length to the bytes written including the closing NUL, so length - 1 converts
  // the text alone.
  const varo::WString wide = varo::AnsiToWide(bytes, length - 1);
  // ASSERT_EQ needs a function returning void, so the parsed message goes out through the reader
  // parameter. A failure leaves only this function; the caller goes on with whatever the reader
  // holds.
  ASSERT_EQ(reader.ParseInit(wide.c_str(), static_cast<uint32_t>(wide.size())), PTC_OK);
}

// ---- Announcement and search request ----

// Parses `bytes` as a peer does, checks the code and the number of keys, and
// reads the values with the message's key table.
DiscoveryValues ReadBack(const char* bytes, uint32_t length, int32_t cmd,
                         varo::detail::FieldTable table) {
  CCltProtocol reader;
  Receive(bytes, length, reader);
  int32_t code = 0;
  reader.GetCmd(code);
  EXPECT_EQ(code, cmd);
  // Counting the keys catches one that the message carries but the table does not list; comparing
  // the values that were read would not show it.
  EXPECT_EQ(reader.CountChildren(W("data\\param").c_str()), table.count);
  // Value initialization zeroes the record, so a field the table does not fill compares as 0
  // instead of as garbage.
  DiscoveryValues read{};
  EXPECT_EQ(varo::detail::ReadFields(varo::detail::Own(reader), varo::WString(), &read, table),
            PTC_OK);
  return read;
}

// The third row puts the ports at the top of 16 bits and sets the high bit of most 32-bit values.
// These travel as signed decimals, so 0xFFFFFFFF goes out as -1 and has to come back as the same
// unsigned number.
TEST(Discovery, AnnouncementAndSearchRoundTrip) {
  struct Case {
    uint16_t hopPort, upPort;
    uint32_t interval, low, high, type;
  } cases[] = {
      {1, 2, 3, 4, 5, 6},
      {0, 0, 0, 0, 0, 0},
      {65535, 65534, 0xFFFFFFFFu, 0x80000000u, 0x01D9A3B4u, 0x80000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hopPort);
    const varo::FileTime time = {c.low, c.high};
    char bytes[1024];
    uint32_t length = sizeof bytes;
    CCltProtocol sender;
    ASSERT_EQ(sender.SetNotifyParam(bytes, length, c.hopPort, c.interval, c.upPort, &time), PTC_OK);
    const DiscoveryValues notify = ReadBack(bytes, length, CMD_NOTIFY, varo::detail::kNotifyTable);
    // length is capacity on the way in and size on the way out. Without this reset the second
    // builder would be offered only as many bytes as the announcement took.
    length = sizeof bytes;
    // The same sender builds both messages, so a key left over from the announcement would show up
    // in the key count that ReadBack checks.
    ASSERT_EQ(sender.SetSearchRequestParam(bytes, length, c.hopPort, c.interval, c.upPort, c.type),
              PTC_OK);
    const DiscoveryValues search = ReadBack(bytes, length, CMD_SEARCH, varo::detail::kSearchTable);
    for (const DiscoveryValues* read : {&notify, &search}) {
      EXPECT_EQ(read->hop_port, c.hopPort);
      EXPECT_EQ(read->hop_internel, c.interval);
      EXPECT_EQ(read->up_port, c.upPort);
    }
    EXPECT_EQ(notify.l, c.low);
    EXPECT_EQ(notify.h, c.high);
    EXPECT_EQ(search.type, c.type);
  }
}

TEST(Discovery, AnnouncementWireForm) {
  const varo::FileTime time = {0x80000000u, 7};
  char bytes[1024];
  uint32_t length = sizeof bytes;
  CCltProtocol sender;
  // Values above INT32_MAX show the signed form: 0x80000001 is 2147483649, and less 2^32 that is
  // -2147483647. The low half 0x80000000 becomes -2147483648 in the same way, while port 65535
  // stays positive because it is only 16 bits wide.
  ASSERT_EQ(sender.SetNotifyParam(bytes, length, 65535, 0x80000001u, 80, &time), PTC_OK);
  // Building the string from the bare pointer stops at the first NUL, so the comparison also
  // proves that the builder terminated its output.
  EXPECT_EQ(std::string(bytes),
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
            "<cmd>5</cmd>\r\n<data>\r\n<param>\r\n<hop_port type=\"i\">65535</hop_port>\r\n"
            "<hop_internel type=\"i\">-2147483647</hop_internel>\r\n"
            "<up_port type=\"i\">80</up_port>\r\n<l type=\"i\">-2147483648</l>\r\n"
            "<h type=\"i\">7</h>\r\n</param>\r\n</data>\r\n</boot>\r\n");
}

TEST(Discovery, BuildersCheckTheirArguments) {
  const varo::FileTime time = {1, 2};
  char bytes[1024];
  uint32_t length = sizeof bytes, zero = 0;
  CCltProtocol p;
  // Command 77 marks a document that neither builder produces. If the text is unchanged after the
  // three calls with null pointers, they were refused before anything was built.
  p.StartMessage(77);
  const varo::WString before = p.GetDocText();
  EXPECT_EQ(p.SetNotifyParam(nullptr, length, 1, 2, 3, &time), PTC_ERR_PARAM);
  EXPECT_EQ(p.SetNotifyParam(bytes, length, 1, 2, 3, nullptr), PTC_ERR_PARAM);
  EXPECT_EQ(p.SetSearchRequestParam(nullptr, length, 1, 2, 3, 4), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetDocText(), before);
  // A zero capacity surfaces from the serialization, after the build.
  int32_t cmd = 0;
  // Unlike a null pointer, a zero capacity is refused only once the new message has replaced the
  // old one, so the command read next is already CMD_NOTIFY although the call failed.
  EXPECT_EQ(p.SetNotifyParam(bytes, zero, 1, 2, 3, &time), PTC_ERR_PARAM);
  p.GetCmd(cmd);
  EXPECT_EQ(cmd, CMD_NOTIFY);
  EXPECT_EQ(p.SetSearchRequestParam(bytes, zero, 1, 2, 3, 4), PTC_ERR_PARAM);
  p.GetCmd(cmd);
  EXPECT_EQ(cmd, CMD_SEARCH);
  // Too small: the size needed in the first 4 bytes.
  length = 16;
  EXPECT_EQ(p.SetSearchRequestParam(bytes, length, 1, 2, 3, 4), PTC_ERR_BUFFER);
  uint32_t needed = 0;
  std::memcpy(&needed, bytes, 4);
  // One byte is added for the NUL. Units of the wide document can be compared with bytes here
  // because this message is plain ASCII, one byte to a character.
  EXPECT_EQ(needed, p.GetDocText().size() + 1);
  // On PTC_ERR_BUFFER length keeps the capacity passed in, so a caller that wants to retry has to
  // take the size from the buffer.
  EXPECT_EQ(length, 16u);
}

// ---- Heartbeat ----

// A heartbeat as its sender writes it, in ANSI bytes (no NUL). A null value
// leaves its key out.
std::string HeartBeat(int32_t cmd, const char* manu, const char* type, const char* sn,
                      const char* mac, const char* padding = "") {
  CCltProtocol sender;
  sender.StartMessage(cmd);
  const char* keys[] = {"manu", "type", "sn", "mac"};
  const char* values[] = {manu, type, sn, mac};
  // An empty string still writes its key, unlike a null pointer. The value rules below rely on
  // this to tell "empty manu" from "no manu".
  for (int i = 0; i < 4; ++i)
    if (values[i] != nullptr) sender.SetParamString(W(keys[i]).c_str(), W(values[i]).c_str());
  // The padding sits under a key that is not one of the four, so it makes the message longer
  // without changing what the heartbeat says.
  if (padding[0] != 0) sender.SetParamString(W("pad").c_str(), W(padding).c_str());
  const varo::WString& text = sender.GetDocText();
  return varo::WideToAnsi(text.data(), text.size());
}

TEST(HeartBeat, ValueRules) {
  // These strings sit on either side of the limits: 9 characters pass for manu and type and 10
  // fail, 19 pass for sn and 20 fail, 17 pass for mac and 18 fail. An overlong value is reported
  // as PTC_ERR_MISSING, not cut to fit.
  const std::string nine = "123456789", ten = "1234567890";
  const std::string nineteen = "1234567890123456789", twenty = nineteen + "0";
  const std::string mac = "00-1A-2B-3C-4D-5E";  // 17 characters
  struct Case {
    const char* name;
    std::string message;
    int32_t status;
  } cases[] = {
      {"complete", HeartBeat(9, "manu", "t1", "sn1", mac.c_str()), PTC_OK},
      {"9-character manu and type, 19-character sn",
       HeartBeat(9, nine.c_str(), nine.c_str(), nineteen.c_str(), mac.c_str()), PTC_OK},
      {"empty mac", HeartBeat(9, "m", "t", "s", ""), PTC_OK},
      {"Chinese manufacturer", HeartBeat(9, "联想", "t", "s", ""), PTC_OK},
      {"10-character manu", HeartBeat(9, ten.c_str(), "t", "s", ""), PTC_ERR_MISSING},
      {"10-character type", HeartBeat(9, "m", ten.c_str(), "s", ""), PTC_ERR_MISSING},
      {"20-character sn", HeartBeat(9, "m", "t", twenty.c_str(), ""), PTC_ERR_MISSING},
      {"18-character mac", HeartBeat(9, "m", "t", "s", (mac + "0").c_str()), PTC_ERR_MISSING},
      {"no mac", HeartBeat(9, "m", "t", "s", nullptr), PTC_ERR_MISSING},
      {"no manu", HeartBeat(9, nullptr, "t", "s", ""), PTC_ERR_MISSING},
      {"empty manu", HeartBeat(9, "", "t", "s", ""), PTC_ERR_MISSING},
      {"empty type", HeartBeat(9, "m", "", "s", ""), PTC_ERR_MISSING},
      {"empty sn", HeartBeat(9, "m", "t", "", ""), PTC_ERR_MISSING},
      {"wrong command", HeartBeat(16, "m", "t", "s", ""), PTC_ERR_CMD},
      {"no cmd", "<boot><data><param><manu>m</manu></param></data></boot>", PTC_ERR_NODE},
      {"not well formed", "<boot><cmd>9</cmd><data>", PTC_ERR_NODE},
  };
  CCltProtocol p;  // one object for every case: each must release the lock
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker texts show that a failing call leaves all four outputs alone, even when only the
    // last value breaks a rule.
    varo::WString manu = W("keep"), type = W("keep"), sn = W("keep"), mac = W("keep");
    // Starting from 5 makes the check below strict: the call has to set the field to 0. Raising
    // and lowering a counter in balance would leave 5 behind.
    State(p).locked = 5;
    EXPECT_EQ(p.GetHeartBeatInfo(c.message.data(), static_cast<uint32_t>(c.message.size()), manu,
                                 type, sn, mac),
              c.status);
    EXPECT_EQ(State(p).locked, 0);
    if (c.status != PTC_OK) {
      EXPECT_EQ(U8(manu + type + sn + mac), "keepkeepkeepkeep");
      continue;
    }
    // The own document holds the heartbeat: its values read back.
    varo::WChar value[32];
    uint8_t t = 0;
    ASSERT_EQ(p.GetParam(W("manu").c_str(), t, value, 32), PTC_OK);
    EXPECT_EQ(manu, value);
    ASSERT_EQ(p.GetParam(W("mac").c_str(), t, value, 32), PTC_OK);
    EXPECT_EQ(mac, value);
  }
}

TEST(HeartBeat, ReturnsTheFourTexts) {
  // The ampersand and angle brackets must be escaped by the sender and restored by the reader, and
  // the Chinese characters must survive the code page in both directions.
  const std::string message = HeartBeat(9, "联想 & <co>", "T9", "SN-0001", "00-1A-2B-3C-4D-5E");
  CCltProtocol p;
  varo::WString manu, type, sn, mac;
  ASSERT_EQ(p.GetHeartBeatInfo(message.data(), static_cast<uint32_t>(message.size()), manu, type,
                               sn, mac),
            PTC_OK);
  EXPECT_EQ(U8(manu), "联想 & <co>");
  EXPECT_EQ(U8(type), "T9");
  EXPECT_EQ(U8(sn), "SN-0001");
  EXPECT_EQ(U8(mac), "00-1A-2B-3C-4D-5E");
}

TEST(HeartBeat, ConversionLimitCountsUnitsNotBytes) {
  const std::string base = HeartBeat(9, "m", "t", "s", "");
  // Pads the message to exactly `units` wide units with a value of `unit`
  // characters (`bytes` bytes each in the code page).
  auto padded = [&](size_t units, const char* unit, size_t bytes) {
    // Measures the markup around the padding: the message with a one-character pad, less the
    // unpadded message, less that one character.
    const size_t grow = HeartBeat(9, "m", "t", "s", "", "x").size() - base.size() - 1;
    // If the unpadded message and the pad's markup came to 200 units, 511 units would need n =
    // 311. The subtraction is unsigned, so units must be larger than those two together or n wraps
    // to a huge count.
    const size_t n = units - base.size() - grow;
    std::string pad;
    for (size_t i = 0; i < n; ++i)
      pad += unit;
    std::string message = HeartBeat(9, "m", "t", "s", "", pad.c_str());
    EXPECT_EQ(varo::AnsiToWide(message.data(), message.size()).size(), units);
    // Each padding character is one wide unit but takes bytes in the code page, so it adds bytes -
    // 1 beyond the unit count. With the two-byte character the message grows by n bytes while its
    // units stay the same.
    EXPECT_EQ(message.size(), units + n * (bytes - 1));
    return message;
  };
  struct Case {
    size_t units;
    const char* unit;
    size_t bytes;
    int32_t status;
  } cases[] = {
      {511, "x", 1, PTC_OK},           {512, "x", 1, PTC_ERR_CONVERT},
      {600, "x", 1, PTC_ERR_CONVERT},  {511, "中", 2, PTC_OK},  // about 900 bytes, 511 units
      {512, "中", 2, PTC_ERR_CONVERT},
  };
  CCltProtocol p;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    const std::string message = padded(c.units, c.unit, c.bytes);
    varo::WString manu, type, sn, mac;
    // Command 77 is set afresh for each case, so the command read afterwards tells whether the
    // heartbeat was parsed into the document or the call stopped at the conversion.
    p.StartMessage(77);
    EXPECT_EQ(p.GetHeartBeatInfo(message.data(), static_cast<uint32_t>(message.size()), manu, type,
                                 sn, mac),
              c.status);
    int32_t cmd = 0;
    p.GetCmd(cmd);
    EXPECT_EQ(cmd, c.status == PTC_OK ? 9 : 77);  // a failed conversion parses nothing
  }
}

TEST(HeartBeat, ReadsExactlyLengthBytes) {
  const std::string message = HeartBeat(9, "m", "t", "s", "");
  // No NUL after the bytes: nothing past `length` is read (ASan checks).
  std::vector<char> exact(message.begin(), message.end());
  CCltProtocol p;
  varo::WString manu, type, sn, mac;
  EXPECT_EQ(
      p.GetHeartBeatInfo(exact.data(), static_cast<uint32_t>(exact.size()), manu, type, sn, mac),
      PTC_OK);
  // A length that cuts the message short parses only that much.
  EXPECT_EQ(p.GetHeartBeatInfo(exact.data(), static_cast<uint32_t>(exact.size() - 20), manu, type,
                               sn, mac),
            PTC_ERR_NODE);
  // A NUL inside the bytes ends the text there.
  std::string cut = message;
  // The NUL replaces the '<' of the mac key while the length passed still covers the whole
  // message. The text therefore ends with param, data and boot open.
  cut[cut.find("<mac")] = '\0';
  EXPECT_EQ(p.GetHeartBeatInfo(cut.data(), static_cast<uint32_t>(cut.size()), manu, type, sn, mac),
            PTC_ERR_NODE);
  EXPECT_EQ(p.GetHeartBeatInfo(nullptr, 5, manu, type, sn, mac), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetHeartBeatInfo(exact.data(), 0, manu, type, sn, mac), PTC_ERR_PARAM);
}

TEST(HeartBeat, KeyTableMatchesTheRecord) {
  // A sender writing the table's keys from a record; the reader gets them back.
  HeartBeatValues written{};
  const varo::WString values[] = {W("值9"), W("type"), W("1234567890123456789"), W("")};
  varo::WChar* fields[] = {written.manu, written.type, written.sn, written.mac};
  // size() + 1 units are copied so that the terminator goes along. The 19-character sn is the
  // longest the value rules accept.
  for (int i = 0; i < 4; ++i)
    std::memcpy(fields[i], values[i].c_str(), (values[i].size() + 1) * sizeof(varo::WChar));
  CCltProtocol sender;
  sender.StartMessage(CMD_HEARTBEAT);
  ASSERT_EQ(varo::detail::WriteFields(varo::detail::Own(sender), varo::WString(), &written,
                                      varo::detail::kHeartBeatTable),
            PTC_OK);
  char bytes[1024];
  uint32_t length = sizeof bytes;
  ASSERT_EQ(sender.SerializeAnsi(bytes, length), PTC_OK);
  CCltProtocol p;
  // mac starts as "x" because the expected value is empty; an output that was never written would
  // otherwise pass.
  varo::WString manu, type, sn, mac = W("x");
  ASSERT_EQ(p.GetHeartBeatInfo(bytes, length - 1, manu, type, sn, mac), PTC_OK);
  EXPECT_EQ(manu, values[0]);
  EXPECT_EQ(type, values[1]);
  EXPECT_EQ(sn, values[2]);
  EXPECT_EQ(mac, values[3]);
}

// ---- Replies ----

TEST(Reply, BuiltInTheWorkingDocument) {
  CCltProtocol p, other;
  p.StartMessage(1);
  // From here replies are built in other, while GetCmd on p still reads p's own document. That
  // split is what the checks below tell apart.
  p.SetPtcParse(&other);
  char bytes[512];
  uint32_t length = sizeof bytes;
  ASSERT_EQ(p.SetReplyParam(bytes, length, 7, 0xFFFFFFFFu), PTC_OK);
  EXPECT_EQ(std::string(bytes),
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
            "<cmd>7</cmd>\r\n<result>-1</result>\r\n<data/>\r\n</boot>\r\n");
  EXPECT_EQ(other.GetDocText(), varo::AnsiToWide(bytes, length - 1));
  int32_t cmd = 0;
  p.GetCmd(cmd);
  EXPECT_EQ(cmd, 1);  // the own document is not touched
  // Bad arguments build nothing.
  const varo::WString before = other.GetDocText();
  uint32_t zero = 0;
  // A zero capacity is refused here before the build, whereas the announcement and search builders
  // replace their document first and fail afterwards.
  EXPECT_EQ(p.SetReplyParam(bytes, zero, 8, 0), PTC_ERR_PARAM);
  EXPECT_EQ(p.SetReplyParam(nullptr, length, 8, 0), PTC_ERR_PARAM);
  EXPECT_EQ(other.GetDocText(), before);
}

TEST(Reply, ResultRoundTrip) {
  struct Case {
    uint32_t sent;
    int32_t read;
  } cases[] = {
      {0, 0}, {0x10, 16}, {0xFFFFFFFFu, -1}, {0x80000000u, INT32_MIN}, {0x7FFFFFFF, INT32_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    CCltProtocol terminal, console;
    char bytes[512];
    uint32_t length = sizeof bytes;
    ASSERT_EQ(terminal.SetReplyParam(bytes, length, 44, c.sent), PTC_OK);
    const varo::WString wide = varo::AnsiToWide(bytes, length - 1);
    // 12345 is none of the expected results, so a call that returned PTC_OK without storing a
    // value would be noticed.
    int32_t result = 12345;
    // The length passed is the byte count with its NUL, one more than the units in wide. It does
    // not bound the text, as the calls in ReadingFailures show by passing 1 with whole documents.
    ASSERT_EQ(console.GetResponseResult(wide.c_str(), length, result), PTC_OK);
    EXPECT_EQ(result, c.read);
  }
}

TEST(Reply, ReadingFailures) {
  CCltProtocol p;
  int32_t result = 5;
  EXPECT_EQ(p.GetResponseResult(W("<boot><cmd>1</cmd></boot>").c_str(), 1, result), PTC_ERR_NODE);
  // The result element is complete here, but boot is never closed. The value is not taken from a
  // document that is not well formed, and result keeps its 5.
  EXPECT_EQ(p.GetResponseResult(W("<boot><result>1</result>").c_str(), 1, result), PTC_ERR_NODE);
  EXPECT_EQ(result, 5);
  // The number is read leniently: the leading space is skipped and reading stops at the 'x', which
  // gives -1.
  EXPECT_EQ(p.GetResponseResult(W("<boot><result> -1x</result></boot>").c_str(), 1, result),
            PTC_OK);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(p.GetResponseResult(nullptr, 1, result), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetResponseResult(W("<a/>").c_str(), 0, result), PTC_ERR_PARAM);
  // The document is still the last one parsed, so the null text and the zero length were refused
  // before "<a/>" could replace it.
  EXPECT_EQ(U8(p.GetDocText()), "<boot><result> -1x</result></boot>");
}

}  // namespace
