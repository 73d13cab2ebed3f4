// Process control: the process list in pages (positions carried from call to
// call, items numbered from 0 in every page), the reader's packing rules, and
// the kill command.
#include <gtest/gtest.h>

#include <memory>

#include "client/process_control.h"
#include "support/command_roundtrip.h"

using roundtrip::Texts;
using roundtrip::Values;
using testwide::W;

namespace {

// The same table fills the records and compares them after the round trip, so both steps walk the
// same fields.
const varo::detail::FieldTable& kTable = varo::detail::kProcessTable;

// A terminal's process list: record i filled from the table with number i * 1000.
struct ProcessList {
  // The vector gets its final size here. The list stores addresses of its elements, so growing
  // records later would leave the list pointing at freed memory.
  explicit ProcessList(size_t n, Texts texts = Texts::Typical) : records(n) {
    for (size_t i = 0; i < n; ++i) {
      // The number differs from record to record (0, 1000, 2000 and so on), so a page that starts
      // at the wrong record shows up in the comparisons.
      roundtrip::Fill(&records[i], kTable, texts, static_cast<uint32_t>(i * 1000));
      list.push_back(&records[i]);
    }
  }
  std::vector<ProcessInfo> records;
  // Owns nothing: the entries point into records, so a copied ProcessList would still point into
  // the original.
  varo::PtrList list;
};

// One page as the terminal sends it: PTC_OK and the wide text of its bytes.
int32_t SendPage(CCltProtocol& terminal, const ProcessList& processes, uint32_t& position,
                 uint32_t count, varo::WString& text) {
  // One MiB leaves ample room for a page. On entry length is the capacity; on success it becomes
  // the bytes written, terminator included.
  std::vector<char> bytes(1 << 20);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  const int32_t status =
      terminal.SetTermProcessParam(bytes.data(), length, &processes.list, position, count);
  // The terminator is not part of the text, hence length - 1. On a failure text keeps what the
  // caller had in it.
  if (status == PTC_OK) text = varo::AnsiToWide(bytes.data(), length - 1);
  return status;
}

TEST(ProcessControl, PagesCarryThePositionAndRoundTrip) {
  // Typical and full texts both run, so the paging is checked with short and with long field
  // values.
  for (Texts texts : {Texts::Typical, Texts::Full}) {
    const ProcessList processes(7, texts);
    CCltProtocol terminal, console;
    uint32_t position = 0;
    std::vector<ProcessInfo> seen;
    // Seven processes in pages of three: the positions are 0, 3 and 6 and the counts 3, 3 and 1.
    // The loop ends because each successful call moves position on by count.
    while (position < processes.list.size()) {
      const uint32_t start = position;
      // The last page asks for just what is left. A count beyond the end of the list would give
      // PTC_ERR_CONVERT instead of a short page.
      const uint32_t count = std::min<uint32_t>(3, static_cast<uint32_t>(7 - position));
      varo::WString text;
      ASSERT_EQ(SendPage(terminal, processes, position, count, text), PTC_OK);
      EXPECT_EQ(position, start + count);
      EXPECT_NE(text.find(W("<cmd>40</cmd>")), varo::WString::npos);
      ProcessInfo records[3];
      // In and out: the capacity of records before the call, the number of records filled after
      // it.
      uint32_t filled = 3;
      ASSERT_EQ(console.GetAllProcessParam(text.c_str(), 1, records, filled), PTC_OK);
      ASSERT_EQ(filled, count);
      // The pages are joined in the order sent, so seen[i] must match processes.records[i]
      // although the item names start again at item0 in each page.
      seen.insert(seen.end(), records, records + filled);
    }
    ASSERT_EQ(seen.size(), 7u);
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(roundtrip::RecordReadBack(kTable, &processes.records[i], &seen[i], &seen[i],
                                            [](const varo::detail::Field&) { return true; }));
    }
  }
}

TEST(ProcessControl, EveryPageNumbersItsItemsFromZero) {
  const ProcessList processes(9);
  CCltProtocol terminal;
  // Starting inside the list separates the two numberings: records 5, 6 and 7 travel as item0,
  // item1 and item2, and position ends at 8.
  uint32_t position = 5;
  varo::WString text;
  ASSERT_EQ(SendPage(terminal, processes, position, 3, text), PTC_OK);
  EXPECT_EQ(position, 8u);
  CCltProtocol received;
  ASSERT_EQ(received.ParseInit(text.c_str(), 1), PTC_OK);
  varo::WStringArray names;
  // The empty path lists the children of param itself, which are the items of the page.
  ASSERT_EQ(received.GetParamItems(W("").c_str(), &names), PTC_OK);
  EXPECT_EQ(names, (varo::WStringArray{W("item0"), W("item1"), W("item2")}));
  for (uint32_t k = 0; k < 3; ++k) {
    varo::WChar name[256];
    uint8_t type = 0;
    const varo::WString path =
        W("item") + CPtcXml::FormatInt(static_cast<int32_t>(k)) + W("\\pro_name");
    ASSERT_EQ(received.GetParam(path.c_str(), type, name, 256), PTC_OK);
    // Item k of this page is record 5 + k of the list, so k = 2 must carry the name of record 7.
    EXPECT_EQ(varo::WString(name), varo::WString(processes.records[5 + k].pro_name));
  }
}

TEST(ProcessControl, WriterStops) {
  const ProcessList processes(4);
  // positionAfter is given apart from position because a failed call can still move it: from 3
  // with two items asked of a list of four, it stops at 4.
  struct Case {
    const char* name;
    const varo::PtrList* list;
    uint32_t position, count;
    int32_t status;
    uint32_t positionAfter;
  } cases[] = {
      // The list ends after one item: nothing is serialized.
      {"past the end", &processes.list, 3, 2, PTC_ERR_CONVERT, 4},
      {"at the end", &processes.list, 4, 1, PTC_ERR_CONVERT, 4},
      {"far past the end", &processes.list, 0xFFFFFFFFu, 1, PTC_ERR_CONVERT, 0xFFFFFFFFu},
      {"null list with items", nullptr, 0, 1, PTC_ERR_PARAM, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol terminal;
    // Command 7 marks the document as it was before the call, so the check at the end of the loop
    // can tell whether the writer started a message of its own.
    terminal.StartMessage(7);
    char bytes[4096] = "untouched";
    uint32_t length = sizeof bytes;
    uint32_t position = c.position;
    EXPECT_EQ(terminal.SetTermProcessParam(bytes, length, c.list, position, c.count), c.status);
    // A position far beyond the end stays where it is; adding to 0xFFFFFFFF would wrap to 0 and
    // restart the list.
    EXPECT_EQ(position, c.positionAfter);
    EXPECT_STREQ(bytes, "untouched");
    EXPECT_EQ(length, sizeof bytes);
    int32_t cmd = 0;
    terminal.GetCmd(cmd);
    // PTC_ERR_CONVERT comes after the message was started, so the object's document is already
    // replaced although the caller's bytes are untouched.
    EXPECT_EQ(cmd, c.status == PTC_ERR_PARAM ? 7 : CMD_PROCESS_LIST);  // nothing built on PARAM
  }
  // A null record in the stretch to write is refused before anything is built.
  ProcessList holed(3);
  // With the hole at index 2, position 1 and count 2 reach it, while position 1 and count 1 stop
  // just before it.
  holed.list[2] = nullptr;
  CCltProtocol terminal;
  char bytes[4096];
  uint32_t length = sizeof bytes, position = 1;
  EXPECT_EQ(terminal.SetTermProcessParam(bytes, length, &holed.list, position, 2), PTC_ERR_PARAM);
  EXPECT_EQ(position, 1u);
  // The null entry lies outside this stretch, so it does not matter, and position advances from 1
  // to 2.
  EXPECT_EQ(terminal.SetTermProcessParam(bytes, length, &holed.list, position, 1), PTC_OK);
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(terminal.SetTermProcessParam(nullptr, length, &holed.list, position, 1), PTC_ERR_PARAM);
  length = 0;
  EXPECT_EQ(terminal.SetTermProcessParam(bytes, length, nullptr, position, 0), PTC_ERR_PARAM);
}

// A page whose bytes do not fit leaves the position as it was: the call again
// with the size the buffer reported sends the same processes.
TEST(ProcessControl, PageThatDoesNotFitIsSentAgain) {
  const ProcessList processes(5);
  CCltProtocol terminal, console;
  // 64 bytes are too few for the page but enough for the four bytes in which the needed size is
  // reported.
  std::vector<char> bytes(64);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  uint32_t position = 1;
  ASSERT_EQ(terminal.SetTermProcessParam(bytes.data(), length, &processes.list, position, 2),
            PTC_ERR_BUFFER);
  EXPECT_EQ(position, 1u);
  uint32_t needed = 0;
  // The size stands in the first four bytes as a raw uint32_t. It is copied out because the buffer
  // is a plain char array.
  std::memcpy(&needed, bytes.data(), sizeof needed);
  bytes.resize(needed);
  length = needed;
  // The arguments match the first call because position is still 1. A caller that advanced it
  // after the failure would skip records 1 and 2.
  ASSERT_EQ(terminal.SetTermProcessParam(bytes.data(), length, &processes.list, position, 2),
            PTC_OK);
  EXPECT_EQ(position, 3u);
  const varo::WString text = varo::AnsiToWide(bytes.data(), length - 1);
  ProcessInfo records[2];
  uint32_t count = 2;
  ASSERT_EQ(console.GetAllProcessParam(text.c_str(), 1, records, count), PTC_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(records[0].pid, processes.records[1].pid);
  EXPECT_EQ(records[1].pid, processes.records[2].pid);
}

// A page of no items has no param element: the console answers PTC_ERR_NODE.
TEST(ProcessControl, EmptyPage) {
  CCltProtocol terminal, console;
  uint32_t position = 0;
  varo::WString text;
  // The temporary list lives until the whole statement ends, so the pointer SendPage hands on
  // stays valid during the call.
  ASSERT_EQ(SendPage(terminal, ProcessList(0), position, 0, text), PTC_OK);
  EXPECT_NE(text.find(W("<data/>")), varo::WString::npos);
  ProcessInfo records[2];
  uint32_t count = 2;
  EXPECT_EQ(console.GetAllProcessParam(text.c_str(), 1, records, count), PTC_ERR_NODE);
  // The failed read leaves the capacity in count, so a caller must look at the status before
  // taking count as a number of records.
  EXPECT_EQ(count, 2u);
}

TEST(ProcessControl, ReaderPacksTheUsableItems) {
  const Values full = {
      {"pro_name", "svc.exe"}, {"path", "C:\\svc.exe"}, {"user", "SYSTEM"}, {"pid", "4"}};
  // Prefixes each name with its item, so pro_name in item0 becomes the path item0\pro_name.
  auto item = [](const std::string& name, const Values& values) {
    Values v;
    for (const auto& kv : values)
      v.push_back({name + "\\" + kv.first, kv.second});
    return v;
  };
  auto join = [](std::initializer_list<Values> parts) {
    Values v;
    for (const Values& p : parts)
      v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  // In the first case item1 has an empty name and item2 no pid, so both are skipped and item3
  // lands in records[1]. Its missing path does not matter, and its pid of -1 reads as 0xFFFFFFFF.
  // Command 99 is accepted too.
  struct Case {
    const char* name;
    int32_t cmd;
    Values values;
    // Compared with the number of children, not of usable items: the third case has three children
    // for two records and fails, although one child is named x. A name of 256 characters merely
    // drops its item, giving PTC_OK and no records.
    uint32_t capacity;
    int32_t status;
    std::vector<uint32_t> pids;  // of the records filled, in order
  } cases[] = {
      {"skips and empties",
       99,
       join({item("item0", full), item("item1", {{"pro_name", ""}, {"pid", "11"}}),
             item("item2", {{"pro_name", "nopid"}, {"path", "p"}}),
             item("item3", {{"pro_name", "bare"}, {"pid", "-1"}})}),
       4,
       PTC_OK,
       {4, 0xFFFFFFFFu}},
      // Items numbered from 1, as the policy lists are: item0 is missing and
      // the last item lies beyond the child count.
      {"numbered from 1",
       40,
       join({item("item1", full), item("item2", full), item("item3", full)}),
       3,
       PTC_OK,
       {4, 4}},
      {"array too small",
       40,
       join({item("item0", full), item("item1", full), item("x", full)}),
       2,
       PTC_ERR_BUFFER,
       {}},
      {"name too long",
       40,
       item("item0", {{"pro_name", std::string(256, 'n')}, {"pid", "1"}}),
       1,
       PTC_OK,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol sender, console;
    roundtrip::Build(sender, c.cmd, c.values);
    ProcessInfo records[4];
    // Gives each pid the value 0x41414141, so a failed call that wrote to the array would be
    // noticed.
    std::memset(records, 0x41, sizeof records);
    uint32_t count = c.capacity;
    ASSERT_EQ(console.GetAllProcessParam(sender.GetDocText().c_str(), 1, records, count), c.status);
    if (c.status != PTC_OK) {
      EXPECT_EQ(count, c.capacity);
      EXPECT_EQ(records[0].pid, 0x41414141u);
      continue;
    }
    ASSERT_EQ(count, c.pids.size());
    for (uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(records[i].pid, c.pids[i]);
  }
}

TEST(ProcessControl, ReaderFieldsAndFailures) {
  CCltProtocol sender, console;
  // item1 has a name but no pid, so one record is expected from two items.
  roundtrip::Build(sender, 40,
                   {{"item0\\pro_name", "bare"}, {"item0\\pid", "7"}, {"item1\\pro_name", "x"}});
  ProcessInfo records[2];
  // Old texts in the array show that an absent path or user is written as empty rather than left
  // alone.
  roundtrip::SetText(records[0].path, "stale");
  roundtrip::SetText(records[0].user, "stale");
  uint32_t count = 2;
  ASSERT_EQ(console.GetAllProcessParam(sender.GetDocText().c_str(), 1, records, count), PTC_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(roundtrip::Text(records[0].pro_name), "bare");
  EXPECT_EQ(roundtrip::Text(records[0].path), "");  // absent: empty
  EXPECT_EQ(roundtrip::Text(records[0].user), "");
  EXPECT_EQ(records[0].pid, 7u);

  // The cases below hold pointers into these three strings, so the strings must outlive the loop.
  const varo::WString text = sender.GetDocText();
  const varo::WString broken = W("<boot><cmd>40</cmd><data><param><item0>");
  const varo::WString noCmd = W("<boot><data><param><item0/></param></data></boot>");
  struct Case {
    const char* name;
    const varo::WChar* text;
    uint32_t length;
    ProcessInfo* records;
    uint32_t count;
    int32_t status;
  } cases[] = {
      {"null text", nullptr, 1, records, 2, PTC_ERR_PARAM},
      {"length 0", text.c_str(), 0, records, 2, PTC_ERR_PARAM},
      {"null array", text.c_str(), 1, nullptr, 2, PTC_ERR_PARAM},
      {"count 0", text.c_str(), 1, records, 0, PTC_ERR_PARAM},
      {"not well formed", broken.c_str(), 1, records, 2, PTC_ERR_NODE},
      {"no cmd", noCmd.c_str(), 1, records, 2, PTC_ERR_NODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the call takes the count by reference; on each of these failures it must
    // come back unchanged.
    uint32_t n = c.count;
    EXPECT_EQ(console.GetAllProcessParam(c.text, c.length, c.records, n), c.status);
    EXPECT_EQ(n, c.count);
  }
}

TEST(ProcessControl, KillCommandPid) {
  struct Case {
    const char* name;
    // The pid must stand directly below param: item0\pid does not count. A value of 16 digits is
    // reported as missing, not as a buffer error.
    Values values;
    int32_t status;
    uint32_t pid;
  } cases[] = {
      {"pid", {{"pid", "1234"}}, PTC_OK, 1234},
      {"negative", {{"pid", "-1"}}, PTC_OK, 0xFFFFFFFFu},
      {"absent", {{"item0\\pid", "5"}}, PTC_ERR_MISSING, 77},
      {"too long", {{"pid", std::string(16, '1')}}, PTC_ERR_MISSING, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol terminal;
    ASSERT_EQ(roundtrip::Receive(terminal, 41, c.values), PTC_OK);
    // 77 is the caller's own value, which has to survive a read that fails.
    uint32_t pid = 77;
    EXPECT_EQ(terminal.GetKillProcessParam(pid), c.status);
    EXPECT_EQ(pid, c.pid);
  }
}

// The lists use the own document; the kill command the working one.
TEST(ProcessControl, DocumentsUsed) {
  CCltProtocol terminal, work;
  roundtrip::Build(work, 41, {{"pid", "9"}});
  // From here on terminal has two documents: its own, and work for the calls that go through the
  // working document.
  terminal.SetPtcParse(&work);
  const ProcessList processes(1);
  uint32_t position = 0;
  varo::WString text;
  ASSERT_EQ(SendPage(terminal, processes, position, 1, text), PTC_OK);
  uint32_t pid = 0;
  // The page just sent did not disturb this read: the pid still comes from work.
  ASSERT_EQ(terminal.GetKillProcessParam(pid), PTC_OK);
  EXPECT_EQ(pid, 9u);
  int32_t cmd = 0;
  terminal.GetCmd(cmd);
  EXPECT_EQ(cmd, CMD_PROCESS_LIST);
  ProcessInfo records[1];
  uint32_t count = 1;
  // Parsing the list replaces the document of terminal, not the one of work, which must still hold
  // command 41 afterwards.
  ASSERT_EQ(terminal.GetAllProcessParam(text.c_str(), 1, records, count), PTC_OK);
  EXPECT_EQ(count, 1u);
  work.GetCmd(cmd);
  EXPECT_EQ(cmd, 41);
}

}  // namespace
