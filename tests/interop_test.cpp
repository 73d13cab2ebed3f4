// The Linux and the Windows builds against each other: the same calls give the
// same bytes, each reads what the other wrote, and the two code-page
// conversions agree.
//
// Alone, the program builds every message and reads it back, and on Windows
// compares the library's conversion with the system calls. Two variables of
// the environment connect it with a run of the other build (.ci/run's
// `windows` step, tools/windows.sh):
//   VARO_INTEROP_WRITE=DIR  writes this build's messages and conversion
//                           tables into DIR;
//   VARO_INTEROP_PEER=DIR   compares them with the other build's in DIR, and
//                           reads the other build's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "client/discovery.h"
#include "client/process_control.h"
#include "support/command_roundtrip.h"
#include "support/policy_roundtrip.h"
#include "varo/codepage.h"
#include "varo/protocol.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using roundtrip::Texts;
using testwide::U8;
using testwide::W;
using varo::detail::Field;
using varo::detail::FieldTable;

#if defined(_WIN32)
constexpr const char* kSystem = "windows";
#else
constexpr const char* kSystem = "linux";
#endif

// An unset variable and an empty one both come back as an empty string. A null from getenv must
// not reach the std::string constructor, and the callers test only empty() to decide whether to
// skip.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Reads the file whole, in blocks of 64 KiB. The buffer is cleared only once the file is open, so
// a failed open leaves the caller's previous contents in place. Binary mode matters on Windows,
// where text mode would turn "\r\n" into "\n" and spoil a comparison of bytes.
bool ReadFile(const std::string& path, std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, n);
  std::fclose(file);
  return true;
}

// Binary mode keeps the C library on Windows from expanding "\n", which would make the two builds'
// files differ. The folder must already exist, since fopen creates none.
bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, because buffered bytes may reach the disk only at the close, where a full disk then
  // shows.
  return std::fclose(file) == 0 && ok;
}

// The peer's folder, or a skip when the run has none.
#define VARO_REQUIRE_PEER(dir)                      \
  const std::string dir = Env("VARO_INTEROP_PEER"); \
  if (dir.empty()) GTEST_SKIP() << "VARO_INTEROP_PEER names no other build's output"

// ---- Messages ----

// One message of the set: how it is built (its bytes, NUL included) and how
// a receiver reads every value back from bytes, its own or the peer's.
struct Golden {
  // Serves as the file name in the exchange folder and as the key into kCommitted, so it must be
  // unique and fit for a file name.
  std::string name;
  // Run afresh by each test that needs the bytes. It must give the same bytes on each run and on
  // both systems, so nothing such as the clock or an address may enter a message.
  std::function<std::string()> build;
  // Must judge by the bytes alone, since they may come from the other build. What it expects is
  // written out again or computed anew, not handed over by build.
  std::function<void(const std::string&)> read;
};

// Parses `bytes` (NUL included) as a receiver does: to wide text, then ParseInit.
void Receive(const std::string& bytes, CCltProtocol& terminal) {
  // Guards the size() - 1 below, which would wrap round on an empty string. A fatal failure here
  // leaves Receive only; the caller goes on with its own checks.
  ASSERT_FALSE(bytes.empty());
  const varo::WString wide = varo::AnsiToWide(bytes.data(), bytes.size() - 1);
  ASSERT_EQ(terminal.ParseInit(wide.c_str(), static_cast<uint32_t>(wide.size())), PTC_OK);
}

// Starts from -1, which is none of the codes expected here, so a GetCmd that fails without setting
// a value cannot pass for a match. The check is EXPECT_EQ because the ASSERT macros need a
// function that returns void.
int32_t CmdOf(CCltProtocol& doc) {
  int32_t cmd = -1;
  EXPECT_EQ(doc.GetCmd(cmd), PTC_OK);
  return cmd;
}

// A buffer for the operations that write a message into one.
struct Buffer {
  char bytes[1 << 16];
  // Goes in as the capacity and comes out as the number of bytes written, the NUL included. str()
  // relies on that second meaning, so call it only after the operation has filled the buffer, and
  // use a new Buffer for each message.
  uint32_t length = sizeof bytes;
  std::string str() const { return std::string(bytes, length); }
};

// The command code of the messages built from a record, where the caller
// chooses it.
constexpr int32_t kRecordCommand = 21;

// The record of a catalogue entry filled with typical values: texts with
// Chinese and markup characters, numbers from `number` on. The entry's set
// operation may adjust it, as it does a caller's (the user accounts' texts
// whose flag is 0); that happens here too, so that writer and reader agree on
// what was sent.
roundtrip::RecordBytes Filled(const roundtrip::Domain& domain, uint32_t number) {
  // The same domain and number must lead to the same record, since build and read each call this
  // on their own and the reader compares against its own copy.
  roundtrip::RecordBytes record = domain.Record();
  domain.Fill(record, Texts::Typical, number);
  CCltProtocol scratch;
  // Only the effect on the record matters; the scratch document is dropped. The status is not
  // looked at here because DomainGolden checks it when it builds the real message.
  domain.Set(scratch, record, kRecordCommand);
  return record;
}

// A message built from a record, named as its catalogue entry.
Golden DomainGolden(const roundtrip::Domain& domain) {
  // Both lambdas capture the domain by value, so the entry does not depend on the list it was
  // taken from once Messages has returned.
  return {domain.name(),
          [domain] {
            // This record has already been through Set once inside Filled, so the Set below starts
            // from the adjusted values, the same ones the reader will expect.
            roundtrip::RecordBytes record = Filled(domain, 7);
            CCltProtocol console;
            EXPECT_EQ(domain.Set(console, record, kRecordCommand), PTC_OK);
            return roundtrip::Bytes(console);
          },
          [domain](const std::string& bytes) {
            // The number 7 must match the one in the build step, or the expected values would
            // differ from those sent. The second record stays unfilled and shows ReadBack what a
            // record holds before Get.
            const roundtrip::RecordBytes written = Filled(domain, 7), before = domain.Record();
            CCltProtocol terminal;
            Receive(bytes, terminal);
            // Some messages take their command code from the caller and others have a fixed one.
            // For the fixed kind the code passed to Set must not appear in the message.
            EXPECT_EQ(CmdOf(terminal),
                      domain.message->callerCommand ? kRecordCommand : domain.message->cmd);
            // Each item is read into a record of its own, so a value left from the item before
            // cannot hide a field that Get failed to fill.
            for (uint32_t item : domain.Items()) {
              SCOPED_TRACE(testing::Message() << "item " << item);
              roundtrip::RecordBytes read = domain.Record();
              ASSERT_EQ(domain.Get(terminal, item, read), PTC_OK);
              EXPECT_TRUE(domain.ReadBack(written, read, before));
            }
          }};
}

// Texts through the generic parameter operations: Chinese, markup, and the
// characters whose conversion is a fact of code page 936 (a user-defined code,
// best fits, a character outside the BMP), with what a reader gets back.
struct TextCase {
  // Last part of the parameter's path: "name" is written and read as "texts\name". It must be
  // unique in the table, or two cases would share one path.
  const char* key;
  // Equal to the text read back where code page 936 can carry each character; where it cannot, the
  // pair records the loss.
  const char* written;  // UTF-8
  const char* read;     // UTF-8
};
const TextCase kTexts[] = {
    {"name", "终端管理员", "终端管理员"},
    {"markup", "<a href=\"x\">&'</a>", "<a href=\"x\">&'</a>"},
    {"mixed", "abc中文def€", "abc中文def€"},
    {"user_defined", "\xEE\x80\x80\xEE\x92\x86", "\xEE\x80\x80\xEE\x92\x86"},  // U+E000 U+E486
    {"best_fit", "x²¢¦", "x2￠|"},  // U+00A2 as the fullwidth cent sign
    {"outside_bmp", "a\U0001F600b", "a??b"},
    {"hangul", "가", "?"},
};

Golden GenericTexts() {
  return {
      "generic_texts",
      [] {
        CCltProtocol console;
        console.StartMessage(26);
        for (const TextCase& t : kTexts)
          EXPECT_EQ(console.SetParamString((W("texts\\") + W(t.key)).c_str(), W(t.written).c_str()),
                    PTC_OK);
        // The lowest 32-bit value, written as a subtraction because 2147483648 does not fit an int
        // and so cannot simply be negated as one. The reader expects it back as the text
        // "-2147483648".
        EXPECT_EQ(console.SetParamInt(W("texts\\number").c_str(), -2147483647 - 1), PTC_OK);
        EXPECT_EQ(console.SetParamBool(W("texts\\flag").c_str(), true), PTC_OK);
        return roundtrip::Bytes(console);
      },
      [](const std::string& bytes) {
        CCltProtocol terminal;
        Receive(bytes, terminal);
        EXPECT_EQ(CmdOf(terminal), 26);
        // GetParam gives text for numbers and flags as well, so one wide buffer serves the three
        // kinds of value.
        varo::WChar value[256];
        uint8_t type = 0;
        for (const TextCase& t : kTexts) {
          // Stops at the first parameter that cannot be read, because the buffer would then still
          // hold the text of the previous case.
          ASSERT_EQ(terminal.GetParam((W("texts\\") + W(t.key)).c_str(), type, value, 256), PTC_OK)
              << t.key;
          EXPECT_EQ(U8(value), t.read) << t.key;
        }
        ASSERT_EQ(terminal.GetParam(W("texts\\number").c_str(), type, value, 256), PTC_OK);
        EXPECT_EQ(U8(value), "-2147483648");
        ASSERT_EQ(terminal.GetParam(W("texts\\flag").c_str(), type, value, 256), PTC_OK);
        EXPECT_EQ(U8(value), "1");
      }};
}

// The two halves differ, so exchanging them would show, and 0x89ABCDEF lies above the signed
// 32-bit range, so a slip into signed numbers on the way would show as well.
const varo::FileTime kTime = {0x89ABCDEFu, 0x01D9A3B4u};

// An announcement's or a search request's values, read with its key table.
varo::detail::DiscoveryValues ReadDiscovery(const std::string& bytes, int32_t cmd,
                                            FieldTable table) {
  // Zeroed first: a field that the given table does not cover stays 0 instead of holding a chance
  // value.
  varo::detail::DiscoveryValues read{};
  CCltProtocol reader;
  Receive(bytes, reader);
  EXPECT_EQ(CmdOf(reader), cmd);
  EXPECT_EQ(varo::detail::ReadFields(varo::detail::Own(reader), varo::WString(), &read, table),
            PTC_OK);
  return read;
}

// Bytes of every value, as Base64 text in a message: the codec's output is
// ASCII, the same on both systems.
std::string AllBytes() {
  // The string holds a NUL at index 0, so it has to be passed on by data() and size(), not as a C
  // string.
  std::string bytes(256, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i);
  return bytes;
}

// The bytes of the working document, NUL included.
std::string WorkingBytes(CCltProtocol& console) {
  std::string bytes;
  // This form of GetProtocolBuf gives the text without its NUL. It is added below so that these
  // bytes end like those from a Buffer, because Receive and the other readers drop the last byte
  // unseen.
  EXPECT_EQ(console.GetProtocolBuf(bytes), PTC_OK);
  return bytes + '\0';
}

// The builders of the messages that a peer reads: one message each.
void AddBuilderGoldens(std::vector<Golden>& set) {
  // The entries added here serve two users: Messages, for the exchange between builds, and the
  // test against the committed bytes. A new entry therefore also needs a line in
  // golden/builder_bytes.inc, and a change to the values sent changes the committed line.
  set.push_back(
      {"heartbeat_builder",
       [] {
         Buffer b;
         CCltProtocol agent;
         // The maker's name holds "&", "<" and ">", which have to be escaped in the markup and
         // come back as plain characters.
         EXPECT_EQ(agent.SetHeartBeatParam(b.bytes, b.length, W("联想&<>").c_str(), W("T9").c_str(),
                                           W("SN-0001").c_str(), W("00-1A-2B-3C-4D-5E").c_str()),
                   PTC_OK);
         return b.str();
       },
       [](const std::string& bytes) {
         CCltProtocol console;
         varo::WString manu, type, sn, mac;
         // Takes the ANSI bytes as they came, without the conversion to wide text that the other
         // readers do first; the size passed leaves out the NUL.
         ASSERT_EQ(console.GetHeartBeatInfo(bytes.data(), static_cast<uint32_t>(bytes.size() - 1),
                                            manu, type, sn, mac),
                   PTC_OK);
         // One comparison covers the four values: their concatenation differs if one is lost,
         // changed or put in another's place.
         EXPECT_EQ(U8(manu + type + sn + mac), "联想&<>T9SN-000100-1A-2B-3C-4D-5E");
       }});
  set.push_back(
      {"software_info",
       [] {
         // The zeroing supplies the terminators: the copies below bring over only the characters.
         tagTermSWInfo records[2] = {};
         // Four characters of one UTF-16 unit each, two bytes a unit, make 8 bytes. A longer text
         // needs its count adapted, as with the 6 bytes for "a&b".
         std::memcpy(records[0].sw_name, W("办公套件").c_str(), 8);
         // The largest 32-bit value, which would come back negative or cut off if the size passed
         // through a signed or narrower type.
         records[0].sw_size = 0xFFFFFFFFu;
         std::memcpy(records[1].sw_name, W("a&b").c_str(), 6);
         records[1].sw_type = 7;
         Buffer b;
         CCltProtocol agent;
         EXPECT_EQ(agent.SetTermSWInfoResponseParam(b.bytes, b.length, records, 2), PTC_OK);
         return b.str();
       },
       [](const std::string& bytes) {
         const varo::WString wide = varo::AnsiToWide(bytes.data(), bytes.size() - 1);
         CCltProtocol console;
         tagTermSWInfo records[2] = {};
         // Tells the call how many records the array can take, so it must not exceed the array's
         // length.
         uint32_t count = 2;
         ASSERT_EQ(console.GetTermSWInfoResponseParam(wide.c_str(), 1, records, count), PTC_OK);
         EXPECT_EQ(U8(records[0].sw_name), "办公套件");
         EXPECT_EQ(records[0].sw_size, 0xFFFFFFFFu);
         EXPECT_EQ(records[1].sw_type, 7);
       }});
  set.push_back({"hardware_info",
                 [] {
                   TermCpuInfo cpu{};
                   // Six units of two bytes; the NUL after them comes from the zeroed struct, as
                   // it does for the single character below.
                   std::memcpy(cpu.cpu_type, W("x86-64").c_str(), 12);
                   std::memcpy(cpu.cpu_manu, W("芯").c_str(), 2);
                   cpu.cpu_freq = 3200;
                   TermHWInfo info;
                   // The structure holds the address of cpu, so cpu has to stay alive until the
                   // builder has run.
                   info.cpus = &cpu;
                   info.cpuCount = 1;
                   Buffer b;
                   CCltProtocol agent;
                   EXPECT_EQ(agent.SetTermHWInfoResponseParam(b.bytes, b.length, &info), PTC_OK);
                   return b.str();
                 },
                 [](const std::string& bytes) {
                   const varo::WString wide = varo::AnsiToWide(bytes.data(), bytes.size() - 1);
                   CCltProtocol console;
                   // Parses the reply into the console's document. It has to come before
                   // GetTermCpuResponseParam, which is given no text of its own and reads from
                   // that document.
                   ASSERT_EQ(console.TermHWInfoResponseInit(wide.c_str(), 1), PTC_OK);
                   TermCpuInfo cpu{};
                   uint32_t count = 1;
                   ASSERT_EQ(console.GetTermCpuResponseParam(&cpu, count), PTC_OK);
                   EXPECT_EQ(U8(cpu.cpu_manu), "芯");
                   EXPECT_EQ(cpu.cpu_freq, 3200u);
                 }});
  set.push_back({"kill_and_rename",
                 [] {
                   CCltProtocol console;
                   EXPECT_EQ(console.SetKillProcessParam(61, 4242), PTC_OK);
                   // Taken before the rename is built, because both messages are made in the same
                   // console's working document and the second takes the place of the first.
                   std::string bytes = WorkingBytes(console);
                   EXPECT_EQ(console.SetModifyTermNameParam(63, W("终端-07").c_str()), PTC_OK);
                   return bytes + WorkingBytes(console);
                 },
                 [](const std::string& bytes) {
                   // The golden holds two messages back to back, each with its NUL. The first NUL
                   // marks the border; the + 1 keeps it with the first part, so that both parts
                   // end in a NUL, as Receive expects.
                   const size_t cut = bytes.find('\0') + 1;
                   CCltProtocol terminal;
                   Receive(bytes.substr(0, cut), terminal);
                   uint32_t pid = 0;
                   ASSERT_EQ(terminal.GetKillProcessParam(pid), PTC_OK);
                   EXPECT_EQ(pid, 4242u);
                   Receive(bytes.substr(cut), terminal);
                   varo::WChar name[16];
                   ASSERT_EQ(terminal.GetModifyTermNameParam(name, 16), PTC_OK);
                   EXPECT_EQ(U8(name), "终端-07");
                 }});
  set.push_back({"routed_policy",
                 [] {
                   CCltProtocol console;
                   const varo::WStringArray users = {W("张三"), W("李四")};
                   // The order counts: this call starts the message, and the users and the
                   // destinations are then added to the same document.
                   EXPECT_EQ(console.SetTemplateRequestParam(W("prm_ie").c_str(), 6), PTC_OK);
                   EXPECT_EQ(console.SetRequestUsersParam(W("prm_ie"), &users), PTC_OK);
                   // A small number and the largest 32-bit one, so a destination read as signed
                   // would show.
                   const varo::DWordArray terminals = {7, 0xFFFFFFFFu};
                   EXPECT_EQ(console.SetDestParam(0xAF, &terminals), PTC_OK);
                   return WorkingBytes(console);
                 },
                 [](const std::string& bytes) {
                   const varo::WString wide = varo::AnsiToWide(bytes.data(), bytes.size() - 1);
                   CSrvProtocol server;
                   int32_t cmd = 0;
                   uint8_t type = 0;
                   uint32_t count = 0;
                   // Gives the number of destinations, which GetAllDest is then asked for. Asking
                   // for more than the message holds is an error, so the count is passed on rather
                   // than guessed.
                   ASSERT_EQ(server.GetProtocolHeadInfo(wide.c_str(), 1, cmd, type, count), PTC_OK);
                   varo::DWordArray terminals;
                   ASSERT_EQ(server.GetAllDest(count, &terminals), PTC_OK);
                   EXPECT_EQ(terminals, (varo::DWordArray{7, 0xFFFFFFFFu}));
                   // The same bytes, with the destinations still in them, are read as a terminal
                   // would: the extra block must not disturb the reading of the parameters.
                   CCltProtocol terminal;
                   Receive(bytes, terminal);
                   varo::WStringArray users;
                   ASSERT_EQ(terminal.GetRequestUsers(W("prm_ie"), &users), PTC_OK);
                   EXPECT_EQ(users, (varo::WStringArray{W("张三"), W("李四")}));
                 }});
}

std::vector<Golden> Messages() {
  // Only the descriptions are put together here. No message is built until a test calls build, so
  // a failure in a builder is reported within that test.
  std::vector<Golden> set;
  // Every message that the catalogue builds from a record and reads into one:
  // the policy domains and the record-built commands, taken with GetProtocolBuf.
  for (const roundtrip::Domain& domain : roundtrip::RecordDomains())
    set.push_back(DomainGolden(domain));

  AddBuilderGoldens(set);

  // The program-control list in its scalar form.
  set.push_back(
      {"program_control_scalar",
       [] {
         CCltProtocol console;
         // This form takes narrow strings, and GetProgCtlParam returns narrow ones, so the reader
         // can compare directly with the same literals.
         EXPECT_EQ(console.SetProgCtlItemParam(24, 1, 3, true, "c:\\程序\\a.exe;b.exe", "d:\\目录"),
                   PTC_OK);
         return roundtrip::Bytes(console);
       },
       [](const std::string& bytes) {
         CCltProtocol terminal;
         Receive(bytes, terminal);
         // Both start from values other than those sent (3 and true), so a getter that reports
         // success without writing them would fail the checks.
         uint8_t mem_list = 0;
         bool control = false;
         char files[512] = {}, dirs[512] = {};
         ASSERT_EQ(terminal.GetProgCtlParam(1, mem_list, control, files, dirs), PTC_OK);
         EXPECT_EQ(mem_list, 3);
         EXPECT_TRUE(control);
         EXPECT_STREQ(files, "c:\\程序\\a.exe;b.exe");
         EXPECT_STREQ(dirs, "d:\\目录");
       }});

  // Discovery and replies, written into the caller's buffer.
  set.push_back({"notify",
                 [] {
                   Buffer b;
                   CCltProtocol p;
                   // The port 65535 and the address 0xFFFFFFFF are the largest values of 16 and 32
                   // bits: a narrower or signed step on the way would change them.
                   EXPECT_EQ(p.SetNotifyParam(b.bytes, b.length, 8001, 0xFFFFFFFFu, 65535, &kTime),
                             PTC_OK);
                   return b.str();
                 },
                 [](const std::string& bytes) {
                   const varo::detail::DiscoveryValues read =
                       ReadDiscovery(bytes, CMD_NOTIFY, varo::detail::kNotifyTable);
                   EXPECT_EQ(read.hop_port, 8001);
                   EXPECT_EQ(read.hop_internel, 0xFFFFFFFFu);
                   EXPECT_EQ(read.up_port, 65535);
                   EXPECT_EQ(read.l, kTime.dwLowDateTime);
                   EXPECT_EQ(read.h, kTime.dwHighDateTime);
                 }});
  set.push_back({"search_request",
                 [] {
                   Buffer b;
                   CCltProtocol p;
                   // Three small values that all differ show whether two fields were exchanged;
                   // 0x80000000 shows whether the type keeps its top bit.
                   EXPECT_EQ(p.SetSearchRequestParam(b.bytes, b.length, 1, 2, 3, 0x80000000u),
                             PTC_OK);
                   return b.str();
                 },
                 [](const std::string& bytes) {
                   const varo::detail::DiscoveryValues read =
                       ReadDiscovery(bytes, CMD_SEARCH, varo::detail::kSearchTable);
                   EXPECT_EQ(read.hop_port, 1);
                   EXPECT_EQ(read.hop_internel, 2u);
                   EXPECT_EQ(read.up_port, 3);
                   EXPECT_EQ(read.type, 0x80000000u);
                 }});
  set.push_back({"heartbeat",
                 [] {
                   // Unlike heartbeat_builder, this message is written field by field from
                   // kHeartBeatTable and then serialized. It checks that the table and
                   // GetHeartBeatInfo agree on the keys, apart from what SetHeartBeatParam does.
                   varo::detail::HeartBeatValues values{};
                   roundtrip::SetText(values.manu, "厂商");
                   roundtrip::SetText(values.type, "型号<1>");
                   roundtrip::SetText(values.sn, "SN-序列号-42");
                   roundtrip::SetText(values.mac, "00:11:22:33:44:55");
                   CCltProtocol sender;
                   // Must come before WriteFields, which adds its values to the message started
                   // here.
                   sender.StartMessage(CMD_HEARTBEAT);
                   EXPECT_EQ(varo::detail::WriteFields(varo::detail::Own(sender), varo::WString(),
                                                       &values, varo::detail::kHeartBeatTable),
                             PTC_OK);
                   Buffer b;
                   EXPECT_EQ(sender.SerializeAnsi(b.bytes, b.length), PTC_OK);
                   return b.str();
                 },
                 [](const std::string& bytes) {
                   CCltProtocol p;
                   varo::WString manu, type, sn, mac;
                   ASSERT_EQ(
                       p.GetHeartBeatInfo(bytes.data(), static_cast<uint32_t>(bytes.size() - 1),
                                          manu, type, sn, mac),
                       PTC_OK);
                   EXPECT_EQ(U8(manu), "厂商");
                   EXPECT_EQ(U8(type), "型号<1>");
                   EXPECT_EQ(U8(sn), "SN-序列号-42");
                   EXPECT_EQ(U8(mac), "00:11:22:33:44:55");
                 }});
  set.push_back({"reply",
                 [] {
                   Buffer b;
                   CCltProtocol p;
                   EXPECT_EQ(p.SetReplyParam(b.bytes, b.length, 21, 0xFFFFFFFFu), PTC_OK);
                   return b.str();
                 },
                 [](const std::string& bytes) {
                   const varo::WString wide = varo::AnsiToWide(bytes.data(), bytes.size() - 1);
                   CCltProtocol console;
                   int32_t result = 0;
                   ASSERT_EQ(console.GetResponseResult(wide.c_str(), 1, result), PTC_OK);
                   // The result was sent as 0xFFFFFFFF and is read into a signed number: the same
                   // 32 bits read as -1.
                   EXPECT_EQ(result, -1);
                 }});
  set.push_back({"update_reply",
                 [] {
                   Buffer b;
                   CCltProtocol p;
                   EXPECT_EQ(p.SetUpdateReplyParam(b.bytes, b.length, 30, 2, 77), PTC_OK);
                   return b.str();
                 },
                 [](const std::string& bytes) {
                   const varo::WString wide = varo::AnsiToWide(bytes.data(), bytes.size() - 1);
                   CCltProtocol console;
                   int32_t result = 0, status = 0;
                   // The result and the status come back through separate arguments; 2 and 77
                   // differ so that an exchange would show.
                   ASSERT_EQ(console.GetSWUpdateResult(wide.c_str(), 1, result, status), PTC_OK);
                   EXPECT_EQ(result, 2);
                   EXPECT_EQ(status, 77);
                 }});
  // The inventory requests: the envelope and the command code alone.
  using Request = int32_t (CCltProtocol::*)(char*, uint32_t&);
  const struct {
    const char* name;
    Request request;
    // Two of the three requests share CMD_TERM_QUERY, so the command code alone does not tell them
    // apart when read; the comparison with the other build's bytes covers the rest.
    int32_t cmd;
  } requests[] = {{"base_info_request", &CCltProtocol::SetTermBaseInfoRequestParam, CMD_TERM_QUERY},
                  {"software_request", &CCltProtocol::SetTermSWInfoRequestParam, CMD_SW_INFO},
                  {"hardware_request", &CCltProtocol::SetTermHWInfoRequestParam, CMD_TERM_QUERY}};
  for (const auto& r : requests) {
    // Copied into locals so that the lambdas can capture them by value. A reference to r would
    // point into the local array, which is gone by the time a test runs the lambda.
    const Request request = r.request;
    const int32_t cmd = r.cmd;
    set.push_back({r.name,
                   [request] {
                     Buffer b;
                     CCltProtocol p;
                     // The inner parentheses are needed: a call binds tighter than .*, so without
                     // them the line would not compile.
                     EXPECT_EQ((p.*request)(b.bytes, b.length), PTC_OK);
                     return b.str();
                   },
                   [cmd](const std::string& bytes) {
                     CCltProtocol terminal;
                     Receive(bytes, terminal);
                     EXPECT_EQ(CmdOf(terminal), cmd);
                   }});
  }
  set.push_back(
      {"process_list",
       [] {
         // Created at its full size, because the list below keeps pointers to the elements and a
         // growing vector would move them.
         std::vector<ProcessInfo> records(3);
         varo::PtrList list;
         // The records are numbered from 0, 1000 and 2000, so their values differ and a record
         // read into the wrong place shows. The reader fills its expected records with the same
         // numbers.
         for (size_t i = 0; i < records.size(); ++i) {
           roundtrip::Fill(&records[i], varo::detail::kProcessTable, Texts::Typical,
                           static_cast<uint32_t>(1000 * i));
           list.push_back(&records[i]);
         }
         Buffer b;
         CCltProtocol terminal;
         uint32_t position = 0;
         EXPECT_EQ(terminal.SetTermProcessParam(b.bytes, b.length, &list, position, 3), PTC_OK);
         return b.str();
       },
       [](const std::string& bytes) {
         const varo::WString wide = varo::AnsiToWide(bytes.data(), bytes.size() - 1);
         CCltProtocol console;
         ProcessInfo read[3];
         uint32_t count = 3;
         ASSERT_EQ(console.GetAllProcessParam(wide.c_str(), 1, read, count), PTC_OK);
         // The count goes in as the array's size and comes out as the number of records read. The
         // loop below compares all three, so a smaller number has to stop the check here.
         ASSERT_EQ(count, 3u);
         for (size_t i = 0; i < 3; ++i) {
           ProcessInfo written{};
           roundtrip::Fill(&written, varo::detail::kProcessTable, Texts::Typical,
                           static_cast<uint32_t>(1000 * i));
           EXPECT_TRUE(roundtrip::RecordReadBack(varo::detail::kProcessTable, &written, &read[i],
                                                 &read[i], [](const Field&) { return true; }));
         }
       }});
  set.push_back({"template_request",
                 [] {
                   CCltProtocol console;
                   EXPECT_EQ(console.SetTemplateRequestParam(W("prm_ie\\模板").c_str(), 9), PTC_OK);
                   return roundtrip::Bytes(console);
                 },
                 [](const std::string& bytes) {
                   CCltProtocol terminal;
                   Receive(bytes, terminal);
                   // The backslash in the template's name makes two nested elements: prm_ie holds
                   // exactly one child, and that child, with its Chinese name, is found by its
                   // path and is empty.
                   EXPECT_EQ(terminal.CountChildren(W("data\\param\\prm_ie").c_str()), 1u);
                   EXPECT_EQ(terminal.CountChildren(W("data\\param\\prm_ie\\模板").c_str()), 0u);
                 }});
  set.push_back(GenericTexts());
  set.push_back(
      {"base64",
       [] {
         const std::string data = AllBytes();
         // The 256 bytes make 85 groups of three and one byte over, so 86 groups of four
         // characters, 344 in all, with padding at the end. That fits the 512 here and in the
         // reader.
         char text[512];
         uint32_t length = sizeof text;
         EXPECT_EQ(CVAROProtocol::base64encode(reinterpret_cast<const unsigned char*>(data.data()),
                                               static_cast<uint32_t>(data.size()), text, length),
                   1);
         CCltProtocol console;
         console.StartMessage(27);
         EXPECT_EQ(
             console.SetParamString(W("blob").c_str(), varo::AnsiToWide(text, length).c_str()),
             PTC_OK);
         return roundtrip::Bytes(console);
       },
       [](const std::string& bytes) {
         CCltProtocol terminal;
         Receive(bytes, terminal);
         varo::WChar value[512];
         uint8_t type = 0;
         ASSERT_EQ(terminal.GetParam(W("blob").c_str(), type, value, 512), PTC_OK);
         const std::string text = U8(value);
         // Larger than the 256 bytes expected. The decoder lowers length to what it wrote, and the
         // final comparison includes that size.
         unsigned char data[300];
         uint32_t length = sizeof data;
         ASSERT_EQ(CVAROProtocol::base64decode(text.data(), static_cast<uint32_t>(text.size()),
                                               data, length),
                   1);
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), AllBytes());
       }});

  // The relay server: a console message with destinations, forwarded without
  // them, and the two forms of the summary reply.
  set.push_back({"server_forward",
                 [] {
                   // Written out by hand, because it stands for what a console sends. The note
                   // holds escaped markup, which has to be still escaped after forwarding for the
                   // terminal to read it as text.
                   const varo::WString text =
                       W("<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
                         "<cmd>21</cmd>\r\n<data>\r\n<dest type=\"1\"><d>192.168.0.1</d>"
                         "<d>192.168.0.9</d></dest>\r\n<param>\r\n"
                         "<note type=\"s\">转发&lt;给&gt;终端</note>\r\n</param>\r\n</data>\r\n"
                         "</boot>\r\n");
                   CSrvProtocol server;
                   int32_t cmd = 0;
                   uint8_t type = 0;
                   uint32_t count = 0;
                   EXPECT_EQ(server.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count), PTC_OK);
                   EXPECT_EQ(count, 2u);
                   uint32_t first = 0, last = 0;
                   // Segment 0 takes the first destination as its start and the second as its end,
                   // so the two entries counted above make one range.
                   EXPECT_EQ(server.GetIPSeg(0, first, last), PTC_OK);
                   const unsigned char from[4] = {192, 168, 0, 1}, to[4] = {192, 168, 0, 9};
                   // The addresses lie in memory in the order in which they are written, 192
                   // first. Comparing bytes instead of integers keeps the check free of the
                   // machine's byte order.
                   EXPECT_EQ(std::memcmp(&first, from, 4), 0);
                   EXPECT_EQ(std::memcmp(&last, to, 4), 0);
                   Buffer b;
                   // Comes after the destinations have been read, since forwarding takes them out
                   // of the server's document.
                   EXPECT_EQ(server.SrvProtocolToClt(b.bytes, b.length), PTC_OK);
                   return b.str();
                 },
                 [](const std::string& bytes) {
                   CCltProtocol terminal;
                   Receive(bytes, terminal);
                   EXPECT_EQ(CmdOf(terminal), 21);
                   // The message came in with two children under data, dest and param; a count of
                   // one means that only param was forwarded.
                   EXPECT_EQ(terminal.CountChildren(W("data").c_str()), 1u);  // no dest
                   varo::WChar value[64];
                   uint8_t type = 0;
                   ASSERT_EQ(terminal.GetParam(W("note").c_str(), type, value, 64), PTC_OK);
                   EXPECT_EQ(U8(value), "转发<给>终端");
                 }});
  // The reader looks only at the result, 5 in both forms. The two further numbers of the summary,
  // 40 and 39, are covered by the comparison of bytes with the other build.
  for (const bool summary : {false, true}) {
    set.push_back({summary ? "server_reply_summary" : "server_reply",
                   [summary] {
                     Buffer b;
                     CSrvProtocol server;
                     EXPECT_EQ(summary ? server.SetReplyUserParam(b.bytes, b.length, 21, 5, 40, 39)
                                       : server.SetReplyUserParam(b.bytes, b.length, 21, 5),
                               PTC_OK);
                     return b.str();
                   },
                   [](const std::string& bytes) {
                     const varo::WString wide = varo::AnsiToWide(bytes.data(), bytes.size() - 1);
                     CCltProtocol console;
                     int32_t result = 0;
                     ASSERT_EQ(console.GetResponseResult(wide.c_str(), 1, result), PTC_OK);
                     EXPECT_EQ(result, 5);
                   }});
  }
  return set;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The loop variable is unsigned so that a byte such as 0xD6 gives the indexes 13 and 6; as a
  // signed char it could give a negative index.
  for (unsigned char c : bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

// The committed bytes of the builders' messages (tests/golden).
struct CommittedBytes {
  const char* name;
  // Lower-case digits, two a byte with the NUL included: the form in which Hex writes them, since
  // the two are compared as text.
  const char* hex;
};
const CommittedBytes kCommitted[] = {
#include "golden/builder_bytes.inc"
};

TEST(InteropMessages, BuildersGiveTheCommittedBytes) {
  std::vector<Golden> builders;
  AddBuilderGoldens(builders);
  for (const Golden& golden : builders) {
    SCOPED_TRACE(golden.name);
    const CommittedBytes* committed = nullptr;
    // Looks the entry up by name, so the order of the committed lines need not follow that of the
    // builders.
    for (const CommittedBytes& c : kCommitted)
      if (golden.name == c.name) committed = &c;
    const std::string hex = Hex(golden.build());
    // The failure prints the entry in the form that the table takes. It is an EXPECT, so the loop
    // goes on and one run lists each builder without an entry; the null test below is needed for
    // that reason.
    EXPECT_NE(committed, nullptr) << "{\"" << golden.name << "\", \"" << hex << "\"},";
    if (committed != nullptr) {
      EXPECT_EQ(hex, committed->hex);
    }
  }
}

TEST(InteropMessages, EachReadsBackOnItsOwnBuild) {
  std::set<std::string> names;  // one file per message
  for (const Golden& golden : Messages()) {
    SCOPED_TRACE(golden.name);
    // insert reports false for a name already present. Two messages of one name would overwrite
    // each other's file in the exchange folder.
    EXPECT_TRUE(names.insert(golden.name).second);
    const std::string bytes = golden.build();
    ASSERT_FALSE(bytes.empty());
    golden.read(bytes);
  }
}

TEST(InteropMessages, WrittenForTheOtherBuild) {
  const std::string dir = Env("VARO_INTEROP_WRITE");
  if (dir.empty()) GTEST_SKIP() << "VARO_INTEROP_WRITE names no folder";
  for (const Golden& golden : Messages())
    ASSERT_TRUE(WriteFile(dir + "/" + golden.name + ".msg", golden.build())) << dir;
  // Written last: a failed message ends the test before this line, so a run that broke off does
  // not write the marker. The text itself only labels the peer's failures.
  ASSERT_TRUE(WriteFile(dir + "/system.txt", kSystem));
}

TEST(InteropMessages, SameBytesAsTheOtherBuildAndReadable) {
  // The macro declares dir and may leave the test by skipping, so it belongs in the test's own
  // body, not in a helper.
  VARO_REQUIRE_PEER(dir);
  std::string peer_system;
  ASSERT_TRUE(ReadFile(dir + "/system.txt", peer_system)) << dir;
  SCOPED_TRACE("peer: " + peer_system);
  for (const Golden& golden : Messages()) {
    SCOPED_TRACE(golden.name);
    std::string theirs;
    ASSERT_TRUE(ReadFile(dir + "/" + golden.name + ".msg", theirs));
    const std::string ours = golden.build();
    EXPECT_EQ(theirs.size(), ours.size());
    // Compared by hand so that a failure names the position instead of printing two whole
    // messages. If one is the beginning of the other, the loop stops at the shorter one's length
    // and that is the position reported.
    if (theirs != ours) {
      size_t at = 0;
      while (at < theirs.size() && at < ours.size() && theirs[at] == ours[at])
        ++at;
      ADD_FAILURE() << "the bytes differ from byte " << at << " on";
    }
    // Read even when the bytes differ: this tells a harmless difference in form from one that
    // changes what a receiver gets.
    golden.read(theirs);
  }
}

// ---- Code page ----
//
// A conversion as a table: for every one- and two-byte ANSI sequence the
// units it decodes to, for every UTF-16 code unit the bytes it encodes to.
// Each entry is a count and up to two values.
struct Conversion {
  // The entry for sequence i starts at 3 * i, with i numbered as in SequenceAt.
  std::vector<uint16_t> decoded;  // 3 per sequence: count, unit, unit
  std::vector<uint16_t> encoded;  // 3 per unit: count, byte, byte
};

// 256 + 65,536 = 65,792 sequences. The size of the exchanged file follows from this, so both
// builds must use the same numbering.
constexpr size_t kSequences = 0x100 + 0x10000;  // the bytes, then every pair b1 << 8 | b2

// Turns an index back into bytes: 0x81 is the single byte 81, and 0x100 + 0x813C is the pair 81
// 3C.
std::string SequenceAt(size_t index) {
  if (index < 0x100) return std::string(1, static_cast<char>(index));
  const size_t pair = index - 0x100;
  // The braces make a string of these two characters, NULs included. Parentheses would select the
  // constructor that takes a count and a character.
  return std::string{static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
}

// Takes the conversion as two functions, so that the library and the system calls are tabulated in
// exactly the same way and their tables can be compared entry by entry.
template <class Decode, class Encode>
Conversion Tabulate(Decode decode, Encode encode) {
  Conversion table;
  table.decoded.reserve(3 * kSequences);
  for (size_t i = 0; i < kSequences; ++i) {
    const varo::WString units = decode(SequenceAt(i));
    // Holds the full count, even if it should exceed the two slots that follow. Unused slots are
    // set to 0, so equal conversions give equal tables and equal files.
    table.decoded.push_back(static_cast<uint16_t>(units.size()));
    for (size_t k = 0; k < 2; ++k)
      table.decoded.push_back(k < units.size() ? static_cast<uint16_t>(units[k]) : 0);
  }
  table.encoded.reserve(3 * 0x10000);
  for (uint32_t u = 0; u < 0x10000; ++u) {
    // Each unit is converted alone, so a surrogate is seen here without its partner; pairs are
    // covered by the outside_bmp text.
    const std::string bytes = encode(static_cast<varo::WChar>(u));
    table.encoded.push_back(static_cast<uint16_t>(bytes.size()));
    for (size_t k = 0; k < 2; ++k)
      table.encoded.push_back(k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0);
  }
  return table;
}

// The library's conversion, through its exported functions.
Conversion LibraryConversion() {
  // Both directions get an explicit length, which sequences and units of value 0 need.
  return Tabulate([](const std::string& s) { return varo::AnsiToWide(s.data(), s.size()); },
                  [](varo::WChar u) { return varo::WideToAnsi(&u, 1); });
}

#if defined(_WIN32)
// The system calls on the ANSI code page, without flags.
Conversion SystemConversion() {
  return Tabulate(
      [](const std::string& s) {
        wchar_t units[4];
        const int n =
            MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), units, 4);
        // The call returns 0 on failure; the entry then has count 0 and shows up in a report as
        // nothing.
        return varo::WString(units, n > 0 ? n : 0);
      },
      [](varo::WChar u) {
        char bytes[4];
        // With no default character given, the system puts in its own for a unit that has no code
        // in the page.
        const int n = WideCharToMultiByte(CP_ACP, 0, &u, 1, bytes, 4, nullptr, nullptr);
        return std::string(bytes, n > 0 ? n : 0);
      });
}
#endif

std::string Serialize(const Conversion& table) {
  std::string bytes;
  // The order, decoded then encoded, is the file's whole structure: there is no header, and
  // Deserialize finds the border by counting.
  for (const std::vector<uint16_t>* part : {&table.decoded, &table.encoded}) {
    for (uint16_t value : *part) {
      // Low byte first, whatever the machine's own order: 0x4E2D is stored as 2D 4E.
      bytes += static_cast<char>(value & 0xFF);
      bytes += static_cast<char>(value >> 8);
    }
  }
  return bytes;
}

bool Deserialize(const std::string& bytes, Conversion& table) {
  // The exact size is the only check on the format: (65,792 + 65,536) entries of three 2-byte
  // values are 787,968 bytes. A file of another size is refused before the table is touched.
  if (bytes.size() != 2 * 3 * (kSequences + 0x10000)) return false;
  std::vector<uint16_t> values(bytes.size() / 2);
  // Reverses Serialize: 2D 4E becomes 0x4E2D. The casts to unsigned char keep a byte of 0x80 or
  // more from being sign-extended and setting the upper bits of the value.
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  table.decoded.assign(values.begin(), values.begin() + 3 * kSequences);
  table.encoded.assign(values.begin() + 3 * kSequences, values.end());
  return true;
}

// Prints an entry's values, for example 2, 0x81, 0x3C with width 2 as " 81 3C". The count in
// entry[0] must not exceed the values that follow it. Width 4 is meant for code units, 2 for
// bytes.
std::string Hex(const uint16_t* entry, int width) {
  std::string text;
  char item[8];
  for (uint16_t k = 0; k < entry[0]; ++k) {
    std::snprintf(item, sizeof item, width == 4 ? " %04X" : " %02X", entry[1 + k]);
    text += item;
  }
  return text.empty() ? " (nothing)" : text;
}

// The one deliberate difference between the library and the Windows calls:
// a lead byte followed by an ASCII byte that makes no character with it. The
// calls give one "?" for both and lose the ASCII byte ("<" or a quote would
// change how a message parses); the library gives "?" and keeps the byte.
bool IsDeliberateDifference(size_t sequence, const uint16_t* library, const uint16_t* system) {
  // A single byte has no second one that could be lost, so a difference there is a real one.
  if (sequence < 0x100) return false;
  // Recovers the second byte from the index. For the pair 81 3C the library must give "?" and "<",
  // an entry of 2, 3F, 3C, and the system 1, 3F; only then does the difference count as the
  // intended one.
  const unsigned second = (sequence - 0x100) & 0xFF;
  return second < 0x80 && system[0] == 1 && system[1] == '?' && library[0] == 2 &&
         library[1] == '?' && library[2] == second;
}

// Compares two conversions entry by entry; `deliberate` counts the entries
// where `b` is the system conversion and differs from the library `a` as
// IsDeliberateDifference says (nullptr: no difference is allowed).
testing::AssertionResult Agree(const Conversion& a, const Conversion& b, size_t* deliberate) {
  // The order of the arguments matters when deliberate is given: with the two exchanged, the
  // intended differences would be reported as faults.
  std::string report;
  size_t differences = 0;
  for (size_t i = 0; i < kSequences; ++i) {
    const uint16_t* x = &a.decoded[3 * i];
    const uint16_t* y = &b.decoded[3 * i];
    // The counts are compared first, so the second comparison covers only as many values as both
    // entries have.
    if (x[0] == y[0] && std::equal(x + 1, x + 1 + x[0], y + 1)) continue;
    if (deliberate && IsDeliberateDifference(i, x, y)) {
      ++*deliberate;
      continue;
    }
    // Differences are counted to the end, but only the first 20 are described, so that a wrong
    // table does not flood the log. The loop for encoding shares the counter and the limit.
    if (++differences <= 20) {
      const std::string s = SequenceAt(i);
      // Put into the form of a table entry, count first, so that Hex can print the sequence as
      // well.
      const uint16_t bytes[3] = {
          static_cast<uint16_t>(s.size()), static_cast<unsigned char>(s[0]),
          static_cast<uint16_t>(s.size() > 1 ? static_cast<unsigned char>(s[1]) : 0)};
      report += "\n  decode" + Hex(bytes, 2) + ":" + Hex(x, 4) + " /" + Hex(y, 4);
    }
  }
  // No exception applies in this direction: the library must encode each unit just as the other
  // side does.
  for (uint32_t u = 0; u < 0x10000; ++u) {
    const uint16_t* x = &a.encoded[3 * u];
    const uint16_t* y = &b.encoded[3 * u];
    if (x[0] == y[0] && std::equal(x + 1, x + 1 + x[0], y + 1)) continue;
    if (++differences <= 20) {
      const uint16_t unit[2] = {1, static_cast<uint16_t>(u)};
      report += "\n  encode" + Hex(unit, 4) + ":" + Hex(x, 2) + " /" + Hex(y, 2);
    }
  }
  if (differences == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << differences << " entries differ (first: ours / theirs)" << report;
}

// 126 lead bytes (0x81-0xFE) and the 64 bytes 0x01-0x3F and 0x7F: every pair
// of them is no character, and the Windows calls give one "?" for it.
constexpr size_t kDeliberateDifferences = 126 * 64;

#if defined(_WIN32)
TEST(InteropCodePage, LibraryAgreesWithTheWindowsCalls) {
  // SystemConversion uses the ANSI code page of the running system, so under another page the
  // comparison would say nothing about the library.
  if (GetACP() != 936) {
    // VARO_EXPECT_ACP=936: the scripts that run this under Wine want code page 936.
    if (Env("VARO_EXPECT_ACP") == "936") FAIL() << "the ANSI code page is " << GetACP();
    GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 936";
  }
  size_t deliberate = 0;
  EXPECT_TRUE(Agree(LibraryConversion(), SystemConversion(), &deliberate));
  // 126 * 64 = 8,064. Agree already passes if the intended differences are fewer or more; the
  // exact number makes such a change show.
  EXPECT_EQ(deliberate, kDeliberateDifferences);
}
#endif

TEST(InteropCodePage, WrittenForTheOtherBuild) {
  const std::string dir = Env("VARO_INTEROP_WRITE");
  if (dir.empty()) GTEST_SKIP() << "VARO_INTEROP_WRITE names no folder";
  ASSERT_TRUE(WriteFile(dir + "/codepage-library.bin", Serialize(LibraryConversion())));
#if defined(_WIN32)
  // Only this build can make the table of the system calls, so it is exported for the Linux side
  // to compare its own library with.
  ASSERT_TRUE(WriteFile(dir + "/codepage-system.bin", Serialize(SystemConversion())));
#endif
}

TEST(InteropCodePage, AgreesWithTheOtherBuild) {
  VARO_REQUIRE_PEER(dir);
  const Conversion ours = LibraryConversion();
  std::string bytes;
  Conversion theirs;
  ASSERT_TRUE(ReadFile(dir + "/codepage-library.bin", bytes)) << dir;
  ASSERT_TRUE(Deserialize(bytes, theirs));
  // The two library tables have to be identical: with nullptr even the intended difference from
  // the system calls counts as a failure.
  EXPECT_TRUE(Agree(ours, theirs, nullptr)) << "the two builds' library conversions";
  // The Linux library against the Windows calls, on whichever side this is.
#if defined(_WIN32)
  const Conversion& linux_library = theirs;
  // Computed on the spot, while the Linux library's table comes from the peer's file; on Linux it
  // is the other way round.
  const Conversion system = SystemConversion();
#else
  const Conversion& linux_library = ours;
  Conversion system;
  // Reuses the buffer of the first file, which ReadFile clears. The file exists only in a Windows
  // build's output, so a run against another Linux build fails here.
  ASSERT_TRUE(ReadFile(dir + "/codepage-system.bin", bytes)) << "the peer is no Windows build";
  ASSERT_TRUE(Deserialize(bytes, system));
#endif
  size_t deliberate = 0;
  EXPECT_TRUE(Agree(linux_library, system, &deliberate)) << "the Linux library, the Windows calls";
  EXPECT_EQ(deliberate, kDeliberateDifferences);
}

}  // namespace
