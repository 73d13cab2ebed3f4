// Terminal-emulation entries: round trips from the key table, the
// section-only switch and the read rules of GetTelParam.
#include <gtest/gtest.h>

#include "client/terminal_emulation.h"
#include "support/command_roundtrip.h"

using roundtrip::Texts;
using roundtrip::Values;
using testwide::W;

namespace {

// Fill walks this table and RecordReadBack is given the same one, so a field added to the table
// joins the round trip without a change here.
const varo::detail::FieldTable& kTable = varo::detail::kTelnetTable;

// Fill adds the row's index to the number, which pushes the large cases over the signed limit. A
// numeric field in row 3 gets 0x7FFFFFFF + 3 = 0x80000002, which is -2147483646 as signed decimal
// text, 11 characters long. With 0xFFFFFFF0 the same row gives -13.
TEST(TerminalEmulation, EntriesRoundTripFromTheTable) {
  struct Case {
    Texts texts;
    uint32_t number;
  } cases[] = {{Texts::Typical, 5}, {Texts::Full, 0xFFFFFFF0u}, {Texts::Full, 0x7FFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    TelnetDataInfo written{}, read{}, before{};
    roundtrip::Fill(&written, kTable, c.texts, c.number);
    // The numbers in before start from 9, so they differ from the written ones in every case and a
    // field that the read leaves alone can be told from one it filled. The texts match those of
    // the Typical case and differ only in the Full ones.
    roundtrip::Fill(&before, kTable, Texts::Typical, 9);
    CCltProtocol console, terminal;
    ASSERT_EQ(roundtrip::Carry(
                  console,
                  [&](CCltProtocol& p) {
                    return p.SetTelnetItemsParam(70, 1, 0, &written) |
                           p.SetTelnetItemsParam(71, 2, 0, &written);
                  },
                  terminal),
              PTC_OK);
    int32_t cmd = 0;
    terminal.GetCmd(cmd);
    EXPECT_EQ(cmd, 70);  // only item 1 starts the message
    for (uint32_t item : {1u, 2u}) {
      // Each item starts from before again. Both items carry the same record, so without this
      // reset item 2 could pass on the values that item 1 left in read.
      read = before;
      ASSERT_EQ(terminal.GetTelParam(item, &read), PTC_OK);
      // opt_type is never written: it reads as 0.
      EXPECT_TRUE(
          roundtrip::RecordReadBack(kTable, &written, &read, &before,
                                    [](const varo::detail::Field& f) { return f.written; }));
    }
  }
}

TEST(TerminalEmulation, SectionOnlySwitch) {
  CCltProtocol doc;
  // A null record is accepted here because the switch is set; the same call without it is refused
  // at the end of this test.
  ASSERT_EQ(doc.SetTelnetItemsParam(70, 1, 1, nullptr), PTC_OK);
  const std::string empty = roundtrip::Bytes(doc);
  EXPECT_NE(empty.find("<cmd>70</cmd>\r\n<data>\r\n<param>\r\n<prm_emul type=\"r\"></prm_emul>"),
            std::string::npos);
  // Any other item number with the switch writes nothing at all.
  EXPECT_EQ(doc.SetTelnetItemsParam(71, 2, -1, nullptr), PTC_OK);
  // Equal bytes show that not even the command changed to 71, although the call returned PTC_OK.
  EXPECT_EQ(roundtrip::Bytes(doc), empty);
  // The switch wins over a record: item 1 sends the section alone.
  TelnetDataInfo info{};
  roundtrip::SetText(info.name, "n");
  ASSERT_EQ(doc.SetTelnetItemsParam(72, 1, 1, &info), PTC_OK);
  // The record's name would have appeared as an item below the section, so a count of 0 proves
  // that the record was ignored.
  EXPECT_EQ(doc.CountChildren(W("data\\param\\prm_emul").c_str()), 0u);
  // Without the switch the record is needed, for every item number.
  EXPECT_EQ(doc.SetTelnetItemsParam(70, 1, 0, nullptr), PTC_ERR_PARAM);
  EXPECT_EQ(doc.SetTelnetItemsParam(70, 2, 0, nullptr), PTC_ERR_PARAM);
  EXPECT_EQ(doc.GetTelParam(1, nullptr), PTC_ERR_PARAM);
}

// Fields are stored one by one, and the first failure stops the read without undoing earlier ones.
// In "no file" the name is already "n", while size keeps the caller's 9 although the message holds
// 5. The default of 1024 applies only when size is absent: "0" stays 0, and "-2" wraps to
// 0xFFFFFFFE.
TEST(TerminalEmulation, ReadRules) {
  struct Case {
    const char* name;
    Values values;
    int32_t status;
    const char* entry;
    const char* file;
    uint32_t optType;
    uint32_t size;
  } cases[] = {
      {"every key",
       {{"name", "主机"}, {"file", "a.ini"}, {"opt_type", "3"}, {"size", "-2"}},
       PTC_OK,
       "主机",
       "a.ini",
       3,
       0xFFFFFFFEu},
      {"no size, no opt_type", {{"name", "n"}, {"file", "f"}}, PTC_OK, "n", "f", 0, 1024},
      {"size 0 is not the default",
       {{"name", "n"}, {"file", "f"}, {"size", "0"}},
       PTC_OK,
       "n",
       "f",
       0,
       0},
      {"empty texts", {{"name", ""}, {"file", ""}}, PTC_OK, "", "", 0, 1024},
      {"no file", {{"name", "n"}, {"size", "5"}}, PTC_ERR_MISSING, "n", "keep", 9, 9},
      {"name too long",
       {{"name", std::string(256, 'x')}, {"file", "f"}},
       PTC_ERR_MISSING,
       "keep",
       "keep",
       9,
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Values values;
    // The keys go below item3 with no item1 or item2 present, so the read has to go straight to
    // the number it is given.
    for (const auto& kv : c.values)
      values.push_back({"prm_emul\\item3\\" + kv.first, kv.second});
    CCltProtocol doc;
    roundtrip::Build(doc, 70, values);
    TelnetDataInfo info{};
    // The texts "keep" and the numbers 9 mark what the read did not touch; no row's message
    // contains them.
    roundtrip::SetText(info.name, "keep");
    roundtrip::SetText(info.file, "keep");
    info.opt_type = 9;
    info.size = 9;
    EXPECT_EQ(doc.GetTelParam(3, &info), c.status);
    EXPECT_EQ(roundtrip::Text(info.name), c.entry);
    EXPECT_EQ(roundtrip::Text(info.file), c.file);
    EXPECT_EQ(info.opt_type, c.optType);
    EXPECT_EQ(info.size, c.size);
  }
}

}  // namespace
