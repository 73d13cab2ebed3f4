// The builders of the messages the library reads: each written message,
// through its ANSI bytes, reads back value for value; each refusal leaves
// the document as it was and names the value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "protocol/document.h"
#include "support/table_roundtrip.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;
using testwide::W;
using varo::DiagnosticCause;

namespace {

// The bytes of the working document, by the growing GetProtocolBuf.
std::string Bytes(CCltProtocol& console) {
  // A failure here is only an EXPECT, because gtest's ASSERT macros cannot be used in a function
  // that returns a value. The string comes back without the NUL that the fixed-buffer overload
  // counts in its length, so its size can go straight to a parse call.
  std::string bytes;
  EXPECT_EQ(console.GetProtocolBuf(bytes), PTC_OK);
  return bytes;
}

// Expects the last call of `object` to have failed on `path` for `cause`.
void ExpectRefused(const CVAROProtocol& object, const std::string& path, DiagnosticCause cause) {
  // The diagnostic belongs to the object's latest call, so this must run right after the refused
  // call. Only the first entry is compared.
  const varo::Diagnostic& d = object.LastDiagnostic();
  EXPECT_EQ(d.status, PTC_ERR_PARAM);
  // Guards the entries[0] below; the ASSERT leaves this helper only, and the calling test goes on.
  ASSERT_FALSE(d.entries.empty());
  EXPECT_EQ(U8(d.entries[0].path), path) << varo::FormatDiagnostic(d);
  EXPECT_EQ(d.entries[0].cause, cause) << varo::FormatDiagnostic(d);
}

// Fills every row of `table` with values every read takes back whole.
void FillPlain(void* record, varo::detail::FieldTable table) {
  // Flag fields are set to 1 after the general fill, so that the later byte comparisons do not
  // depend on how a read normalises other nonzero flags.
  roundtrip::Fill(record, table, roundtrip::Texts::Typical, 5);
  for (const varo::detail::Field& f : table)
    if (f.store == varo::detail::Store::Flag) varo::detail::SetFieldNumber(record, f, 1);
}

// The entry must be in the catalogue and the block must exist in it, since both are used without a
// check. Block 0 is enough for messages with a single table.
const varo::detail::FieldTable& TableOf(const char* entry, size_t block = 0) {
  return *varo::detail::FindMessage(entry)->blocks[block].table;
}

TEST(Builders, HeartBeatReadsBack) {
  CCltProtocol agent;
  char buffer[512];
  uint32_t length = sizeof buffer;
  // The maker's name holds markup characters, so it reads back whole only if the builder escapes
  // it and the reader undoes that.
  ASSERT_EQ(agent.SetHeartBeatParam(buffer, length, W("联想<&>").c_str(), W("T9").c_str(),
                                    W("SN-0001").c_str(), W("00-1A-2B-3C-4D-5E").c_str()),
            PTC_OK);
  CCltProtocol console;
  varo::WString manu, type, sn, mac;
  // The written length counts the closing NUL, which the reader must not get as part of the text.
  ASSERT_EQ(console.GetHeartBeatInfo(buffer, length - 1, manu, type, sn, mac), PTC_OK);
  EXPECT_EQ(U8(manu), "联想<&>");
  EXPECT_EQ(U8(type), "T9");
  EXPECT_EQ(U8(sn), "SN-0001");
  EXPECT_EQ(U8(mac), "00-1A-2B-3C-4D-5E");
  // From ANSI values: the same bytes.
  char again[512];
  uint32_t againLength = sizeof again;
  // The narrow overload takes ANSI bytes while the literals here are UTF-8, so the name is
  // converted from the wide text just read.
  const std::string ansiManu = varo::WideToAnsi(manu.data(), manu.size());
  ASSERT_EQ(agent.SetHeartBeatParam(again, againLength, ansiManu.c_str(), "T9", "SN-0001",
                                    "00-1A-2B-3C-4D-5E"),
            PTC_OK);
  // Compares the lengths as well as the bytes, the NUL included.
  EXPECT_EQ(std::string(again, againLength), std::string(buffer, length));
}

TEST(Builders, HeartBeatRefusesWhatItsReadCannotTake) {
  struct Case {
    const char* manu;
    const char* sn;
    const char* path;
    DiagnosticCause cause;
  } cases[] = {
      {"1234567890", "s", "manu", DiagnosticCause::TooLong},  // the read takes 9 units
      {"m", "12345678901234567890", "sn", DiagnosticCause::TooLong},
      {"m", "", "sn", DiagnosticCause::Empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CCltProtocol agent;
    // Puts a recognisable message in the document first; with an empty one, the check that a
    // refusal changes nothing would prove little.
    agent.StartMessage(77);
    const varo::WString before = agent.GetDocText();
    char buffer[512];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(agent.SetHeartBeatParam(buffer, length, W(c.manu).c_str(), W("t").c_str(),
                                      W(c.sn).c_str(), W("").c_str()),
              PTC_ERR_PARAM);
    ExpectRefused(agent, c.path, c.cause);
    EXPECT_EQ(agent.GetDocText(), before);  // untouched
  }
  CCltProtocol agent;
  char buffer[8];
  uint32_t length = sizeof buffer;
  // A bare nullptr would fit both the wide and the narrow overload, so the cast on the first
  // argument picks the wide one.
  EXPECT_EQ(agent.SetHeartBeatParam(buffer, length, static_cast<const varo::WChar*>(nullptr),
                                    nullptr, nullptr, nullptr),
            PTC_ERR_PARAM);
}

// The commands and requests of one record each, read by their readers from
// the bytes.
TEST(Builders, CommandsReadBack) {
  CCltProtocol console, terminal;
  // The largest 32-bit value shows that the pid is written and read as unsigned; a signed path
  // would turn it into -1 or clip it.
  ASSERT_EQ(console.SetKillProcessParam(61, 0xFFFFFFFFu), PTC_OK);
  std::string bytes = Bytes(console);
  ASSERT_EQ(terminal.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), PTC_OK);
  int32_t cmd = 0;
  terminal.GetCmd(cmd);
  EXPECT_EQ(cmd, 61);
  uint32_t pid = 0;
  ASSERT_EQ(terminal.GetKillProcessParam(pid), PTC_OK);
  EXPECT_EQ(pid, 0xFFFFFFFFu);

  RmtSendMsgParam message{};
  // The length is a value of its own, not derived from the text: the content has 9 units, yet 12
  // must come back. The copy below brings no NUL; the zeroed record supplies it.
  message.length = 12;
  std::memcpy(message.content, W("<停机> & 重启").c_str(), 9 * sizeof(varo::WChar));
  ASSERT_EQ(console.SetRmtSendMsgParam(62, &message), PTC_OK);
  bytes = Bytes(console);
  ASSERT_EQ(terminal.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), PTC_OK);
  RmtSendMsgParam read{};
  ASSERT_EQ(terminal.GetRmtSendMsgParam(&read), PTC_OK);
  EXPECT_EQ(read.length, 12u);
  EXPECT_EQ(U8(read.content), "<停机> & 重启");
  // Fills the array to its last unit, so no NUL ends the text and the builder has to stop at the
  // array's bound.
  std::fill(std::begin(message.content), std::end(message.content), varo::WChar{'x'});
  EXPECT_EQ(console.SetRmtSendMsgParam(62, &message), PTC_ERR_PARAM);  // 1,000 units, no NUL
  ExpectRefused(console, "content", DiagnosticCause::TooLong);

  ASSERT_EQ(console.SetModifyTermNameParam(63, W("终端-07").c_str()), PTC_OK);
  bytes = Bytes(console);
  ASSERT_EQ(terminal.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), PTC_OK);
  varo::WChar name[32];
  ASSERT_EQ(terminal.GetModifyTermNameParam(name, 32), PTC_OK);
  EXPECT_EQ(U8(name), "终端-07");
  EXPECT_EQ(console.SetModifyTermNameParam(63, W("").c_str()), PTC_ERR_PARAM);

  CSrvProtocol server;
  ASSERT_EQ(console.SetSearchCmdParam(64, 3, 0x80000000u), PTC_OK);
  // Each call of Bytes serializes the same unchanged document, and both temporary strings live
  // until the conversion has returned.
  varo::WString text = varo::AnsiToWide(Bytes(console).data(), Bytes(console).size());
  int32_t code = 0;
  uint8_t type = 0;
  uint32_t count = 0;
  // The head read reports PTC_ERR_MISSING for this message but still leaves it loaded, which is
  // what lets GetSearchCmdParam read it next. A caller that took this status as fatal would never
  // get to the search values.
  EXPECT_EQ(server.GetProtocolHeadInfo(text.c_str(), 1, code, type, count), PTC_ERR_MISSING);
  uint32_t termType = 0, time = 0;
  ASSERT_EQ(server.GetSearchCmdParam(termType, time), PTC_OK);
  EXPECT_EQ(termType, 3u);
  EXPECT_EQ(time, 0x80000000u);
  EXPECT_EQ(console.SetSearchCmdParam(64, 4, 1), PTC_ERR_PARAM);  // the server refuses type 4
  EXPECT_EQ(console.SetSearchCmdParam(64, 0, 0), PTC_ERR_PARAM);  // and a time of 0
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so a signed conversion on either
  // side would show.
  ASSERT_EQ(console.SetTermSyncCmdParam(65, 4000000000u), PTC_OK);
  text = varo::AnsiToWide(Bytes(console).data(), Bytes(console).size());
  // Called to load the text for the next read; its status is not checked here.
  server.GetProtocolHeadInfo(text.c_str(), 1, code, type, count);
  uint32_t dbid = 0;
  ASSERT_EQ(server.GetTermSyncCmdParam(&dbid), PTC_OK);
  EXPECT_EQ(dbid, 4000000000u);
}

TEST(Builders, InventoryAnswersReadBack) {
  CCltProtocol agent, console;
  char buffer[65536];
  // The length is capacity on the way in and written bytes on the way out, so it is set again
  // before each builder call. Without that, the next message would be limited to the size of the
  // previous one.
  uint32_t length = sizeof buffer;
  TermBaseInfo base{};
  FillPlain(&base, TableOf("base_info"));
  ASSERT_EQ(agent.SetTermBaseInfoResponseParam(buffer, length, &base), PTC_OK);
  varo::WString text = varo::AnsiToWide(buffer, length - 1);
  TermBaseInfo baseRead{};
  ASSERT_EQ(console.GetTermBaseInfoResponseParam(text.c_str(), 1, &baseRead), PTC_OK);
  // Both records start zeroed, which lets one memcmp cover the whole record, including the units
  // behind each text's end.
  EXPECT_EQ(std::memcmp(&base, &baseRead, sizeof base), 0);

  tagTermSWInfo software[3] = {};
  for (tagTermSWInfo& s : software)
    FillPlain(&s, TableOf("software_info"));
  software[2].sw_size = 0xFFFFFFFFu;
  length = sizeof buffer;
  ASSERT_EQ(agent.SetTermSWInfoResponseParam(buffer, length, software, 3), PTC_OK);
  text = varo::AnsiToWide(buffer, length - 1);
  tagTermSWInfo softwareRead[4] = {};
  // Goes in as the number of slots and comes out as the number of entries read: 4 offered, 3
  // filled.
  uint32_t count = 4;
  ASSERT_EQ(console.GetTermSWInfoResponseParam(text.c_str(), 1, softwareRead, count), PTC_OK);
  // Must hold before the comparison below, which reads three entries.
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::memcmp(software, softwareRead, sizeof software), 0);
  software[1].sw_name[0] = 0;  // required: the read would drop the entry
  length = sizeof buffer;
  EXPECT_EQ(agent.SetTermSWInfoResponseParam(buffer, length, software, 3), PTC_ERR_PARAM);
  // Entries of this list are numbered from 0 on the wire, so software[1] is reported as item1. The
  // user and MAC lists of the requests start at item1 instead.
  ExpectRefused(agent, "item1\\sw_name", DiagnosticCause::Empty);

  TermCpuInfo cpus[2] = {};
  TermNetworkCardInfo cards[1] = {};
  for (TermCpuInfo& c : cpus)
    FillPlain(&c, TableOf("hardware_info", 0));
  // The hardware message has one block for each kind of part: the first describes CPUs and the
  // last network cards, so the card table is found through blockCount.
  const varo::detail::Message* hw = varo::detail::FindMessage("hardware_info");
  FillPlain(cards, *hw->blocks[hw->blockCount - 1].table);
  // Replaces the generated text with a MAC of the usual 17 units, six pairs and five dashes.
  std::memcpy(cards[0].net_card_mac, W("00-1A-2B-3C-4D-5E").c_str(), 17 * sizeof(varo::WChar));
  // Holds pointers to the arrays above with their counts, so the arrays must outlive the builder
  // call. Kinds that are not set here stay out of the message.
  TermHWInfo hardware;
  hardware.cpus = cpus;
  hardware.cpuCount = 2;
  hardware.networkCards = cards;
  hardware.networkCardCount = 1;
  length = sizeof buffer;
  ASSERT_EQ(agent.SetTermHWInfoResponseParam(buffer, length, &hardware), PTC_OK);
  text = varo::AnsiToWide(buffer, length - 1);
  // Parses the answer once; the calls below then each read one kind of part from the loaded
  // document, so this has to come first.
  ASSERT_EQ(console.TermHWInfoResponseInit(text.c_str(), 1), PTC_OK);
  TermCpuInfo cpusRead[2] = {};
  count = 2;
  ASSERT_EQ(console.GetTermCpuResponseParam(cpusRead, count), PTC_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::memcmp(cpus, cpusRead, sizeof cpus), 0);
  TermNetworkCardInfo cardsRead[1] = {};
  count = 1;
  ASSERT_EQ(console.GetTermNetworkCrdResponseParam(cardsRead, count), PTC_OK);
  EXPECT_EQ(std::memcmp(cards, cardsRead, sizeof cards), 0);
  TermMemoryInfo memories[1];
  count = 1;
  // A kind that was left out is reported as a missing node, not as success with a count of 0.
  EXPECT_EQ(console.GetTermMemoryResponseParam(memories, count), PTC_ERR_NODE);  // left out
}

TEST(Builders, PolicyListUsersAndMacsReadBack) {
  CCltProtocol console, terminal;
  // The template request comes first, and the user list is then added to the same document under
  // the same section name.
  ASSERT_EQ(console.SetTemplateRequestParam(W("prm_ie").c_str(), 6), PTC_OK);
  // 255 units is the longest user name accepted; the 256 units tried at the end of this test are
  // refused.
  const varo::WStringArray users = {W("张三"), W("a&b"), varo::WString(255, 'u')};
  ASSERT_EQ(console.SetRequestUsersParam(W("prm_ie"), &users), PTC_OK);
  EXPECT_TRUE(console.LastDiagnostic().empty());
  std::string bytes = Bytes(console);
  ASSERT_EQ(terminal.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), PTC_OK);
  varo::WStringArray read;
  ASSERT_EQ(terminal.GetRequestUsers(W("prm_ie"), &read), PTC_OK);
  EXPECT_EQ(read, users);
  const varo::WStringArray macs = {W("00-1A-2B-3C-4D-5E"), W("00-1A-2B-3C-4D-5F")};
  ASSERT_EQ(console.SetTemplateRequestParam(W("prm_net").c_str(), 7), PTC_OK);
  ASSERT_EQ(console.SetRequestMacsParam(W("prm_net"), &macs), PTC_OK);
  bytes = Bytes(console);
  ASSERT_EQ(terminal.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), PTC_OK);
  // The array still holds the three users from the read before. Equality with the two MACs shows
  // that the reader replaces the contents and does not append.
  ASSERT_EQ(terminal.GetRequestMacs(W("prm_net"), &read), PTC_OK);
  EXPECT_EQ(read, macs);
  // One digit short: 16 units where a MAC has 17.
  const varo::WStringArray shortMac = {W("00-1A-2B-3C-4D-5")};
  EXPECT_EQ(console.SetRequestMacsParam(W("prm_net"), &shortMac), PTC_ERR_PARAM);
  ExpectRefused(console, "prm_net\\item1\\mac", DiagnosticCause::WrongLength);
  // After C++ unescaping these are a lone backslash, a trailing one, a leading one and a doubled
  // one. Each would make an empty part in the path, so the builder refuses the section name.
  for (const char* section : {"\\", "prm_ie\\", "\\prm_ie", "a\\\\b"})
    EXPECT_EQ(console.SetRequestUsersParam(W(section), &users), PTC_ERR_PARAM) << section;
  const varo::WStringArray longUser = {varo::WString(256, 'u')};
  EXPECT_EQ(console.SetRequestUsersParam(W("prm_ie"), &longUser), PTC_ERR_PARAM);
  ExpectRefused(console, "prm_ie\\item1\\user", DiagnosticCause::TooLong);
}

TEST(Builders, DestinationListsReadByTheServer) {
  IEParamInfo policy{};
  policy.user[0] = 'u';
  // The values cover a small id, one above the 16-bit limit of 65535 and the largest 32-bit one.
  const varo::DWordArray terminals = {7, 100037, 0xFFFFFFFFu};
  for (bool listFirst : {true, false}) {
    SCOPED_TRACE(listFirst ? "list, then parameters" : "parameters, then list");
    CCltProtocol console;
    console.StartMessage(7);
    if (listFirst) {
      ASSERT_EQ(console.SetDestParam(0xAF, &terminals), PTC_OK);
    }
    // Writing item 1 starts a new message, which would drop a destination list already set. With
    // the list first, the policy therefore goes in as item 2, which adds to the message at hand;
    // with the policy first, item 1 may start it afresh.
    ASSERT_EQ(console.SetIEItemParam(7, listFirst ? 2 : 1, &policy), PTC_OK);
    if (!listFirst) {
      ASSERT_EQ(console.SetDestParam(0xAF, &terminals), PTC_OK);
    }
    const std::string bytes = Bytes(console);
    const varo::WString text = varo::AnsiToWide(bytes.data(), bytes.size());
    CSrvProtocol server;
    int32_t cmd = 0;
    uint8_t type = 0;
    uint32_t count = 0;
    ASSERT_EQ(server.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count), PTC_OK);
    // 0xAF is 175, above the signed 8-bit range, so the type must travel as an unsigned byte.
    EXPECT_EQ(type, 0xAF);
    EXPECT_EQ(count, 3u);
    varo::DWordArray read;
    ASSERT_EQ(server.GetAllDest(count, &read), PTC_OK);
    EXPECT_EQ(read, terminals);
    // The policy is still there for the terminal.
    CCltProtocol terminal;
    ASSERT_EQ(terminal.ParseInit(text.c_str(), 1), PTC_OK);
    IEParamInfo got{};
    EXPECT_EQ(terminal.GetIEParam(listFirst ? 2 : 1, &got), PTC_OK);
  }
  // Address ranges, in network byte order as GetIPSeg gives them.
  auto address = [](unsigned a, unsigned b, unsigned c, unsigned d) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                    static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
  };
  // A flat list of pairs, the first address of a range followed by its last: four values make two
  // ranges.
  const varo::DWordArray ranges = {address(192, 168, 1, 10), address(192, 168, 1, 200),
                                   address(10, 0, 0, 1), address(10, 0, 0, 255)};
  CCltProtocol console;
  console.StartMessage(7);
  ASSERT_EQ(console.SetDestRangeParam(2, &ranges), PTC_OK);
  const std::string bytes = Bytes(console);
  const varo::WString text = varo::AnsiToWide(bytes.data(), bytes.size());
  CSrvProtocol server;
  int32_t cmd = 0;
  uint8_t type = 0;
  uint32_t count = 0;
  ASSERT_EQ(server.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count), PTC_OK);
  // Steps by two because GetIPSeg takes the index of a range's first address, not the number of
  // the range: 0 and 2 here.
  for (uint32_t i = 0; i < count; i += 2) {
    uint32_t first = 0, last = 0;
    ASSERT_EQ(server.GetIPSeg(i, first, last), PTC_OK);
    EXPECT_EQ(first, ranges[i]);
    EXPECT_EQ(last, ranges[i + 1]);
  }
  // The two ends differ in the third octet, 1 against 2. The accepted ranges above differ in the
  // last octet only.
  const varo::DWordArray across = {address(192, 168, 1, 10), address(192, 168, 2, 1)};
  EXPECT_EQ(console.SetDestRangeParam(2, &across), PTC_ERR_PARAM);
  ExpectRefused(console, "dest", DiagnosticCause::DifferentNetwork);
  // A single address has no partner to end its range.
  const varo::DWordArray odd = {address(10, 0, 0, 1)};
  EXPECT_EQ(console.SetDestRangeParam(2, &odd), PTC_ERR_PARAM);
  CCltProtocol empty;
  EXPECT_EQ(empty.SetDestParam(1, &terminals), PTC_ERR_PATH);  // no message to route
}

TEST(Builders, CallsForCxxCallers) {
  IEParamInfo policy{};
  std::memcpy(policy.user, W("张三").c_str(), 2 * sizeof(varo::WChar));
  CCltProtocol console;
  ASSERT_EQ(console.SetIEItemParam(7, 1, &policy), PTC_OK);
  char buffer[8192];
  uint32_t length = sizeof buffer;
  ASSERT_EQ(console.GetProtocolBuf(buffer, length), PTC_OK);
  EXPECT_EQ(Bytes(console), std::string(buffer, length - 1));

  // UTF-8 in: the diagnostic places a value in the bytes too.
  const std::string utf8 =
      "<boot><cmd>7</cmd><data><param><prm_ie><item1><user>张三</user><ActxHint>7x</ActxHint>"
      "</item1></prm_ie></param></data></boot>";
  CCltProtocol terminal;
  ASSERT_EQ(terminal.ParseInitUtf8(utf8.data(), static_cast<uint32_t>(utf8.size())), PTC_OK);
  IEParamInfo read{};
  ASSERT_EQ(terminal.GetIEParam(1, &read), PTC_OK);
  EXPECT_EQ(U8(read.user), "张三");
  // The diagnostic of GetIEParam lies in the text ParseInitUtf8 made.
  const varo::Diagnostic& d = terminal.LastDiagnostic();
  const varo::DiagnosticEntry* hint = nullptr;
  for (const varo::DiagnosticEntry& e : d.entries)
    if (U8(e.path) == "prm_ie\\item1\\ActxHint") hint = &e;
  ASSERT_NE(hint, nullptr) << varo::FormatDiagnostic(d);
  EXPECT_EQ(hint->cause, DiagnosticCause::TrailingText);
  const std::string cut = utf8.substr(0, utf8.size() - 30);
  EXPECT_EQ(terminal.ParseInitUtf8(cut.data(), static_cast<uint32_t>(cut.size())), PTC_ERR_NODE);
  const varo::DiagnosticEntry& first = terminal.LastDiagnostic().entries.at(0);
  EXPECT_EQ(first.cause, DiagnosticCause::Truncated);
  EXPECT_EQ(first.byteOffset, static_cast<int64_t>(cut.size()));  // 张三 is 6 bytes, 2 units
  EXPECT_EQ(first.offset, cut.size() - 4);
  EXPECT_EQ(terminal.ParseInitAnsi(nullptr, 1), PTC_ERR_PARAM);
  EXPECT_STREQ(terminal.LastDiagnostic().operation, "ParseInitAnsi");  // refusals say so too
  EXPECT_EQ(terminal.LastDiagnostic().status, PTC_ERR_PARAM);
  // Bytes that do not come back from their text (a byte replaced): byte
  // offsets up to the replaced byte, none after it.
  const std::string invalid = "<b\xFF>";
  EXPECT_EQ(terminal.ParseInitUtf8(invalid.data(), static_cast<uint32_t>(invalid.size())),
            PTC_ERR_NODE);
  for (const varo::DiagnosticEntry& e : terminal.LastDiagnostic().entries)
    if (e.offset != varo::DiagnosticEntry::kNowhere) {
      EXPECT_EQ(e.byteOffset, e.offset < 2 ? static_cast<int64_t>(e.offset) : -1)
          << varo::FormatDiagnosticEntry(e);
    }

  // The item numbers of a section, other children skipped.
  CCltProtocol doc;
  doc.StartMessage(7);
  for (const char* name : {"item0", "item2", "foo", "item03", "item10", "item"})
    doc.SetParamString(W(std::string("prm_x\\") + name).c_str(), W("v").c_str());
  varo::DWordArray numbers;
  ASSERT_EQ(doc.GetParamItemNumbers(W("prm_x").c_str(), &numbers), PTC_OK);
  EXPECT_EQ(numbers, (varo::DWordArray{0, 2, 10}));
  EXPECT_EQ(doc.GetParamItemNumbers(W("absent").c_str(), &numbers), PTC_OK);
  EXPECT_TRUE(numbers.empty());
}

// What the wire form changes: a value the escaping and the read's
// unescaping would not give back. The library's forecast of it
// (FirstUnitNotCarried) against a real write and read, over every text of
// up to five units of an alphabet of entity pieces.
TEST(Builders, TheForecastOfWhatTravelsIsTheRealRoundTrip) {
  const std::string alphabet = "&ltamp;<";
  std::vector<std::string> texts = {""};
  for (size_t length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& t : texts)
      if (t.size() == length - 1)
        for (char c : alphabet)
          longer.push_back(t + c);
    texts.insert(texts.end(), longer.begin(), longer.end());
  }
  for (const char* more : {"a&amp;lt;b", "&amp;apos;", "&amp;quot;", "&apos;", "&quot;", "&gt;",
                           "'\"><", "&#60;", "&x;"})
    texts.push_back(more);
  size_t changed = 0;
  for (const std::string& t : texts) {
    const varo::WString value = W(t);
    CCltProtocol doc;
    doc.StartMessage(7);
    ASSERT_EQ(doc.SetParamString(W("v").c_str(), value.c_str()), PTC_OK);
    varo::WChar read[64];
    uint8_t type = 0;
    ASSERT_EQ(doc.GetParam(W("v").c_str(), type, read, 64), PTC_OK);
    const bool comesBack = varo::WString(read) == value;
    const size_t at = varo::detail::ParamTree::FirstUnitNotCarried(value.data(), value.size());
    ASSERT_EQ(at == varo::detail::ParamTree::kCarried, comesBack) << t;
    if (!comesBack) {
      ++changed;
      EXPECT_LT(at, value.size()) << t;
      EXPECT_EQ(value.compare(0, at, read, at), 0) << t;  // the same up to the offset
    }
  }
  EXPECT_GT(changed, 20u);
}

// Every builder gives back exactly what it was given, or refuses it with
// PTC_ERR_PARAM, the document untouched, naming the value.
TEST(Builders, MirrorsGiveBackTheirValuesOrRefuseThem) {
  struct Value {
    const char* name;
    varo::WString text;
    bool carried;
  };
  varo::WString nul = W("ab");
  nul.insert(nul.begin() + 1, varo::WChar{0});
  const Value values[] = {
      {"markup", W("<'&\">"), true},
      {"Chinese", W("张伟"), true},
      {"entity text &amp;", W("AT&amp;T"), false},
      {"entity text &lt;", W("a&lt;b"), false},
      {"entity text &quot;", W("&quot;"), false},
      {"beyond the BMP", W("a\xF0\x9F\x98\x80"), false},
      {"a lone surrogate", varo::WString(1, static_cast<varo::WChar>(0xD800)), false},
      {"a character CP936 lacks", W("\xE0\xB8\x81"), false},
      {"a NUL inside", nul, false},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.name);
    const bool counted = v.text.find(varo::WChar{0}) != varo::WString::npos;  // only lists see it
    // The rename command.
    if (!counted) {
      CCltProtocol console;
      console.StartMessage(3);
      const varo::WString before = console.GetDocText();
      const int32_t status = console.SetModifyTermNameParam(9, v.text.c_str());
      if (v.carried) {
        ASSERT_EQ(status, PTC_OK);
        CCltProtocol agent;
        const std::string bytes = Bytes(console);
        ASSERT_EQ(agent.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), PTC_OK);
        varo::WChar name[64];
        ASSERT_EQ(agent.GetModifyTermNameParam(name, 64), PTC_OK);
        EXPECT_EQ(varo::WString(name), v.text);
      } else {
        EXPECT_EQ(status, PTC_ERR_PARAM);
        ExpectRefused(console, "name", DiagnosticCause::NotCarried);
        EXPECT_EQ(console.GetDocText(), before);
      }
    }
    // The heartbeat, as its manufacturer.
    if (!counted) {
      CCltProtocol agent;
      char buffer[512];
      uint32_t length = sizeof buffer;
      const int32_t status = agent.SetHeartBeatParam(buffer, length, v.text.c_str(), W("T").c_str(),
                                                     W("S").c_str(), W("M").c_str());
      if (v.carried) {
        ASSERT_EQ(status, PTC_OK);
        CCltProtocol console;
        varo::WString manu, type, sn, mac;
        ASSERT_EQ(console.GetHeartBeatInfo(buffer, length - 1, manu, type, sn, mac), PTC_OK);
        EXPECT_EQ(manu, v.text);
      } else {
        EXPECT_EQ(status, PTC_ERR_PARAM);
        ExpectRefused(agent, "manu", DiagnosticCause::NotCarried);
        EXPECT_TRUE(agent.GetDocText().empty());
      }
    }
    // The users of a policy list.
    CCltProtocol console;
    console.StartMessage(7);
    const varo::WString before = console.GetDocText();
    const varo::WStringArray users = {W("first"), v.text};
    const int32_t status = console.SetRequestUsersParam(W("prm_ie"), &users);
    if (v.carried) {
      ASSERT_EQ(status, PTC_OK);
      CCltProtocol agent;
      const std::string bytes = Bytes(console);
      ASSERT_EQ(agent.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), PTC_OK);
      varo::WStringArray read;
      ASSERT_EQ(agent.GetRequestUsers(W("prm_ie"), &read), PTC_OK);
      EXPECT_EQ(read, users);
    } else {
      EXPECT_EQ(status, PTC_ERR_PARAM);
      ExpectRefused(console, "prm_ie\\item2\\user", DiagnosticCause::NotCarried);
      EXPECT_EQ(console.GetDocText(), before);
    }
  }
  // A MAC address of 17 units that the read unescapes into 14.
  CCltProtocol console;
  console.StartMessage(7);
  const varo::WStringArray macs = {W("0-&lt;33-44-55-66")};
  EXPECT_EQ(console.SetRequestMacsParam(W("prm_ie"), &macs), PTC_ERR_PARAM);
  ExpectRefused(console, "prm_ie\\item1\\mac", DiagnosticCause::NotCarried);
  // Bytes given to the heartbeat that do not convert back.
  CCltProtocol agent;
  char buffer[512];
  uint32_t length = sizeof buffer;
  EXPECT_EQ(agent.SetHeartBeatParam(buffer, length, "M", "T\x81\xFF", "S", "A"), PTC_ERR_PARAM);
  ExpectRefused(agent, "type", DiagnosticCause::NotCarried);
  EXPECT_EQ(agent.LastDiagnostic().entries[0].value, 1u);
}

// The heartbeat's values escaped must fit the units its reader converts.
TEST(Builders, HeartBeatRefusesAMessageItsReaderCannotConvert) {
  const varo::WString markup9(9, '<'), markup19(19, '>'), plain9(9, 'a'), plain19(19, 'a');
  CCltProtocol agent;
  char buffer[1024];
  uint32_t length = sizeof buffer;
  EXPECT_EQ(agent.SetHeartBeatParam(buffer, length, markup9.c_str(), markup9.c_str(),
                                    markup19.c_str(), W("00-11-22-33-44-55").c_str()),
            PTC_ERR_PARAM);
  const varo::Diagnostic& d = agent.LastDiagnostic();
  ASSERT_EQ(d.entries.size(), 1u) << varo::FormatDiagnostic(d);
  EXPECT_EQ(d.entries[0].cause, DiagnosticCause::TooLarge);
  EXPECT_EQ(U8(d.entries[0].path), "sn");  // 19 units of "&amp;gt;" weigh most
  EXPECT_GT(d.entries[0].value, 511u);
  EXPECT_EQ(d.entries[0].limit, 511u);
  EXPECT_TRUE(agent.GetDocText().empty());
  // At capacity, but plain: written, and read back.
  length = sizeof buffer;
  ASSERT_EQ(agent.SetHeartBeatParam(buffer, length, plain9.c_str(), markup9.c_str(),
                                    plain19.c_str(), W("00-11-22-33-44-55").c_str()),
            PTC_OK);
  CCltProtocol console;
  varo::WString manu, type, sn, mac;
  ASSERT_EQ(console.GetHeartBeatInfo(buffer, length - 1, manu, type, sn, mac), PTC_OK);
  EXPECT_EQ(type, markup9);
  EXPECT_EQ(sn, plain19);
}

// The item writers, the lister and the item reads agree on every 32-bit
// number: item n is written where the read of n finds it, and listed as n.
TEST(Builders, ItemNumbersAgreeOnEvery32BitNumber) {
  const uint32_t numbers[] = {1, 2, 9, 10, 2147483647u, 2147483648u, 4000000000u, 4294967295u};
  CCltProtocol console;
  IEParamInfo info{};
  for (uint32_t n : numbers) {
    const varo::WString user = W("u" + std::to_string(n));
    std::copy(user.begin(), user.end(), info.user);
    info.user[user.size()] = 0;
    ASSERT_EQ(console.SetIEItemParam(7, n, &info), PTC_OK) << n;
  }
  varo::DWordArray listed;
  ASSERT_EQ(console.GetParamItemNumbers(W("prm_ie").c_str(), &listed), PTC_OK);
  EXPECT_EQ(listed, varo::DWordArray(std::begin(numbers), std::end(numbers)));
  for (uint32_t n : listed) {
    IEParamInfo read{};
    ASSERT_EQ(console.GetIEParam(n, &read), PTC_OK) << n;
    EXPECT_EQ(U8(read.user), "u" + std::to_string(n));
  }
  // Names that no read of a number finds are not listed.
  CCltProtocol doc;
  doc.StartMessage(7);
  for (const char* name : {"item4294967295", "item2147483648", "item-0", "item-2147483649",
                           "item01", "item-01", "item-"})
    doc.SetParamString(W(std::string("prm_x\\") + name).c_str(), W("v").c_str());
  ASSERT_EQ(doc.GetParamItemNumbers(W("prm_x").c_str(), &listed), PTC_OK);
  EXPECT_TRUE(listed.empty()) << listed.size();
}

}  // namespace
