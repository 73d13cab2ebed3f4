// The policy domains side by side: round trips generated from the catalogue
// for every message built from a record, the wire form of every message,
// null records, the defaults of an item that holds only its user, and the
// read rules of the domains whose only code is their table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/command_roundtrip.h"
#include "support/policy_roundtrip.h"

using roundtrip::Text;
using roundtrip::Values;
using roundtrip::WireKeys;
using testwide::W;

namespace {

// Every entry of the catalogue built from a record and read back into one:
// the policy domains and the record-built commands.
TEST(PolicyDomains, RoundTripEveryFieldThroughTheBytes) {
  // The domains come from the catalogue, so an entry added there is tested here without a change
  // to this loop.
  for (const roundtrip::Domain& domain : roundtrip::RecordDomains())
    roundtrip::ExpectRoundTrips(domain);
}

TEST(PolicyDomains, TextsOneUnitOverTheirCapacity) {
  for (const roundtrip::Domain& domain : roundtrip::RecordDomains())
    roundtrip::ExpectTextsOneOver(domain);
}

// The keys, their order and their type letters, as the peers expect them.
TEST(PolicyDomains, WireForm) {
  // All records but the usb one stay zeroed, yet the lists below name each key: a zero flag or an
  // empty text is still written. The lambdas capture these records by reference, so they must be
  // declared before the table and outlive it.
  DesktopParamInfo desktop{};
  UserParamInfo user{};
  VncParamInfo vnc{};
  EWFInfo disk{};
  usbInfo usb{};
  // One entry is needed for the item0 branch to exist; the two prm_usb rows below check the list
  // branch and then the keys inside item0.
  usb.count = 1;
  NetworkParamInfo network{};
  ProgramCtrlParamInfo program{};
  DisplayCfgInfo display{};
  FirewallParamInfo firewall{};
  ControlPanelParamInfo panel{};
  DesktopLinkParamInfo link{};
  StartMenuParamInfo menu{};
  // A row pairs one builder with a path below data\param and the keys expected there, in document
  // order. The letter after the colon is the stored type, with r for a branch. The two prm_program
  // rows differ on purpose: the record form stores b_control as i, the form taking separate
  // arguments stores it as b.
  struct Case {
    std::function<int32_t(CCltProtocol&)> set;
    const char* path;
    const char* keys;
  } cases[] = {
      {[&](CCltProtocol& p) { return p.SetDesktopItemParam(7, 1, &desktop); }, "prm_desktop\\item1",
       "user:s b_ico_my_computer:i b_ico_my_doc:i b_ico_recycle:i b_ico_network:i b_ico_ie:i "
       "b_ico_all:i use_menu_classical:i b_sys_r_mouse:i b_regedit:i b_msdos:i "
       "exit_sys_clr_doc:i b_shield:i shield_interval:i b_password:i b_task_rmouse:i "
       "b_lock_task:i b_task:i b_hide_taskbar:i b_hide_browse:i"},
      {[&](CCltProtocol& p) { return p.SetUserItemParam(7, 1, &user); }, "prm_user\\item1",
       "user:s as_group:s name:s desc:s b_chg_pw_nxt_log:i b_chg_pws:i b_pws_long_time:i "
       "acct_stoped:i acct_locked:i opt_type:i b_mdy_name:i new_name:s b_mdy_pwd:i pwd:s"},
      {[&](CCltProtocol& p) { return p.SetVncParam(7, &vnc); }, "prm_vnc",
       "b_auto:i b_user:i b_control:i b_password:i vnc_password:s"},
      {[&](CCltProtocol& p) { return p.SetDskCtrlParam(7, &disk); }, "prm_disk",
       "safe_vol:s safe_type:i safe_state:i safe_cmd:i"},
      {[&](CCltProtocol& p) { return p.SetUsbCtrlParam(7, &usb); }, "prm_usb", "type:i item0:r"},
      {[&](CCltProtocol& p) { return p.SetUsbCtrlParam(7, &usb); }, "prm_usb\\item0",
       "DevName:s PID:i VID:i bEnable:i RW:i"},
      {[&](CCltProtocol& p) { return p.SetNetworkItemParam(7, 1, &network); }, "prm_net\\item1",
       "mac:s net_name:s b_dhcp:i ip:s sub_mask:s gateway:s b_dns:i dns:s wins:s b_status:i"},
      {[&](CCltProtocol& p) { return p.SetProgCtlItemParam(7, 1, &program); }, "prm_program\\item1",
       "user:s file_lst:s dir_lst:s mem_list:i b_control:i"},
      {[&](CCltProtocol& p) { return p.SetProgCtlItemParam(7, 1, 0, false, "", ""); },
       "prm_program\\item1", "user:s file_lst:s dir_lst:s mem_list:i b_control:b"},
      {[&](CCltProtocol& p) { return p.SetDisplayParam(7, &display); }, "prm_display",
       "x:i y:i color:i refresh:i"},
      {[&](CCltProtocol& p) { return p.SetFirewallParam(7, &firewall); }, "prm_firewall",
       "b_firewall:i"},
      {[&](CCltProtocol& p) { return p.SetCtlPanelItemParam(7, 1, &panel); },
       "prm_control_panel\\item1",
       "user:s b_add_del:i b_display:i b_win_firewall:i b_add_hw:i b_internet_opt:i b_mouse:i "
       "b_audio:i b_net_link:i b_user_account:i b_date_time:i b_secure_center:i b_sys:i"},
      {[&](CCltProtocol& p) { return p.SetDesktopLinkParam(7, 1, &link); },
       "prm_desktop_link\\item1", "Opt_type:i Link_type:i name:s context:s"},
      {[&](CCltProtocol& p) { return p.SetStMenuItemParam(7, 1, &menu); }, "prm_start_menu\\item1",
       "user:s b_run:i b_login_off:i b_find:i b_setting:i b_document:i b_help:i b_program:i"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new document for each row, with no StartMessage call: the builder has to set up the
    // message itself.
    CCltProtocol doc;
    ASSERT_EQ(c.set(doc), PTC_OK);
    std::string section(c.path);
    // Keeps what stands before the first backslash: "prm_desktop\item1" gives "prm_desktop". A
    // path without one, such as "prm_vnc", stays whole, since find returns npos and substr then
    // takes everything.
    section = section.substr(0, section.find('\\'));
    // An exact match, so a builder that left a second section beside its own would fail here.
    EXPECT_EQ(WireKeys(doc, "data\\param"), section + ":r");
    EXPECT_EQ(WireKeys(doc, std::string("data\\param\\") + c.path), c.keys);
    int32_t cmd = 0;
    // The 7 handed to each builder must come back as the command of the message.
    EXPECT_EQ(doc.GetCmd(cmd), PTC_OK);
    EXPECT_EQ(cmd, 7);
  }
}

// A null record (or list) is refused before anything is written or read.
TEST(PolicyDomains, NullRecords) {
  // Serves as the valid argument beside the null one, both as input text and as output buffer, so
  // the null pointer is the only reason left for a refusal.
  char list[4096];
  uint8_t mem = 0;
  bool control = false;
  std::vector<std::pair<std::string, std::function<int32_t(CCltProtocol&)>>> calls = {
      {"program control lists, no files",
       [&](CCltProtocol& p) { return p.SetProgCtlItemParam(7, 1, 1, true, nullptr, list); }},
      {"program control lists, no folders",
       [&](CCltProtocol& p) { return p.SetProgCtlItemParam(7, 1, 1, true, list, nullptr); }},
      {"program control lists, no file buffer",
       [&](CCltProtocol& p) { return p.GetProgCtlParam(1, mem, control, nullptr, list); }},
      {"program control lists, no folder buffer",
       [&](CCltProtocol& p) { return p.GetProgCtlParam(1, mem, control, list, nullptr); }},
  };
  for (const roundtrip::Domain& d : roundtrip::RecordDomains()) {
    // The table of operations is copied and captured by value, because the lambdas run only after
    // this loop and its variables are gone.
    const varo::detail::RecordOps ops = d.message->ops;
    calls.push_back({std::string(d.name()) + " set",
                     [ops](CCltProtocol& p) { return ops.set(p, 7, 1, nullptr); }});
    calls.push_back({std::string(d.name()) + " get",
                     [ops](CCltProtocol& p) { return ops.get(p, 1, nullptr); }});
  }
  // Setting the text after the lambdas were made is fine: they hold the array by reference and see
  // the empty string once they are called.
  list[0] = 0;
  for (const auto& call : calls) {
    SCOPED_TRACE(call.first);
    CCltProtocol doc;
    // The document starts with another command, 3, and a section no call refers to. A setter that
    // started its message 7 before checking the pointer would change both, and the text comparison
    // below would show it.
    roundtrip::Build(doc, 3, {{"prm_keep\\item1\\user", "u"}});
    const varo::WString text = doc.GetDocText();
    EXPECT_EQ(call.second(doc), PTC_ERR_PARAM);
    EXPECT_EQ(doc.GetDocText(), text);
  }
}

// Item 1 starts a new message; a single-record Set starts one every time.
TEST(PolicyDomains, EveryMessageStartsFromScratch) {
  for (const roundtrip::Domain& domain : roundtrip::RecordDomains()) {
    SCOPED_TRACE(domain.name());
    CCltProtocol doc;
    // Leftovers for the setter to discard: a different command number and a section that must not
    // survive.
    roundtrip::Build(doc, 3, {{"prm_old\\item1\\user", "u"}});
    roundtrip::RecordBytes record = domain.Record();
    domain.Fill(record, roundtrip::Texts::Typical, 5);  // what every builder takes
    ASSERT_EQ(domain.Set(doc, record), PTC_OK);
    const std::string sections = WireKeys(doc, "data\\param");
    EXPECT_EQ(sections.find("prm_old"), std::string::npos) << sections;
    const varo::WChar* section = domain.message->blocks[0].section;
    // With an empty section name there is no single branch to compare with, so for such a message
    // only the absence of prm_old is checked.
    if (section[0] != 0) {
      EXPECT_EQ(sections, testwide::U8(section) + ":r");  // only the new section
    }
  }
}

// Compares a read record with the one expected, byte for byte, after the
// units behind each text's NUL (which a read need not touch) are cleared in
// `read`; names the row at the first difference.
testing::AssertionResult SameRecord(const std::vector<unsigned char>& expected,
                                    std::vector<unsigned char> read,
                                    varo::detail::FieldTable table) {
  // First pass: blank the tail of each text. The vector was passed by value, so this changes a
  // copy and the caller's record keeps its bytes.
  for (const varo::detail::Field& f : table) {
    if (f.store != varo::detail::Store::Text) continue;
    varo::WChar* text = roundtrip::TextOf(read.data(), f);
    // The size of a row is in bytes and the loop counts units; a 64-byte text has 32 places when a
    // unit takes two bytes.
    const size_t units = f.size / sizeof(varo::WChar);
    size_t n = 0;
    // The bound comes first, so a text that fills its field without a NUL ends the search at the
    // field's edge instead of running into the next member.
    while (n < units && text[n] != 0)
      ++n;
    for (; n < units; ++n)
      text[n] = 0;
  }
  // Second pass, over the raw bytes. The index runs to the expected size, so `read` must be at
  // least that long; the caller gives both the same length.
  for (size_t i = 0; i < expected.size(); ++i) {
    if (read[i] == expected[i]) continue;
    // Stays as it is when the differing byte lies in no row of the table, such as padding or a
    // member that is not sent.
    std::string member = "a byte of no row";
    // A row covers the half-open range from its offset: offset 8 and size 4 own bytes 8 to 11, and
    // byte 12 belongs to the next one.
    for (const varo::detail::Field& f : table)
      if (i >= f.offset && i < f.offset + f.size) member = testwide::U8(f.key);
    return testing::AssertionFailure() << "byte " << i << " (" << member << ") differs";
  }
  return testing::AssertionSuccess();
}

// Copies the record as it lies in memory, padding included, so the comparison is not limited to
// the members named in a table.
template <class Record>
std::vector<unsigned char> BytesOf(const Record& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  return std::vector<unsigned char>(bytes, bytes + sizeof record);
}

// The list domains keyed by a user account: an item holding only "user"
// reads as each domain's defaults, written out here by hand, into every
// byte of the record; an empty or absent user is PTC_ERR_MISSING.
TEST(PolicyDomains, ItemsHoldingOnlyTheUser) {
  IEParamInfo browser{};  // flags 0, texts empty, every number 1
  // The members whose default is 1 rather than 0. A changed default in the browser table has to be
  // changed here too, as the list is deliberately not derived from it.
  browser.ActxHint = browser.ActxExec = browser.NoActxExec = browser.bin_scrpt = 1;
  browser.dnNoActx = browser.dnActx = browser.runActx = browser.dnFile = browser.dnHint = 1;
  browser.javaScrpt = browser.loadApp = browser.JavaRight = 1;
  roundtrip::SetText(browser.user, "u");
  DesktopParamInfo desktop{};  // everything 0 and empty
  roundtrip::SetText(desktop.user, "u");
  UserParamInfo user{};
  roundtrip::SetText(user.user, "u");
  ControlPanelParamInfo panel{};
  roundtrip::SetText(panel.user, "u");
  StartMenuParamInfo menu{};
  roundtrip::SetText(menu.user, "u");
  const struct {
    const char* message;
    std::vector<unsigned char> expected;
  } cases[] = {
      {"browser_policy", BytesOf(browser)}, {"desktop_policy", BytesOf(desktop)},
      {"user_accounts", BytesOf(user)},     {"control_panel", BytesOf(panel)},
      {"start_menu", BytesOf(menu)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const varo::detail::Message* m = varo::detail::FindMessage(c.message);
    ASSERT_NE(m, nullptr);
    // Must stop the case on a mismatch: the read below writes a whole record into a vector of the
    // expected size, and a larger record would run past its end.
    ASSERT_EQ(m->recordSize, c.expected.size());
    const varo::detail::Block& block = m->blocks[0];
    const std::string section = testwide::U8(block.section);
    CCltProtocol doc;
    // Three situations in one document: item1 has a user, item2 has the key with an empty text,
    // and item3 does not exist.
    roundtrip::Build(doc, 7, {{section + "\\item1\\user", "u"}, {section + "\\item2\\user", ""}});
    // The filler is no default of any member, so a field the read forgets to set shows up as a
    // difference instead of passing by luck.
    std::vector<unsigned char> record(c.expected.size(), 0x55);
    ASSERT_EQ(m->ops.get(doc, 1, record.data()), PTC_OK);
    EXPECT_TRUE(SameRecord(c.expected, record, *block.table));
    EXPECT_EQ(m->ops.get(doc, 2, record.data()), PTC_ERR_MISSING);
    EXPECT_EQ(m->ops.get(doc, 3, record.data()), PTC_ERR_MISSING);
  }
}

// Text without leading digits gives 0, and "-1" wraps to the largest 32-bit value. A number too
// large stops at that value as well: 99999999999 cut to its low 32 bits would be 1215752191.
TEST(DesktopPolicy, ShieldIntervalIsANumber) {
  const struct {
    const char* text;
    uint32_t interval;
  } cases[] = {{"600", 600}, {"x9", 0}, {"-1", 0xFFFFFFFFu}, {"99999999999", 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    CCltProtocol doc;
    // The user is there because an item without one is refused before its other fields matter.
    roundtrip::Build(doc, 7,
                     {{"prm_desktop\\item1\\user", "u"},
                      {"prm_desktop\\item1\\b_password", "7"},
                      {"prm_desktop\\item1\\shield_interval", c.text}});
    DesktopParamInfo info{};
    ASSERT_EQ(doc.GetDesktopParam(1, &info), PTC_OK);
    EXPECT_EQ(info.shield_interval, c.interval) << c.text;
    // The text was "7": a flag is reduced to 0 or 1, unlike the interval, which keeps its number.
    EXPECT_EQ(info.b_password, 1);
  }
}

TEST(RemoteDesktop, PasswordRequiredWhileTheFlagIsSet) {
  // Any nonzero flag asks for a password, and an absent flag counts as 1, which is why the bare
  // branch fails. A failed read may still alter the record: an absent password leaves "keep", an
  // empty one clears it. With the flag at 0 a text of 256 characters is dropped and the read
  // succeeds.
  const struct {
    const char* name;
    Values values;
    int32_t status;
    const char* password;  // after the read; the caller passed "keep"
  } cases[] = {
      {"branch only", {}, PTC_ERR_MISSING, "keep"},
      {"flag 0, no password", {{"prm_vnc\\b_password", "0"}}, PTC_OK, ""},
      {"flag 0, password",
       {{"prm_vnc\\b_password", "0"}, {"prm_vnc\\vnc_password", "pw"}},
       PTC_OK,
       "pw"},
      {"flag 0, password too long",
       {{"prm_vnc\\b_password", "0"}, {"prm_vnc\\vnc_password", std::string(256, 'p')}},
       PTC_OK,
       ""},
      {"flag 2, empty password",
       {{"prm_vnc\\b_password", "2"}, {"prm_vnc\\vnc_password", ""}},
       PTC_ERR_MISSING,
       ""},
      {"flag 1, password",
       {{"prm_vnc\\b_password", "1"}, {"prm_vnc\\vnc_password", "pw"}},
       PTC_OK,
       "pw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    doc.StartMessage(7);
    // Creates the section even when the row has no values, so that row tests missing keys and not
    // a missing section.
    doc.SetParamBranch(W("prm_vnc").c_str());
    for (const auto& v : c.values)
      doc.SetParamString(W(v.first).c_str(), W(v.second).c_str());
    VncParamInfo info{};
    roundtrip::SetText(info.vnc_password, "keep");
    EXPECT_EQ(doc.GetVncParam(&info), c.status);
    EXPECT_EQ(Text(info.vnc_password), c.password);
    // This row ends in PTC_ERR_MISSING, yet the flags have been filled in by then, since they are
    // read ahead of the password.
    if (c.values.empty()) {  // the defaults of absent flags
      EXPECT_EQ(info.b_auto, 1);
      EXPECT_EQ(info.b_user, 0);
      EXPECT_EQ(info.b_control, 1);
      EXPECT_EQ(info.b_password, 1);
    }
  }
}

TEST(DiskProtection, ReadRules) {
  CCltProtocol doc;
  roundtrip::Build(doc, 7,
                   {{"prm_disk\\safe_vol", "C:"},
                    {"prm_disk\\safe_type", "300"},
                    {"prm_disk\\safe_state", "-1"}});
  EWFInfo info{};
  // A marker that must survive: the failing read may not touch the field whose key is absent.
  info.safe_cmd = 9;
  EXPECT_EQ(doc.GetDskCtrlParam(&info), PTC_ERR_MISSING);  // safe_cmd absent
  EXPECT_EQ(Text(info.safe_vol), "C:");
  EXPECT_EQ(info.safe_type, 44);  // the low 8 bits of 300
  // "-1" is cut to its low 8 bits like the type above, where 300 - 256 leaves 44.
  EXPECT_EQ(info.safe_state, 255);
  EXPECT_EQ(info.safe_cmd, 9);
  doc.SetParamString(W("prm_disk\\safe_cmd").c_str(), W("1").c_str());
  EXPECT_EQ(doc.GetDskCtrlParam(&info), PTC_OK);
  // The key is still present but empty, and for safe_vol that counts as missing.
  doc.SetParamString(W("prm_disk\\safe_vol").c_str(), W("").c_str());
  EXPECT_EQ(doc.GetDskCtrlParam(&info), PTC_ERR_MISSING);
}

TEST(NetworkSettings, ReadRules) {
  const Values dhcp = {{"prm_net\\item1\\mac", "00-11-22-33-44-55"},
                       {"prm_net\\item1\\net_name", "本地连接"},
                       {"prm_net\\item1\\b_dhcp", "3"},
                       {"prm_net\\item1\\ip", ""},
                       {"prm_net\\item1\\sub_mask", ""},
                       {"prm_net\\item1\\gateway", ""},
                       {"prm_net\\item1\\b_dns", "0"},
                       {"prm_net\\item1\\dns", ""},
                       {"prm_net\\item1\\wins", ""}};
  CCltProtocol doc;
  roundtrip::Build(doc, 7, dhcp);
  NetworkParamInfo info;
  // Nonzero filler, so the empty texts and the 0 of b_status below must come from the read.
  std::memset(&info, 0x55, sizeof info);
  ASSERT_EQ(doc.GetNetworkParam(1, &info), PTC_OK);
  EXPECT_EQ(Text(info.net_name), "本地连接");
  EXPECT_EQ(info.b_dhcp, 1);
  // The joined text is empty only if all five are, which shows that these keys may be empty as
  // long as they are present.
  EXPECT_EQ(
      Text(info.ip) + Text(info.sub_mask) + Text(info.gateway) + Text(info.dns) + Text(info.wins),
      "");
  EXPECT_EQ(info.b_status, 0);  // the one optional key

  // Without "dns" the item fails even with b_dns 0; the fields before stay read.
  Values noDns = dhcp;
  // Index 7 is "dns", counting from mac at 0. The erase goes by position, so a row added or moved
  // in the list above must be matched here.
  noDns.erase(noDns.begin() + 7);
  roundtrip::Build(doc, 7, noDns);
  // wins follows dns in the reading order, so a read that stops at dns leaves this marker alone.
  roundtrip::SetText(info.wins, "keep");
  EXPECT_EQ(doc.GetNetworkParam(1, &info), PTC_ERR_MISSING);
  EXPECT_EQ(info.b_dns, 0);
  EXPECT_EQ(Text(info.wins), "keep");

  // An empty mac stops before net_name is read.
  roundtrip::Build(doc, 7, {{"prm_net\\item1\\mac", ""}, {"prm_net\\item1\\net_name", "n"}});
  roundtrip::SetText(info.net_name, "keep");
  EXPECT_EQ(doc.GetNetworkParam(1, &info), PTC_ERR_MISSING);
  EXPECT_EQ(Text(info.net_name), "keep");
}

TEST(DisplaySettings, ReadRules) {
  CCltProtocol doc;
  roundtrip::Build(doc, 7, {{"prm_display\\x", "1024"}, {"prm_display\\y", "768"}});
  DisplayCfgInfo info{};
  // Fields are stored as they are read: x and y arrive before the missing color ends the read, and
  // color keeps this 5.
  info.color = 5;
  EXPECT_EQ(doc.GetDisplayParam(&info), PTC_ERR_MISSING);  // no color
  EXPECT_EQ(info.x, 1024u);
  EXPECT_EQ(info.y, 768u);
  EXPECT_EQ(info.color, 5u);
  doc.SetParamString(W("prm_display\\color").c_str(), W("32").c_str());
  doc.SetParamString(W("prm_display\\refresh").c_str(), W("65536").c_str());
  // All bits set beforehand, so a read that stored just the lower half would leave 0xFFFF0000
  // instead of 0.
  info.refresh = 0xFFFFFFFFu;
  EXPECT_EQ(doc.GetDisplayParam(&info), PTC_OK);
  EXPECT_EQ(info.refresh, 0u);  // only the low 16 bits, the upper ones 0
  // 65606 is 65536 + 70, so the low 16 bits leave 70.
  doc.SetParamString(W("prm_display\\refresh").c_str(), W("65606").c_str());
  EXPECT_EQ(doc.GetDisplayParam(&info), PTC_OK);
  EXPECT_EQ(info.refresh, 70u);
}

// Text that is no number reads as 0 and succeeds, while 17 digits are treated like an absent key:
// the read fails and the caller's 9 stays.
TEST(FirewallSettings, ReadRules) {
  const struct {
    const char* text;  // null: absent
    int32_t status;
    int32_t flag;  // the caller passed 9
  } cases[] = {{"2", PTC_OK, 1},
               {"0", PTC_OK, 0},
               {"on", PTC_OK, 0},
               {"12345678901234567", PTC_ERR_MISSING, 9},
               {nullptr, PTC_ERR_MISSING, 9}};
  for (const auto& c : cases) {
    CCltProtocol doc;
    doc.StartMessage(7);
    doc.SetParamBranch(W("prm_firewall").c_str());
    if (c.text != nullptr)
      doc.SetParamString(W("prm_firewall\\b_firewall").c_str(), W(c.text).c_str());
    FirewallParamInfo info{9};
    EXPECT_EQ(doc.GetFirewallParam(&info), c.status);
    EXPECT_EQ(info.b_firewall, c.flag);
  }
}

// Failures here are PTC_ERR_ITEM, not PTC_ERR_MISSING. Link_type and name must be present, though
// name may be empty; Opt_type and context may be absent and then read as 0 and "". Link_type is
// limited by its length: nine digits pass and ten are refused. Opt_type "2" becomes 1.
TEST(DesktopLinks, ReadRules) {
  const struct {
    const char* name;
    Values values;
    int32_t status;
    int32_t opt;
    uint32_t link;
    const char* linkName;  // the caller passed "keep" for name and context
    const char* context;
  } cases[] = {
      {"complete",
       {{"Opt_type", "2"}, {"Link_type", "123456789"}, {"name", "n"}, {"context", "c"}},
       PTC_OK,
       1,
       123456789,
       "n",
       "c"},
      {"no Opt_type, empty name, no context",
       {{"Link_type", "4"}, {"name", ""}},
       PTC_OK,
       0,
       4,
       "",
       ""},
      {"no Link_type", {{"Opt_type", "1"}, {"name", "n"}}, PTC_ERR_ITEM, 1, 77, "keep", "keep"},
      {"Link_type of ten characters",
       {{"Link_type", "1234567890"}, {"name", "n"}},
       PTC_ERR_ITEM,
       0,
       77,
       "keep",
       "keep"},
      {"no name", {{"Link_type", "4"}, {"context", "c"}}, PTC_ERR_ITEM, 0, 4, "keep", "keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    doc.StartMessage(7);
    for (const auto& v : c.values)
      doc.SetParamString(W("prm_desktop_link\\item1\\" + v.first).c_str(), W(v.second).c_str());
    DesktopLinkParamInfo info;
    // The fill has to precede the markers below, or it would wipe them out.
    std::memset(&info, 0x55, sizeof info);
    info.Link_type = 77;
    roundtrip::SetText(info.name, "keep");
    roundtrip::SetText(info.context, "keep");
    // No row supplies this member, and the read must leave it to the caller whether it succeeds or
    // fails.
    roundtrip::SetText(info.reserved, "mine");
    EXPECT_EQ(doc.GetDesktopLinkParam(1, &info), c.status);
    EXPECT_EQ(info.Opt_type, c.opt);
    EXPECT_EQ(info.Link_type, c.link);
    EXPECT_EQ(Text(info.name), c.linkName);
    EXPECT_EQ(Text(info.context), c.context);
    EXPECT_EQ(Text(info.reserved), "mine");
    // A failed read stops before it reaches context, which then still holds the marker, so the
    // clearing can be checked on success only.
    if (c.status == PTC_OK) {
      EXPECT_EQ(info.context[1535], 0);  // context is cleared whole before it is read
    }
  }
}

}  // namespace
