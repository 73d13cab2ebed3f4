// Terminal inventory: base data, software and the seven hardware classes.
// Answers are built as an agent builds them, with the parameter operations,
// and carried through the ANSI bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "client/base_inventory.h"
#include "client/hardware_inventory.h"
#include "client/software_inventory.h"
#include "support/table_roundtrip.h"

using roundtrip::Texts;
using testwide::U8;
using testwide::W;
using varo::detail::Field;
using varo::detail::FieldTable;
using varo::detail::RecordList;

namespace {

// ---- Building answers ----

using Keys = std::vector<std::pair<std::string, std::string>>;

// The bytes of `agent`'s document, as the receiver converts them back.
varo::WString Carry(CPtcParse& agent) {
  // The 65536-byte buffer's size goes in as the capacity and SerializeAnsi puts the written size,
  // terminator included, back into length, hence length - 1 for the conversion. The check is an
  // EXPECT because gtest's ASSERT macros need a function returning void.
  std::vector<char> bytes(1 << 16);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  EXPECT_EQ(agent.SerializeAnsi(bytes.data(), length), PTC_OK);
  return varo::AnsiToWide(bytes.data(), length - 1);
}

// Writes each entry's keys under <section>\item<i> (from 0) as strings.
void WriteEntries(CPtcParse& agent, const std::string& section, const std::vector<Keys>& entries) {
  // The section must be empty or end with a backslash, since "item" is appended straight to it:
  // "prm_hardware\cpu\" gives prm_hardware\cpu\item0\cpu_manu for the first entry. An entry's
  // position is its item number, so reordering the vector renumbers the answer.
  for (size_t i = 0; i < entries.size(); ++i)
    for (const auto& [key, value] : entries[i])
      agent.SetParamString(W(section + "item" + std::to_string(i) + "\\" + key).c_str(),
                           W(value).c_str());
}

// A hardware answer with the devices of one class, parsed by the console.
CCltProtocol HardwareAnswer(const std::string& branch, const std::vector<Keys>& devices) {
  // Two protocol objects keep the sides apart: the console sees nothing but the carried text. The
  // prm_hardware branch is made before the entries, so it is asked for even when the device list
  // is empty. Callers read from the returned console after the local text is gone.
  CCltProtocol agent, console;
  agent.StartMessage(CMD_TERM_QUERY);
  agent.SetParamBranch(W("prm_hardware").c_str());
  WriteEntries(agent, "prm_hardware\\" + branch + "\\", devices);
  const varo::WString text = Carry(agent);
  EXPECT_EQ(console.TermHWInfoResponseInit(text.c_str(), 1), PTC_OK);
  return console;
}

// The rows of an inventory table, for the round-trip support.
struct FieldRows {
  explicit FieldRows(FieldTable rows) : table(rows) {}
  FieldTable table;
};

// Record storage for `count` records of `size` bytes, filled with 0x55.
struct Records {
  // Rounds up to whole 8-byte words: 3 records of 10 bytes need 30 bytes, and (30 + 7) / 8 gives 4
  // words, or 32 bytes. The fill covers the spare bytes at the end too.
  Records(size_t count, size_t size) : words((count * size + 7) / 8) {
    std::memset(words.data(), 0x55, words.size() * 8);
  }
  void* data() { return words.data(); }
  template <class T>
  T& at(size_t i) {
    // The index steps by sizeof(T), so T has to be the record type whose size was given to the
    // constructor.
    return reinterpret_cast<T*>(words.data())[i];
  }
  // Words instead of bytes give the records 8-byte alignment, and let a test compare the whole
  // storage with a saved copy by ==.
  std::vector<uint64_t> words;
};

// ---- The hardware classes ----

using Reader = int32_t (*)(CCltProtocol&, void*, uint32_t&);

// Ties together what a test needs to treat the classes alike: the branch name below prm_hardware,
// the record list with its section, field table and record size, and a reader of one common
// signature. The list is held by reference, so it has to outlive the entry.
struct HardwareClass {
  const char* branch;
  const RecordList& list;
  Reader read;
};

// Taking the member function as a template argument gives each instantiation the plain Reader
// signature, so typed readers fit in one table. The void pointer must point at records of type
// Record; the cast back is unchecked. The count passes through by reference in both directions.
template <class Record, int32_t (CCltProtocol::*Read)(Record*, uint32_t&)>
int32_t ReadAs(CCltProtocol& p, void* records, uint32_t& count) {
  return (p.*Read)(static_cast<Record*>(records), count);
}

// The first entry has a special role: Class falls back to it, and ListBoundsComeFirst compares
// against its address to pick a class other than the one under test. Moving "cpu" from the front
// would make that test choose "cpu" as the other class for "cpu" itself.
const HardwareClass kClasses[] = {
    {"cpu", varo::detail::kCpuList, ReadAs<TermCpuInfo, &CCltProtocol::GetTermCpuResponseParam>},
    {"audio_card", varo::detail::kSoundCardList,
     ReadAs<TermSoundCardInfo, &CCltProtocol::GetTermSoundCrdResponseParam>},
    {"display_card", varo::detail::kDisplayCardList,
     ReadAs<TermDisplayCardInfo, &CCltProtocol::GetTermDisplayCrdResponseParam>},
    {"ram", varo::detail::kMemoryList,
     ReadAs<TermMemoryInfo, &CCltProtocol::GetTermMemoryResponseParam>},
    {"logical_disk", varo::detail::kLogicalDiskList,
     ReadAs<TermLogicalDiskInfo, &CCltProtocol::GetTermLogicalDskResponseParam>},
    {"hdd", varo::detail::kPhysicalDiskList,
     ReadAs<TermPhysicalDiskInfo, &CCltProtocol::GetTermPhysicalDskResponseParam>},
    {"net_card", varo::detail::kNetworkCardList,
     ReadAs<TermNetworkCardInfo, &CCltProtocol::GetTermNetworkCrdResponseParam>},
};

// An unknown branch is recorded as a test failure, and the first class is returned so that the
// caller still gets a valid reference and the run goes on.
const HardwareClass& Class(const std::string& branch) {
  for (const HardwareClass& c : kClasses)
    if (branch == c.branch) return c;
  ADD_FAILURE() << "no class " << branch;
  return kClasses[0];
}

TEST(HardwareInventory, EveryClassRoundTripsThroughTheAnsiBytes) {
  struct Case {
    Texts texts;
    uint32_t number;
  } cases[] = {{Texts::Typical, 5}, {Texts::Full, 0x7FFFFFF0u}, {Texts::Typical, 0xFFFFFFF0u}};
  for (const HardwareClass& c : kClasses) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(c.branch) + " " + std::to_string(k.number));
      const FieldRows rows(c.list.table);
      Records written(1, c.list.recordSize), before(2, c.list.recordSize),
          read(2, c.list.recordSize);
      roundtrip::Fill(written.data(), rows.table, k.texts, k.number);
      CCltProtocol agent, console;
      agent.StartMessage(CMD_TERM_QUERY);
      for (uint32_t item : {0u, 1u})
        for (const Field& f : rows.table)
          ASSERT_EQ(varo::detail::WriteField(varo::detail::Own(agent),
                                             varo::detail::ItemPrefix(c.list.section, item),
                                             written.data(), f),
                    PTC_OK);
      const varo::WString text = Carry(agent);
      ASSERT_EQ(console.TermHWInfoResponseInit(text.c_str(), 1), PTC_OK);
      uint32_t count = 2;
      ASSERT_EQ(c.read(console, read.data(), count), PTC_OK);
      ASSERT_EQ(count, 2u);
      for (size_t i = 0; i < 2; ++i)
        for (const Field& f : rows.table)
          EXPECT_TRUE(roundtrip::FieldReadBack(
              f, written.data(), static_cast<unsigned char*>(read.data()) + i * c.list.recordSize,
              before.data(), true));
    }
  }
}

// Pins how status and count relate. A device lacking a required value is dropped from the count,
// yet the status is that of the last counted read, so an error may come with usable records. A
// processor without frequency gives PTC_ERR_PATH with count 1 when it is last, but PTC_OK with
// count 1 when a complete one follows it.
TEST(HardwareInventory, LastCountedReadIsTheResult) {
  // The name has 256 characters, more than the text fields it is put into accept; the address has
  // 17, which the MAC field still takes, while one more digit makes it too long.
  const std::string name256(256, 'n'), mac17 = "00-1A-2B-3C-4D-5E";
  const Keys cpu = {{"cpu_manu", "A"}, {"cpu_type", "T"}, {"cpu_freq", "2400"}};
  const Keys cpuNoFreq = {{"cpu_manu", "B"}, {"cpu_type", "T"}};
  const Keys ram = {{"ram_size", "4096"}, {"ram_type", "DDR4"}};
  // The symbol is a character code written in decimal: 67 is the letter C.
  const Keys disk = {{"logical_disk_symbol", "67"},     {"logical_disk_type", "3"},
                     {"logical_disk_name", "System"},   {"logical_disk_format", "NTFS"},
                     {"logical_disk_total_size", "10"}, {"logical_disk_free_size", "5"},
                     {"logical_disk_volume", "1"}};
  // Works on a copy, so the base key lists stay complete for the other cases. The calls can be
  // nested to remove several keys.
  auto without = [](Keys keys, const std::string& key) {
    for (auto it = keys.begin(); it != keys.end(); ++it)
      if (it->first == key) {
        // Erasing invalidates the iterator, so the loop has to stop right here; one match is
        // enough because the lists above hold no key twice.
        keys.erase(it);
        break;
      }
    return keys;
  };
  // Replaces the value in place and keeps the key order. A key that is not in the list leaves the
  // copy unchanged, so a misspelt one would silently test the base list.
  auto with = [](Keys keys, const std::string& key, const std::string& value) {
    for (auto& k : keys)
      if (k.first == key) k.second = value;
    return keys;
  };
  struct Case {
    const char* name;
    const char* branch;
    std::vector<Keys> devices;
    // Status and count are expected separately because neither follows from the other: an empty
    // processor type gives PTC_OK although that device is dropped, and a module without type gives
    // PTC_ERR_PATH although it is kept.
    int32_t status;
    uint32_t count;
  } cases[] = {
      {"second processor without frequency", "cpu", {cpu, cpuNoFreq}, PTC_ERR_PATH, 1},
      {"first processor without frequency", "cpu", {cpuNoFreq, cpu}, PTC_OK, 1},
      {"last processor with an empty type", "cpu", {cpu, with(cpu, "cpu_type", "")}, PTC_OK, 1},
      {"last processor with an empty frequency",
       "cpu",
       {cpu, with(cpu, "cpu_freq", "")},
       PTC_OK,
       1},
      {"last manufacturer too long",
       "cpu",
       {cpu, with(cpu, "cpu_manu", name256)},
       PTC_ERR_BUFFER,
       1},
      {"last module without type", "ram", {ram, without(ram, "ram_type")}, PTC_ERR_PATH, 2},
      {"last module type too long",
       "ram",
       {ram, with(ram, "ram_type", name256)},
       PTC_ERR_BUFFER,
       2},
      {"first module without size", "ram", {without(ram, "ram_size"), ram}, PTC_OK, 1},
      {"last disk without volume",
       "logical_disk",
       {disk, without(disk, "logical_disk_volume")},
       PTC_ERR_PATH,
       2},
      {"uncounted optional keys missing",
       "logical_disk",
       {without(without(disk, "logical_disk_name"), "logical_disk_free_size")},
       PTC_OK,
       1},
      {"disk without type", "logical_disk", {without(disk, "logical_disk_type")}, PTC_ERR_PATH, 0},
      {"17-character MAC address",
       "net_card",
       {{{"net_card_desc", "NIC"}, {"net_card_mac", mac17}}},
       PTC_OK,
       1},
      {"18-character MAC address last",
       "net_card",
       {{{"net_card_desc", "NIC"}, {"net_card_mac", mac17}},
        {{"net_card_desc", "NIC"}, {"net_card_mac", mac17 + "0"}}},
       PTC_ERR_BUFFER,
       1},
      {"disk without serial number",
       "hdd",
       {{{"hdd_type", "SSD"}, {"hdd_size", "512"}, {"hdd_sn", "S1"}},
        {{"hdd_type", "SSD"}, {"hdd_size", "512"}}},
       PTC_ERR_PATH,
       1},
      {"sound card with an empty type", "audio_card", {{{"audio_card_type", ""}}}, PTC_OK, 0},
      {"display card without size",
       "display_card",
       {{{"display_card_type", "GPU"}}},
       PTC_ERR_PATH,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HardwareClass& cls = Class(c.branch);
    CCltProtocol console = HardwareAnswer(c.branch, c.devices);
    // There is room for exactly the devices written, so a PTC_ERR_BUFFER in this table comes from
    // a value that is too long and not from the list bound.
    Records records(c.devices.size(), cls.list.recordSize);
    uint32_t count = static_cast<uint32_t>(c.devices.size());
    EXPECT_EQ(cls.read(console, records.data(), count), c.status);
    EXPECT_EQ(count, c.count);
  }
}

TEST(HardwareInventory, FieldValues) {
  // A dropped device's record is taken by the next one.
  CCltProtocol console =
      HardwareAnswer("cpu", {{{"cpu_manu", "first"}, {"cpu_type", "T"}},
                             {{"cpu_manu", "second"}, {"cpu_type", "T2"}, {"cpu_freq", "-1"}}});
  // The array is left uninitialised, so the checks on cpus[0] make sense only after the asserted
  // status and count.
  TermCpuInfo cpus[2];
  uint32_t count = 2;
  ASSERT_EQ(console.GetTermCpuResponseParam(cpus, count), PTC_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(U8(cpus[0].cpu_manu), "second");
  EXPECT_EQ(U8(cpus[0].cpu_type), "T2");
  // The text "-1" wraps to the largest unsigned 32-bit value instead of being refused.
  EXPECT_EQ(cpus[0].cpu_freq, 0xFFFFFFFFu);

  // Drive letters keep the low 16 bits; missing optional keys are emptied or 0.
  console = HardwareAnswer("logical_disk",
                           {{{"logical_disk_symbol", "67"}, {"logical_disk_type", "2"}},
                            {{"logical_disk_symbol", "65603"}, {"logical_disk_type", "65539"}}});
  // The 0x55 filling matters here: the zeros and empty texts expected below can only be there if
  // the reader wrote them for the missing keys.
  Records disks(2, sizeof(TermLogicalDiskInfo));
  count = 2;
  ASSERT_EQ(console.GetTermLogicalDskResponseParam(&disks.at<TermLogicalDiskInfo>(0), count),
            PTC_ERR_PATH);  // no volume: counted, and the last counted read
  ASSERT_EQ(count, 2u);
  // Both disks should show letter 67: the second was sent as 65603, which is 65536 + 67.
  for (size_t i = 0; i < 2; ++i) {
    const TermLogicalDiskInfo& d = disks.at<TermLogicalDiskInfo>(i);
    EXPECT_EQ(d.logical_disk_symbol, 67);
    EXPECT_EQ(d.logical_disk_name[0], 0);
    EXPECT_EQ(d.logical_disk_format[0], 0);
    EXPECT_EQ(d.logical_disk_total_size, 0u);
    EXPECT_EQ(d.logical_disk_free_size, 0u);
    EXPECT_EQ(d.logical_disk_volume, 0u);
  }
  // The type is cut the same way: 65539 - 65536 = 3.
  EXPECT_EQ(disks.at<TermLogicalDiskInfo>(1).logical_disk_type, 3);

  // A module without type is still counted: its size is stored, its type is emptied, and the
  // missing key shows in the status alone.
  console = HardwareAnswer("ram", {{{"ram_size", "8192"}}});
  Records ram(1, sizeof(TermMemoryInfo));
  count = 1;
  EXPECT_EQ(console.GetTermMemoryResponseParam(&ram.at<TermMemoryInfo>(0), count), PTC_ERR_PATH);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ram.at<TermMemoryInfo>(0).ram_size, 8192u);
  EXPECT_EQ(ram.at<TermMemoryInfo>(0).ram_type[0], 0);
}

// Checks that a list too long for the storage, a zero count, a null pointer and a missing branch
// are refused before a record or the count is changed.
TEST(HardwareInventory, ListBoundsComeFirst) {
  for (const HardwareClass& c : kClasses) {
    SCOPED_TRACE(c.branch);
    const FieldRows rows(c.list.table);
    // Gives the value "1" to every key in the class's table, which serves text and number fields
    // alike, so that no device is dropped for a missing value.
    Keys device;
    for (const Field& f : rows.table)
      device.emplace_back(U8(f.key), "1");
    CCltProtocol console = HardwareAnswer(c.branch, {device, device, device});
    Records records(2, c.list.recordSize);
    // A copy of the 0x55 pattern; comparing it after the refused calls shows that none of them
    // wrote even part of a record.
    const std::vector<uint64_t> untouched = records.words;
    uint32_t count = 2;
    // Three devices against room for two: the reader refuses the whole list instead of filling the
    // two records it could.
    EXPECT_EQ(c.read(console, records.data(), count), PTC_ERR_BUFFER);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(records.words, untouched);
    count = 0;
    EXPECT_EQ(c.read(console, records.data(), count), PTC_ERR_PARAM);
    count = 3;
    EXPECT_EQ(c.read(console, nullptr, count), PTC_ERR_PARAM);
    // Every child of the class branch counts: the odd one is looked for as item3.
    console.SetParamBranch(W(std::string("prm_hardware\\") + c.branch + "\\other").c_str());
    // Room for four is needed because the extra child raises the number of children to four; with
    // three records the bound check would answer PTC_ERR_BUFFER first.
    Records four(4, c.list.recordSize);
    count = 4;
    EXPECT_EQ(c.read(console, four.data(), count), PTC_ERR_PATH);
    EXPECT_EQ(count, 3u);
    // Another class only, or no prm_hardware at all: no devices.
    CCltProtocol other = HardwareAnswer(&c == &kClasses[0] ? "ram" : "cpu", {device});
    count = 2;
    EXPECT_EQ(c.read(other, records.data(), count), PTC_ERR_NODE);
    EXPECT_EQ(count, 2u);
    // Starting a new message replaces the document, which removes the prm_hardware branch
    // altogether.
    other.StartMessage(CMD_TERM_QUERY);
    EXPECT_EQ(c.read(other, records.data(), count), PTC_ERR_NODE);
    EXPECT_EQ(records.words, untouched);
  }
}

// Separates three outcomes of the init call: a wrong code is reported but the document is usable,
// a text without a code or cut short gives PTC_ERR_NODE, and bad arguments are refused without
// touching the document.
TEST(HardwareInventory, InitKeepsAnswersOfOtherCodes) {
  CCltProtocol p;
  // An answer with another code: PTC_ERR_CMD, and the reads work on it anyway.
  CCltProtocol agent;
  agent.StartMessage(CMD_SW_INFO);
  WriteEntries(agent, "prm_hardware\\audio_card\\", {{{"audio_card_type", "HDA"}}});
  const varo::WString text = Carry(agent);
  EXPECT_EQ(p.TermHWInfoResponseInit(text.c_str(), 1), PTC_ERR_CMD);
  TermSoundCardInfo cards[1];
  uint32_t count = 1;
  EXPECT_EQ(p.GetTermSoundCrdResponseParam(cards, count), PTC_OK);
  EXPECT_EQ(U8(cards[0].audio_card_type), "HDA");
  EXPECT_EQ(p.TermHWInfoResponseInit(W("<boot><data/></boot>").c_str(), 1), PTC_ERR_NODE);
  EXPECT_EQ(p.TermHWInfoResponseInit(W("<boot><cmd>16</cmd>").c_str(), 1), PTC_ERR_NODE);
  EXPECT_EQ(p.TermHWInfoResponseInit(nullptr, 1), PTC_ERR_PARAM);
  EXPECT_EQ(p.TermHWInfoResponseInit(text.c_str(), 0), PTC_ERR_PARAM);
  // The text held is that of the last parse, even though it failed; the two calls with bad
  // arguments after it did not replace it.
  EXPECT_EQ(U8(p.GetDocText()), "<boot><cmd>16</cmd>");
}

// ---- Software ----

// A software answer with `entries`, plus `extra` written as is.
varo::WString SoftwareAnswer(const std::vector<Keys>& entries, const char* extra = nullptr,
                             int32_t cmd = CMD_SW_INFO) {
  // Software entries sit directly under the parameters with no branch above them, hence the empty
  // section. The extra path is written after the entries and adds one more element beside them.
  CCltProtocol agent;
  agent.StartMessage(cmd);
  WriteEntries(agent, "", entries);
  if (extra != nullptr) agent.SetParamString(W(extra).c_str(), W("x").c_str());
  return Carry(agent);
}

// Three copies of one record go out and come back through a single call that both parses the text
// and reads the list, with no separate init step as for hardware.
TEST(SoftwareInventory, RoundTripThroughTheAnsiBytes) {
  const FieldRows rows(varo::detail::kSoftwareList.table);
  for (Texts texts : {Texts::Typical, Texts::Full}) {
    // The record standing for the earlier state is zeroed because the vector's records start
    // zeroed as well; the two have to agree for the field comparison.
    tagTermSWInfo written{}, before{};
    std::vector<tagTermSWInfo> read(3);
    // 0x80000000 has just the sign bit set, so it is the smallest value that does not fit a signed
    // 32-bit number.
    roundtrip::Fill(&written, rows.table, texts, 0x80000000u);
    CCltProtocol agent, console;
    agent.StartMessage(CMD_SW_INFO);
    for (uint32_t item = 0; item < 3; ++item)
      ASSERT_EQ(
          varo::detail::WriteFields(varo::detail::Own(agent),
                                    varo::detail::ItemPrefix(nullptr, item), &written, rows.table),
          PTC_OK);
    const varo::WString text = Carry(agent);
    uint32_t count = 3;
    ASSERT_EQ(console.GetTermSWInfoResponseParam(text.c_str(), 1, read.data(), count), PTC_OK);
    ASSERT_EQ(count, 3u);
    for (const tagTermSWInfo& r : read)
      for (const Field& f : rows.table)
        EXPECT_TRUE(roundtrip::FieldReadBack(f, &written, &r, &before, true));
  }
}

TEST(SoftwareInventory, EntriesAndBounds) {
  auto program = [](const std::string& name) {
    return Keys{{"sw_name", name}, {"sw_type", "70000"}, {"sw_size", "-1"}};
  };
  // Has other keys but no name, which is enough for the whole entry to be dropped.
  const Keys nameless = {{"sw_ver", "1.0"}, {"sw_size", "9"}};
  // The nameless entry stands in the middle to show that records are packed: p3 is item3 in the
  // answer but must arrive in records[2].
  const std::vector<Keys> five = {program("p0"), program("p1"), nameless, program("p3"),
                                  program("p4")};
  CCltProtocol console;
  std::vector<tagTermSWInfo> records(5);
  // Filling with 0x55 makes the zero and empty values expected for absent keys prove that the
  // reader cleared them.
  std::memset(records.data(), 0x55, records.size() * sizeof records[0]);
  uint32_t count = 5;
  ASSERT_EQ(
      console.GetTermSWInfoResponseParam(SoftwareAnswer(five).c_str(), 1, records.data(), count),
      PTC_OK);
  ASSERT_EQ(count, 4u);
  const char* names[] = {"p0", "p1", "p3", "p4"};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(U8(records[i].sw_name), names[i]);
    EXPECT_EQ(records[i].sw_type, 4464);  // 70000 keeps its low 16 bits
    EXPECT_EQ(records[i].sw_size, 0xFFFFFFFFu);
    EXPECT_EQ(records[i].sw_run, 0u);  // absent: 0
    EXPECT_EQ(records[i].sw_ver[0], 0);
    EXPECT_EQ(records[i].sw_folder[0], 0);
  }

  // Five entries, four records: nothing touched.
  std::vector<tagTermSWInfo> four(4);
  std::memset(four.data(), 0x55, four.size() * sizeof four[0]);
  const std::vector<tagTermSWInfo> untouched = four;
  // The bound is checked against all entries, before nameless ones are dropped: four would be kept
  // here and would fit, but the five found are refused.
  count = 4;
  EXPECT_EQ(console.GetTermSWInfoResponseParam(SoftwareAnswer(five).c_str(), 1, four.data(), count),
            PTC_ERR_BUFFER);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::memcmp(four.data(), untouched.data(), four.size() * sizeof four[0]), 0);

  // An element of another name is an entry too; item2 is then looked for.
  count = 4;
  // There are three elements, so items 0 to 2 are read, and the absent item2 is dropped as
  // nameless. The status stays PTC_OK, unlike the hardware lists, where a missing item at the end
  // gives PTC_ERR_PATH.
  EXPECT_EQ(
      console.GetTermSWInfoResponseParam(
          SoftwareAnswer({program("a"), program("b")}, "other").c_str(), 1, four.data(), count),
      PTC_OK);
  EXPECT_EQ(count, 2u);
  // An empty name drops its entry like a missing one.
  count = 4;
  EXPECT_EQ(console.GetTermSWInfoResponseParam(SoftwareAnswer({program("")}).c_str(), 1,
                                               four.data(), count),
            PTC_OK);
  // A list whose entries are all dropped is a success with count 0, whereas an answer with no
  // entries at all is PTC_ERR_NODE, as the Failures test shows.
  EXPECT_EQ(count, 0u);
}

// The first part covers answers that are refused for their content, with the count left as it was;
// the second covers bad arguments, which must also leave the console's document alone.
TEST(SoftwareInventory, Failures) {
  std::vector<tagTermSWInfo> records(2);
  struct Case {
    const char* name;
    varo::WString text;
    int32_t status;
  } cases[] = {
      {"wrong code", SoftwareAnswer({{{"sw_name", "a"}}}, nullptr, CMD_TERM_QUERY), PTC_ERR_CMD},
      {"empty list", SoftwareAnswer({}), PTC_ERR_NODE},
      {"no cmd", W("<boot><data><param><item0/></param></data></boot>"), PTC_ERR_NODE},
      {"not well formed", W("<boot><cmd>32</cmd><data>"), PTC_ERR_NODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol console;
    uint32_t count = 2;
    EXPECT_EQ(console.GetTermSWInfoResponseParam(c.text.c_str(), 1, records.data(), count),
              c.status);
    EXPECT_EQ(count, 2u);
  }
  CCltProtocol console;
  // Gives the console a recognisable document of its own, so that a refused call which had parsed
  // the valid text first would show up in the final comparison.
  console.StartMessage(3);
  const varo::WString before = console.GetDocText();
  const varo::WString text = SoftwareAnswer({{{"sw_name", "a"}}});
  uint32_t count = 2, zero = 0;
  EXPECT_EQ(console.GetTermSWInfoResponseParam(nullptr, 1, records.data(), count), PTC_ERR_PARAM);
  EXPECT_EQ(console.GetTermSWInfoResponseParam(text.c_str(), 0, records.data(), count),
            PTC_ERR_PARAM);
  EXPECT_EQ(console.GetTermSWInfoResponseParam(text.c_str(), 1, nullptr, count), PTC_ERR_PARAM);
  EXPECT_EQ(console.GetTermSWInfoResponseParam(text.c_str(), 1, records.data(), zero),
            PTC_ERR_PARAM);
  EXPECT_EQ(console.GetDocText(), before);
}

// ---- Base data ----

Keys BaseKeys() {
  // The values are chosen to strain the path: a name outside ASCII for the byte conversion, angle
  // brackets that must be escaped in XML, and a system number above 16 bits.
  return {{"term_name", "终端01"},     {"term_os", "70000"}, {"term_group", "g<1>"},
          {"term_os_core_ver", "6.1"}, {"varo_ver", "2.0"},  {"mgr_version", "3.0"},
          {"tel_version", "4.0"},      {"ie_version", "8.0"}};
}

varo::WString BaseAnswer(const Keys& keys, int32_t cmd = CMD_TERM_QUERY) {
  // Base data is a single record, so the keys hang directly below prm_base without item numbers.
  CCltProtocol agent;
  agent.StartMessage(cmd);
  agent.SetParamBranch(W("prm_base").c_str());
  for (const auto& [key, value] : keys)
    agent.SetParamString(W("prm_base\\" + key).c_str(), W(value).c_str());
  return Carry(agent);
}

TEST(BaseInventory, RoundTripThroughTheAnsiBytes) {
  const FieldRows rows(varo::detail::kBaseTable);
  for (Texts texts : {Texts::Typical, Texts::Full}) {
    TermBaseInfo written{}, read{}, before{};
    roundtrip::Fill(&written, rows.table, texts, 3);
    CCltProtocol agent, console;
    agent.StartMessage(CMD_TERM_QUERY);
    ASSERT_EQ(
        varo::detail::WriteFields(varo::detail::Own(agent), W("prm_base\\"), &written, rows.table),
        PTC_OK);
    const varo::WString text = Carry(agent);
    ASSERT_EQ(console.GetTermBaseInfoResponseParam(text.c_str(), 1, &read), PTC_OK);
    for (const Field& f : rows.table)
      EXPECT_TRUE(roundtrip::FieldReadBack(f, &written, &read, &before, true));
    // The one-argument form reads what the own document holds.
    TermBaseInfo again{};
    // Loads the document in a separate step, since the one-argument form takes no text.
    ASSERT_EQ(console.ParseInit(text.c_str(), 1), PTC_OK);
    ASSERT_EQ(console.GetTermBaseInfoResponseParam(&again), PTC_OK);
    // Compares whole structures as bytes, which is why both records start zeroed.
    EXPECT_EQ(std::memcmp(&again, &read, sizeof read), 0);
  }
}

TEST(BaseInventory, Rules) {
  // Rebuilds the complete key list with one key changed: a null value leaves the key out, while an
  // empty string keeps it with an empty value. The order of the keys is preserved.
  auto with = [](const std::string& key, const char* value) {
    Keys keys;
    for (auto& k : BaseKeys())
      if (k.first != key) {
        keys.push_back(k);
      } else if (value != nullptr) {
        keys.emplace_back(key, value);
      }
    return keys;
  };
  const std::string long256(256, 'v');
  struct Case {
    const char* name;
    Keys keys;
    int32_t status;
  } cases[] = {
      {"complete", BaseKeys(), PTC_OK},
      {"empty group", with("term_group", ""), PTC_OK},
      {"no group", with("term_group", nullptr), PTC_OK},
      {"no ie_version", with("ie_version", nullptr), PTC_ERR_PATH},
      {"ie_version too long", with("ie_version", long256.c_str()), PTC_ERR_BUFFER},
      {"no name", with("term_name", nullptr), PTC_ERR_MISSING},
      {"empty name", with("term_name", ""), PTC_ERR_MISSING},
      {"name too long", with("term_name", long256.c_str()), PTC_ERR_MISSING},
      {"no system", with("term_os", nullptr), PTC_ERR_MISSING},
      {"empty system", with("term_os", ""), PTC_ERR_MISSING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol console;
    TermBaseInfo info;
    // The pattern makes sure that an empty group or ie_version seen below was written by the call
    // and was not there beforehand.
    std::memset(&info, 0x55, sizeof info);
    EXPECT_EQ(console.GetTermBaseInfoResponseParam(BaseAnswer(c.keys).c_str(), 1, &info), c.status);
    // Without a usable name or system the call gives PTC_ERR_MISSING and the record's content is
    // not checked. The other errors still come with a filled record, so those cases go on to the
    // field checks.
    if (c.status == PTC_ERR_MISSING) continue;
    EXPECT_EQ(U8(info.term_name), "终端01");
    EXPECT_EQ(info.term_os, 4464);  // 70000 keeps its low 16 bits
    EXPECT_EQ(U8(info.tel_version), "4.0");
    // Stays empty when the answer has no term_group, so a missing group and an empty one are
    // expected to read alike.
    std::string group;
    for (const auto& k : c.keys)
      if (k.first == "term_group") group = k.second;
    EXPECT_EQ(U8(info.term_group), group);
    // Among the cases that get this far, the ones not PTC_OK differ in ie_version alone; whether
    // it was missing or too long, the field must end up empty and not cut off.
    EXPECT_EQ(U8(info.ie_version), c.status == PTC_OK ? "8.0" : "");
  }
}

TEST(BaseInventory, CodeAndArguments) {
  CCltProtocol p;
  TermBaseInfo info{};
  const varo::WString answer = BaseAnswer(BaseKeys());
  EXPECT_EQ(p.GetTermBaseInfoResponseParam(BaseAnswer(BaseKeys(), CMD_SW_INFO).c_str(), 1, &info),
            PTC_ERR_CMD);
  EXPECT_EQ(p.GetTermBaseInfoResponseParam(W("<boot><data/></boot>").c_str(), 1, &info),
            PTC_ERR_NODE);
  // Taken after the failed parse above, so the comparison at the end shows that the four calls
  // with null or zero arguments left the document as it was.
  const varo::WString before = p.GetDocText();
  EXPECT_EQ(p.GetTermBaseInfoResponseParam(nullptr, 1, &info), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetTermBaseInfoResponseParam(answer.c_str(), 0, &info), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetTermBaseInfoResponseParam(answer.c_str(), 1, nullptr), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetTermBaseInfoResponseParam(nullptr), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetDocText(), before);
}

// ---- Requests ----

TEST(InventoryRequests, WireFormAndArguments) {
  // The prologue shared by the three requests. Base data and hardware both use code 16 and differ
  // in the branch they name; software has its own code and an empty data element.
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n";
  struct Case {
    const char* name;
    int32_t (CCltProtocol::*build)(char*, uint32_t&);
    std::string text;
  } cases[] = {
      {"base data", &CCltProtocol::SetTermBaseInfoRequestParam,
       head + "<cmd>16</cmd>\r\n<data>\r\n<param>\r\n<prm_base type=\"r\"></prm_base>\r\n"
              "</param>\r\n</data>\r\n</boot>\r\n"},
      {"software", &CCltProtocol::SetTermSWInfoRequestParam,
       head + "<cmd>32</cmd>\r\n<data/>\r\n</boot>\r\n"},
      {"hardware", &CCltProtocol::SetTermHWInfoRequestParam,
       head + "<cmd>16</cmd>\r\n<data>\r\n<param>\r\n<prm_hardware type=\"r\"></prm_hardware>\r\n"
              "</param>\r\n</data>\r\n</boot>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol p;
    char bytes[256];
    // The length is capacity on the way in and written size on the way out, so it has to be set
    // before the call.
    uint32_t length = sizeof bytes, zero = 0;
    ASSERT_EQ((p.*c.build)(bytes, length), PTC_OK);
    EXPECT_EQ(std::string(bytes), c.text);
    // The reported size counts the terminating zero, one more than the text's length.
    EXPECT_EQ(length, c.text.size() + 1);
    // Puts a different code into the document, so that the next check can tell whether the refused
    // call built anything.
    p.StartMessage(3);
    EXPECT_EQ((p.*c.build)(nullptr, length), PTC_ERR_PARAM);
    // The code element follows the prologue directly, so finding it at head.size() shows that the
    // document with code 3 is still in place.
    EXPECT_EQ(U8(p.GetDocText()).find("<cmd>3</cmd>"), head.size());  // nothing built
    EXPECT_EQ((p.*c.build)(bytes, zero), PTC_ERR_PARAM);              // built, then refused
    EXPECT_EQ(U8(p.GetDocText()), c.text);
  }
}

}  // namespace
