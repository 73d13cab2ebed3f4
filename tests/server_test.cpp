// The relay server: head and destinations of a console message, the search
// and synchronisation parameters, the message to forward and the reply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/document.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;
using testwide::W;

namespace {

// A console message with parameters and, unless `dest` is null, the
// destination list `dest` (markup) after param.
varo::WString Message(const char* dest, const char* params = "") {
  // Data is opened here and closed in the last step, so param and the destination list end up as
  // siblings inside it. The cmd is fixed at 21, the number the head tests expect back.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>21</cmd>\r\n"
      "<data>\r\n<param>\r\n";
  text += params;
  text += "</param>\r\n";
  // Null leaves the list out altogether, which is not the same message as one with an empty list.
  // The markup brings its own line end, so a message without its list is exactly what
  // Message(nullptr) gives for the same parameters.
  if (dest != nullptr) text += dest;
  text += "</data>\r\n</boot>\r\n";
  return W(text);
}

// A list of destinations named d, in order.
std::string Dest(const std::vector<std::string>& values, const std::string& attributes = "") {
  // The attributes are pasted straight after the tag name, so a non-empty string has to begin with
  // a space: " type=\"1\"" gives <dest type="1">.
  std::string list = "<dest" + attributes + ">";
  // Values go in as markup, without escaping. A case can therefore pass a character reference such
  // as "&#51;" and see it read as 3, but a bare '<' or '&' would change the structure of the
  // message.
  for (const std::string& v : values)
    list += "<d>" + v + "</d>";
  return list + "</dest>\r\n";
}

// The document's bytes in the code page, for comparing with what the server sends. The length goes
// in as the capacity and comes back as the size written with the closing NUL counted, so the
// string ends in that NUL and must be compared with one taken the same way.
std::string Serialized(CPtcParse& doc) {
  char bytes[4096];
  uint32_t length = sizeof bytes;
  EXPECT_EQ(doc.SerializeAnsi(bytes, length), PTC_OK);
  return std::string(bytes, length);
}

// The bytes are copied rather than shifted together, so the value has the memory layout that
// inet_addr gives, whatever the machine's byte order. On a little-endian machine Address(192, 168,
// 1, 10) is 0x0A01A8C0.
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[] = {a, b, c, d};  // network byte order: first component first
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// ---- Head and destination type ----

TEST(ServerHead, DestinationTypeIsHexadecimal) {
  // The type is the low byte of the number read: "1ff" is 0x1FF and gives 0xFF, "123" gives 0x23.
  // For "123456789" a plain cut to the low byte would give 0x89, so the expected 0xFF tells
  // saturation from truncation.
  struct Case {
    const char* attributes;
    uint8_t type;
  } cases[] = {
      {" type=\" 1f \"", 0x1F},
      {" type=\"0x10\"", 0x10},
      {" type=\"1ff\"", 0xFF},
      {" type=\"AF\"", 0xAF},  // upper case
      {" type=\"123\"", 0x23},
      {"", 0},
      {" type=\"\"", 0},
      {" type=\"  \"", 0},
      {" type=\"-1\"", 0xFF},
      {" type=\"zz\"", 0},
      {" type=\"123456789\"", 0xFF},  // beyond 32 bits: saturates, as a 32-bit strtoul
      {" type=\"0x\"", 0},
      {" type=\"+a\"", 0x0A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    CSrvProtocol server;
    const varo::WString text = Message(Dest({"1", "2", "3"}, c.attributes).c_str());
    int32_t cmd = 0;
    // None of the rows expects 0x77, so a row that expects 0 proves that 0 was stored and not that
    // the output was skipped.
    uint8_t type = 0x77;
    uint32_t count = 0;
    // The 1 is not the length of the text, yet the whole message is read. What matters for this
    // argument here is that it is not zero, which the Failures test shows being refused.
    ASSERT_EQ(server.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count), PTC_OK);
    EXPECT_EQ(cmd, 21);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(count, 3u);
  }
}

TEST(ServerHead, ChildrenOfAnyNameCount) {
  CSrvProtocol server;
  // The children are counted whatever they are called: the repeated a and the empty b count like
  // the others, so a, b, ip, a make 4. A count by one name would give less.
  const varo::WString text =
      Message("<dest type=\"2\"><a>1</a><b/><ip>10.0.0.1</ip><a>x</a></dest>\r\n");
  int32_t cmd = 0;
  uint8_t type = 0;
  uint32_t count = 9;
  ASSERT_EQ(server.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count), PTC_OK);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(type, 2);
}

TEST(ServerHead, Failures) {
  // How far the call got shows in its outputs. Without a list the cmd has been stored and the
  // count set to 0, but the type is left alone; when the text does not parse or has no cmd, all
  // three outputs keep their starting values, even though the unclosed text does contain a cmd of
  // 3.
  struct Case {
    const char* name;
    varo::WString text;
    int32_t status;
    int32_t cmd;  // after the call
  } cases[] = {
      {"no destination list", Message(nullptr), PTC_ERR_MISSING, 21},
      {"not well formed", W("<boot><cmd>3</cmd><data><dest><d>1</d></dest>"), PTC_ERR_NODE, -5},
      {"no cmd", W("<boot><data><dest><d>1</d></dest></data></boot>"), PTC_ERR_NODE, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSrvProtocol server;
    int32_t cmd = -5;
    uint8_t type = 0x77;
    uint32_t count = 9;
    EXPECT_EQ(server.GetProtocolHeadInfo(c.text.c_str(), 1, cmd, type, count), c.status);
    EXPECT_EQ(cmd, c.cmd);
    EXPECT_EQ(type, 0x77);  // left as it was
    EXPECT_EQ(count, c.status == PTC_ERR_MISSING ? 0u : 9u);
  }
  CSrvProtocol server;
  const varo::WString text = Message(Dest({"1"}).c_str());
  server.ParseMessage(text.c_str());
  int32_t cmd = 0;
  uint8_t type = 0;
  uint32_t count = 0;
  EXPECT_EQ(server.GetProtocolHeadInfo(nullptr, 1, cmd, type, count), PTC_ERR_PARAM);
  // The text <a/> would replace the held message if it were parsed, so the unchanged document
  // afterwards shows that a zero size is refused before parsing, as a null text is.
  EXPECT_EQ(server.GetProtocolHeadInfo(W("<a/>").c_str(), 0, cmd, type, count), PTC_ERR_PARAM);
  EXPECT_EQ(server.GetDocText(), text);  // nothing touched
}

// ---- Address ranges ----

TEST(ServerRanges, Pairs) {
  const std::string fifteen = "192.168.100.200";  // 15 characters: the most a read takes
  // clang-format off
  struct Case {
    // The two ends may differ in the last component; a difference in the first or third gives
    // PTC_ERR_VALUE, with both outputs stored all the same. Two texts that are no address pass,
    // because both become 0xFFFFFFFF and so agree with each other.
    const char* name;
    std::vector<std::string> dest;
    // A position in the list, not the number of a pair: 2 reads the positions 2 and 3. An odd one
    // is refused. 0xFFFFFFFE is even and so gets past that check; as a signed number it is -2, and
    // it has to come out as a missing node.
    uint32_t index;
    int32_t status;
    uint32_t first, last;  // after the call (both start as 7)
  } cases[] = {
      {"same network", {"192.168.1.10", "192.168.1.200"}, 0, PTC_OK,
       Address(192, 168, 1, 10), Address(192, 168, 1, 200)},
      {"other network", {"192.168.1.10", "192.168.2.1"}, 0, PTC_ERR_VALUE,
       Address(192, 168, 1, 10), Address(192, 168, 2, 1)},
      {"differs in the first component", {"10.1.1.1", "11.1.1.1"}, 0, PTC_ERR_VALUE,
       Address(10, 1, 1, 1), Address(11, 1, 1, 1)},
      {"second pair", {"1.1.1.1", "1.1.1.2", "10.0.0.1", "10.0.0.9"}, 2, PTC_OK,
       Address(10, 0, 0, 1), Address(10, 0, 0, 9)},
      {"15 characters", {fifteen, fifteen}, 0, PTC_OK,
       Address(192, 168, 100, 200), Address(192, 168, 100, 200)},
      {"no address: what inet_addr gives", {"terminal", "192.168.1.1"}, 0, PTC_ERR_VALUE,
       0xFFFFFFFFu, Address(192, 168, 1, 1)},
      {"two texts that are no address", {"a", "1.2.3.999"}, 0, PTC_OK, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"odd index: nothing read", {"1.1.1.1", "1.1.1.2"}, 1, PTC_ERR_SEGMENT, 7, 7},
      {"16 characters", {fifteen + "0", "1.1.1.1"}, 0, PTC_ERR_BUFFER, 7, 7},
      {"last end missing", {"1.1.1.1", "1.1.1.2", "1.1.1.3"}, 2, PTC_ERR_NODE,
       Address(1, 1, 1, 3), 7},
      {"beyond the list", {"1.1.1.1", "1.1.1.2"}, 4, PTC_ERR_NODE, 7, 7},
      {"index of 2^31 or more", {"1.1.1.1", "1.1.1.2"}, 0xFFFFFFFEu, PTC_ERR_NODE, 7, 7},
      // 7 Chinese characters are 14 bytes and fit the 16-byte buffer with
      // the NUL; 8 are 16 bytes and do not.
      {"14 bytes in the code page", {"一二三四五六七", "1.1.1.1"}, 0, PTC_ERR_VALUE,
       0xFFFFFFFFu, Address(1, 1, 1, 1)},
      {"16 bytes in the code page", {"一二三四五六七八", "1.1.1.1"}, 0, PTC_ERR_VALUE, 7, 7},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSrvProtocol server;
    ASSERT_EQ(server.ParseMessage(Message(Dest(c.dest).c_str()).c_str()), PTC_OK);
    // 7 marks an output that was not written. The first end is stored as soon as it is read, so a
    // list of three read at index 2 gives the third address and leaves last at 7.
    uint32_t first = 7, last = 7;
    EXPECT_EQ(server.GetIPSeg(c.index, first, last), c.status);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

TEST(ServerRanges, WithoutListAndAfterStripping) {
  CSrvProtocol server;
  server.ParseMessage(Message(nullptr).c_str());
  uint32_t first = 7, last = 7;
  EXPECT_EQ(server.GetIPSeg(0, first, last), PTC_ERR_PATH);
  server.ParseMessage(Message(Dest({"1.1.1.1", "1.1.1.2"}).c_str()).c_str());
  ASSERT_EQ(server.GetIPSeg(0, first, last), PTC_OK);
  char bytes[1024];
  uint32_t length = sizeof bytes;
  // Forwarding removes the list from the server's own document, not from a copy. Ranges and
  // destinations must therefore be read before this call; afterwards both reads give PTC_ERR_PATH
  // until another message is parsed.
  ASSERT_EQ(server.SrvProtocolToClt(bytes, length), PTC_OK);
  EXPECT_EQ(server.GetIPSeg(0, first, last), PTC_ERR_PATH);
  varo::DWordArray values;
  EXPECT_EQ(server.GetAllDest(1, &values), PTC_ERR_PATH);
}

TEST(ServerDest, GetDestBounds) {
  CSrvProtocol server;
  server.ParseMessage(
      Message(Dest({"abc", "0123456789abcde", "0123456789abcdef"}).c_str()).c_str());
  varo::WChar buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The size is counted in units and includes the NUL: the 16 characters at index 2 need 17. With
  // 16 the call fails before it writes, so the buffer is not left with a cut text.
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(2, buffer, 16), PTC_ERR_BUFFER);
  EXPECT_EQ(buffer[0], u'#');  // untouched
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(2, buffer, 17), PTC_OK);
  EXPECT_EQ(U8(buffer), "0123456789abcdef");
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(1, buffer, 16), PTC_OK);
  EXPECT_EQ(U8(buffer), "0123456789abcde");
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(0, buffer, 4), PTC_OK);
  EXPECT_EQ(U8(buffer), "abc");
  // "abc" fits in 4 units but not in 3, and a size of 0 is an ordinary case of a buffer too small,
  // not a bad parameter as the null pointer below is.
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(0, buffer, 3), PTC_ERR_BUFFER);
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(0, buffer, 0), PTC_ERR_BUFFER);
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(3, buffer, 16), PTC_ERR_NODE);
  // A negative index names no destination (not the list's own text).
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(-1, buffer, 16), PTC_ERR_NODE);
  EXPECT_EQ(varo::detail::Own(server).dests.GetDest(0, nullptr, 16), PTC_ERR_PARAM);
}

TEST(ServerDest, AllDestinationsAsNumbers) {
  CSrvProtocol server;
  server.ParseMessage(
      Message(Dest({"1", " 42", "-1", "4294967296", "7x", "", "&#51;"}).c_str()).c_str());
  // The two old numbers must be gone afterwards: a read that is accepted empties the array before
  // it appends.
  varo::DWordArray values = {99, 98};
  ASSERT_EQ(server.GetAllDest(7, &values), PTC_OK);
  // "-1" wraps to 0xFFFFFFFF, while 4294967296 is 2^32 and saturates to the same number. "7x"
  // stops at the x and gives 7, the empty text gives 0, and the reference &#51; is the character
  // 3.
  EXPECT_EQ(values, (varo::DWordArray{1, 42, 0xFFFFFFFFu, 0xFFFFFFFFu, 7, 0, 3}));
  // More than the list holds: what was read stays appended.
  server.ParseMessage(Message(Dest({"5", "6"}).c_str()).c_str());
  EXPECT_EQ(server.GetAllDest(3, &values), PTC_ERR_NODE);
  EXPECT_EQ(values, (varo::DWordArray{5, 6}));
  server.ParseMessage(Message(Dest({"5", "1234567890123456"}).c_str()).c_str());
  // The second value has 16 characters, one more than a read takes, so the call ends there with
  // the 5 already in the array. A caller must look at the status before using the numbers.
  EXPECT_EQ(server.GetAllDest(2, &values), PTC_ERR_BUFFER);
  EXPECT_EQ(values, (varo::DWordArray{5}));
  // A count of zero is refused before the array is emptied, so the 5 of the previous call is still
  // there.
  EXPECT_EQ(server.GetAllDest(0, &values), PTC_ERR_PARAM);
  EXPECT_EQ(values, (varo::DWordArray{5}));  // untouched
  EXPECT_EQ(server.GetAllDest(1, nullptr), PTC_ERR_PARAM);
}

// Plain digits of every length up to ten, and a unit next to the digits
// ('/' and ':') at the first, a middle and the last place of values up to
// nine units: each as the general conversion reads it (digits up to the
// first other unit).
TEST(ServerDest, DigitsOfEveryLengthAndEveryStop) {
  // '/' is the unit just before '0' and ':' the one just after '9', so a digit test that is off by
  // one at either end shows here: "1234:678" must stop at 1234 and "/2345678" must give 0.
  const std::vector<std::pair<std::string, uint32_t>> cases = {{"0", 0},
                                                               {"7", 7},
                                                               {"42", 42},
                                                               {"305", 305},
                                                               {"9999", 9999},
                                                               {"12345", 12345},
                                                               {"100037", 100037},
                                                               {"7654321", 7654321},
                                                               {"99999999", 99999999u},
                                                               {"00000008", 8},
                                                               {"123456789", 123456789u},
                                                               {"4294967295", 0xFFFFFFFFu},
                                                               {"/2345678", 0},
                                                               {"1234:678", 1234},
                                                               {"1234567/", 1234567},
                                                               {":", 0},
                                                               {"12/", 12},
                                                               {"1/", 1},
                                                               {"12345678:", 12345678u},
                                                               {"/23456789", 0}};
  // The twenty values go into one message and are read by one call, so expected has to be filled
  // in the same order as the list.
  std::vector<std::string> values;
  varo::DWordArray expected;
  for (const auto& c : cases) {
    values.push_back(c.first);
    expected.push_back(c.second);
  }
  CSrvProtocol server;
  server.ParseMessage(Message(Dest(values).c_str()).c_str());
  varo::DWordArray read;
  ASSERT_EQ(server.GetAllDest(static_cast<uint32_t>(values.size()), &read), PTC_OK);
  EXPECT_EQ(read, expected);
}

// ---- Search and synchronisation parameters ----

TEST(ServerCommands, SearchParameters) {
  // The term type is checked before the time is read, so a type of 4 leaves time at 77. Types 0 to
  // 3 pass. A time of 0 is refused but has been stored by then, while -1 becomes 0xFFFFFFFF and
  // passes. Fifteen digits fit the read and sixteen do not, leading zeros included.
  struct Case {
    const char* params;
    int32_t status;
    uint32_t termType, time;  // after the call (both start as 77)
  } cases[] = {
      {"<term_type type=\"i\">3</term_type><time type=\"i\">60</time>", PTC_OK, 3, 60},
      {"<term_type type=\"i\">0</term_type><time type=\"i\">-1</time>", PTC_OK, 0, 0xFFFFFFFFu},
      {"<term_type type=\"i\">4</term_type><time type=\"i\">60</time>", PTC_ERR_VALUE, 4, 77},
      {"<term_type type=\"i\">-1</term_type><time type=\"i\">60</time>", PTC_ERR_VALUE, 0xFFFFFFFFu,
       77},
      {"<term_type type=\"i\">2</term_type><time type=\"i\">0</time>", PTC_ERR_VALUE, 2, 0},
      {"<term_type type=\"i\">2</term_type>", PTC_ERR_PATH, 2, 77},
      {"<time type=\"i\">5</time>", PTC_ERR_PATH, 77, 77},
      {"<term_type type=\"i\">000000000000001</term_type><time>123456789012345</time>", PTC_OK, 1,
       0xFFFFFFFFu},
      {"<term_type type=\"i\">0000000000000001</term_type><time>1</time>", PTC_ERR_BUFFER, 77, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    CSrvProtocol server;
    server.ParseMessage(Message(nullptr, c.params).c_str());
    uint32_t termType = 77, time = 77;
    EXPECT_EQ(server.GetSearchCmdParam(termType, time), c.status);
    EXPECT_EQ(termType, c.termType);
    EXPECT_EQ(time, c.time);
  }
}

TEST(ServerCommands, SyncParameter) {
  CSrvProtocol server;
  server.ParseMessage(Message(nullptr, "<dbid type=\"i\">-2</dbid>").c_str());
  uint32_t dbid = 0;
  EXPECT_EQ(server.GetTermSyncCmdParam(&dbid), PTC_OK);
  // -2 wraps to 2^32 - 2, which is 0xFFFFFFFE; negative numbers are not refused here.
  EXPECT_EQ(dbid, 0xFFFFFFFEu);
  EXPECT_EQ(server.GetTermSyncCmdParam(nullptr), PTC_ERR_PARAM);
  server.ParseMessage(Message(nullptr).c_str());
  // The new message has no dbid, and the 5 shows that the output is left alone when the element is
  // missing.
  dbid = 5;
  EXPECT_EQ(server.GetTermSyncCmdParam(&dbid), PTC_ERR_PATH);
  EXPECT_EQ(dbid, 5u);
}

// ---- Forwarding and replying ----

TEST(ServerForward, StripsTheFirstListOnly) {
  const std::string params = "<x type=\"s\">v</x>\r\n";
  CSrvProtocol server, expected;
  server.ParseMessage(
      Message(Dest({"1.1.1.1", "1.1.1.9"}, " type=\"1\"").c_str(), params.c_str()).c_str());
  // The same message built without a list. Equality with it shows that the line end after the list
  // goes out together with the list and that the rest is kept byte for byte.
  expected.ParseMessage(Message(nullptr, params.c_str()).c_str());
  char bytes[1024];
  uint32_t length = sizeof bytes;
  ASSERT_EQ(server.SrvProtocolToClt(bytes, length), PTC_OK);
  const std::string once(bytes, length);
  EXPECT_EQ(once, Serialized(expected));
  // The call before replaced length with the size written, so the capacity has to be set again.
  // This second call finds no list any more, and still succeeds with the same bytes.
  length = sizeof bytes;
  ASSERT_EQ(server.SrvProtocolToClt(bytes, length), PTC_OK);
  EXPECT_EQ(std::string(bytes, length), once);
  // Without a list the message goes out unchanged.
  CSrvProtocol plain;
  plain.ParseMessage(Message(nullptr, params.c_str()).c_str());
  length = sizeof bytes;
  ASSERT_EQ(plain.SrvProtocolToClt(bytes, length), PTC_OK);
  EXPECT_EQ(std::string(bytes, length), once);
  // Too small: the size needed, and the list is gone all the same.
  server.ParseMessage(Message(Dest({"1"}).c_str()).c_str());
  length = 8;
  EXPECT_EQ(server.SrvProtocolToClt(bytes, length), PTC_ERR_BUFFER);
  uint32_t needed = 0;
  // On PTC_ERR_BUFFER the needed size is in the first four bytes of the buffer and length keeps
  // the capacity passed in. The buffer must therefore have room for four bytes even when it is too
  // small for the message.
  std::memcpy(&needed, bytes, 4);
  // This message has no parameters while plain has them, so the needed size is that of plain less
  // the 19 bytes of params. The closing NUL is counted on both sides.
  EXPECT_EQ(needed, Serialized(plain).size() - params.size());
  EXPECT_EQ(length, 8u);
  uint8_t type = 0;
  // GetDestInfo returns the count of destinations or a status through one unsigned result, so the
  // status is cast before it is compared.
  EXPECT_EQ(varo::detail::Own(server).dests.GetDestInfo(type), static_cast<uint32_t>(PTC_ERR_PATH));
}

TEST(ServerForward, BadArgumentsTouchNothing) {
  CSrvProtocol server;
  const varo::WString text = Message(Dest({"1"}).c_str());
  server.ParseMessage(text.c_str());
  char bytes[512];
  uint32_t length = sizeof bytes;
  uint32_t zero = 0;
  EXPECT_EQ(server.SrvProtocolToClt(nullptr, length), PTC_ERR_PARAM);
  EXPECT_EQ(server.SrvProtocolToClt(bytes, zero), PTC_ERR_PARAM);
  // Both forms of the reply are tried, with and without the two summary numbers, since each has to
  // refuse a null buffer and a zero capacity by itself.
  EXPECT_EQ(server.SetReplyUserParam(nullptr, length, 1, 0, 1, 1), PTC_ERR_PARAM);
  EXPECT_EQ(server.SetReplyUserParam(bytes, zero, 1, 0, 1, 1), PTC_ERR_PARAM);
  EXPECT_EQ(server.SetReplyUserParam(nullptr, length, 1, 0), PTC_ERR_PARAM);
  EXPECT_EQ(server.SetReplyUserParam(bytes, zero, 1, 0), PTC_ERR_PARAM);
  // The list is still in the document, so the refused forward did not strip it, and the refused
  // replies did not replace the message.
  EXPECT_EQ(server.GetDocText(), text);
}

TEST(ServerReply, SummaryIsTheOnlyChildOfData) {
  CSrvProtocol server;
  server.ParseMessage(Message(Dest({"1"}).c_str()).c_str());
  char bytes[1024];
  uint32_t length = sizeof bytes;
  // The unsigned arguments are written as signed decimals: 0x80000000 appears as -2147483648 and
  // 0xFFFFFFFF as -1.
  ASSERT_EQ(server.SetReplyUserParam(bytes, length, 21, 0x80000000u, 0xFFFFFFFFu, 3), PTC_OK);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>21</cmd>\r\n"
      "<result>-2147483648</result>\r\n<data>\r\n<summary>\r\n<total>-1</total>\r\n"
      "<succ>3</succ>\r\n</summary>\r\n</data>\r\n</boot>\r\n";
  EXPECT_EQ(std::string(bytes), expected);
  // The returned length counts the closing NUL, one more than the text, which is why the round
  // trip below converts length - 1 bytes.
  EXPECT_EQ(length, expected.size() + 1);
  // Without the summary: the generic reply, byte for byte.
  CCltProtocol terminal;
  char generic[512];
  uint32_t genericLength = sizeof generic;
  ASSERT_EQ(terminal.SetReplyParam(generic, genericLength, 300, 5), PTC_OK);
  length = sizeof bytes;
  ASSERT_EQ(server.SetReplyUserParam(bytes, length, 300, 5), PTC_OK);
  EXPECT_EQ(std::string(bytes, length), std::string(generic, genericLength));
  // The summary goes after what data holds; a document without data gets none.
  CSrvProtocol doc;
  doc.StartMessage(3);
  // The parameter gives data a first child, param, so that the summary becomes the second one and
  // the count below is 2.
  doc.SetParamInt(W("n").c_str(), 1);
  ASSERT_EQ(varo::detail::Own(doc).dests.SetSummary(2, 1), PTC_OK);
  EXPECT_EQ(doc.CountChildren(W("data").c_str()), 2u);
  EXPECT_EQ(doc.FindPath(W("data\\summary\\succ").c_str(), 0), PTC_OK);
  // With no data element there is no place for the summary: the call gives PTC_ERR_PATH and must
  // not create one, which the unchanged text shows.
  doc.SetDocText(W("<boot><cmd>1</cmd></boot>").c_str());
  EXPECT_EQ(varo::detail::Own(doc).dests.SetSummary(2, 1), PTC_ERR_PATH);
  EXPECT_EQ(U8(doc.GetDocText()), "<boot><cmd>1</cmd></boot>");
}

// ---- The whole exchange, through the ANSI bytes ----

TEST(ServerRoundTrip, ConsoleServerTerminalAndBack) {
  // The console builds a message and adds the destination list with the
  // engine's editing operations.
  CCltProtocol console;
  console.StartMessage(66);
  console.SetParamString(W("prm_demo\\name").c_str(), W("终端 <1>").c_str());
  // AddElement works from the current position. Standing on data puts dest beside param, where the
  // server looks for it, and not inside param.
  ASSERT_EQ(console.FindPath(W("data").c_str(), 0), PTC_OK);
  ASSERT_TRUE(console.AddElement(W("dest").c_str(), nullptr, ADD_AS_CHILD));
  // Stepping into the new element makes dest the current one. Without this the type would be set
  // on data and the addresses would be added beside dest.
  ASSERT_TRUE(console.IntoElement());
  console.SetElementAttribute(console.GetCurrentPos(), W("type").c_str(), W("1").c_str());
  for (const char* ip : {"172.16.5.1", "172.16.5.99", "10.1.2.3", "10.1.2.3"})
    ASSERT_TRUE(console.AddElement(W("ip").c_str(), W(ip).c_str(), ADD_AS_CHILD));
  char bytes[2048];
  uint32_t length = sizeof bytes;
  ASSERT_EQ(console.GetProtocolBuf(bytes, length), PTC_OK);

  CSrvProtocol server;
  const varo::WString received = varo::AnsiToWide(bytes, length - 1);
  int32_t cmd = 0;
  uint8_t type = 0;
  uint32_t count = 0;
  ASSERT_EQ(server.GetProtocolHeadInfo(received.c_str(), length, cmd, type, count), PTC_OK);
  EXPECT_EQ(cmd, 66);
  EXPECT_EQ(type, 1);
  ASSERT_EQ(count, 4u);
  std::vector<uint32_t> ends;
  // Steps by two because GetIPSeg takes the position of a range's first end, and an odd position
  // is refused.
  for (uint32_t i = 0; i < count; i += 2) {
    uint32_t first = 0, last = 0;
    ASSERT_EQ(server.GetIPSeg(i, first, last), PTC_OK);
    ends.push_back(first);
    ends.push_back(last);
  }
  EXPECT_EQ(ends, (std::vector<uint32_t>{Address(172, 16, 5, 1), Address(172, 16, 5, 99),
                                         Address(10, 1, 2, 3), Address(10, 1, 2, 3)}));
  // The ranges have been read by now, as they must be: the next call takes the list out of the
  // server's document.
  length = sizeof bytes;
  ASSERT_EQ(server.SrvProtocolToClt(bytes, length), PTC_OK);

  CCltProtocol terminal;
  const varo::WString forwarded = varo::AnsiToWide(bytes, length - 1);
  ASSERT_EQ(terminal.ParseInit(forwarded.c_str(), 1), PTC_OK);
  varo::WChar name[64];
  uint8_t paramType = 0;
  ASSERT_EQ(terminal.GetParam(W("prm_demo\\name").c_str(), paramType, name, 64), PTC_OK);
  // The Chinese text and the escaped '<' and '>' have gone through the code page twice, from
  // console to server and from server to terminal, and come back as they were set.
  EXPECT_EQ(U8(name), "终端 <1>");
  EXPECT_EQ(terminal.FindPath(W("data\\dest").c_str(), 0), PTC_ERR_PATH);

  length = sizeof bytes;
  ASSERT_EQ(server.SetReplyUserParam(bytes, length, cmd, 0, 2, 1), PTC_OK);
  const varo::WString reply = varo::AnsiToWide(bytes, length - 1);
  int32_t result = -1;
  // The console reads the reply into the same object that built the request, so the count below is
  // of the reply's summary: its total and succ.
  ASSERT_EQ(console.GetResponseResult(reply.c_str(), length, result), PTC_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(console.CountChildren(W("data\\summary").c_str()), 2u);
}

}  // namespace
