// The policy domains side by side: round trips generated from each key table,
// the wire form of every message, null records, and the read rules of the
// domains whose only code is their table.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "client/control_panel.h"
#include "client/desktop_links.h"
#include "client/desktop_policy.h"
#include "client/disk_protection.h"
#include "client/display_settings.h"
#include "client/firewall_settings.h"
#include "client/network_settings.h"
#include "client/policy_rules.h"
#include "client/program_control.h"
#include "client/remote_desktop.h"
#include "client/start_menu.h"
#include "client/usb_control.h"
#include "client/user_accounts.h"
#include "support/command_roundtrip.h"
#include "support/policy_roundtrip.h"

using roundtrip::Domain;
using roundtrip::Items;
using roundtrip::Single;
using roundtrip::Text;
using roundtrip::Values;
using roundtrip::WireKeys;
using testwide::W;

namespace {

// The USB list with all ten entries.
Domain<usbInfo> UsbDomain() {
  Domain<usbInfo> d;
  d.name = "usb control";
  d.tables.push_back({varo::detail::kUsbControlTable, 0});
  for (size_t n = 0; n < 10; ++n)
    d.tables.push_back(
        {varo::detail::kUsbDeviceTable, offsetof(usbInfo, items) + n * sizeof(usbDevInfo)});
  d.set = [](CCltProtocol& p, usbInfo& r) {
    r.count = 10;
    return p.SetUsbCtrlParam(7, &r);
  };
  d.get = [](CCltProtocol& p, usbInfo& r) {
    const int32_t status = p.GetUsbCtrlParam(&r);
    EXPECT_EQ(r.count, 10);
    return status;
  };
  return d;
}

// The record form of program control; the scalar form has its own tests.
Domain<ProgramCtrlParamInfo> ProgramDomain() {
  return {"program control",
          {{varo::detail::kProgramControlTable, 0}},
          [](CCltProtocol& p, ProgramCtrlParamInfo& r) {
            const int32_t status = p.SetProgCtlItemParam(7, 1, &r);
            return status != PTC_OK ? status : p.SetProgCtlItemParam(7, 2, &r);
          },
          [](CCltProtocol& p, ProgramCtrlParamInfo& r) {
            const int32_t status = p.GetProgCtrlParam(1, &r);
            return status != PTC_OK ? status : p.GetProgCtrlParam(2, &r);
          }};
}

const auto kDesktop =
    Items<DesktopParamInfo>("desktop", varo::detail::kDesktopPolicyTable,
                            &CCltProtocol::SetDesktopItemParam, &CCltProtocol::GetDesktopParam, 7);
const auto kUsers =
    Items<UserParamInfo>("user accounts", varo::detail::kUserAccountsTable,
                         &CCltProtocol::SetUserItemParam, &CCltProtocol::GetUserParam, 7);
const auto kVnc = Single<VncParamInfo>("remote desktop", varo::detail::kRemoteDesktopTable,
                                       &CCltProtocol::SetVncParam, &CCltProtocol::GetVncParam, 7);
const auto kDisk =
    Single<EWFInfo>("disk protection", varo::detail::kDiskProtectionTable,
                    &CCltProtocol::SetDskCtrlParam, &CCltProtocol::GetDskCtrlParam, 7);
const auto kNetwork =
    Items<NetworkParamInfo>("network", varo::detail::kNetworkSettingsTable,
                            &CCltProtocol::SetNetworkItemParam, &CCltProtocol::GetNetworkParam, 7);
const auto kDisplay =
    Single<DisplayCfgInfo>("display", varo::detail::kDisplaySettingsTable,
                           &CCltProtocol::SetDisplayParam, &CCltProtocol::GetDisplayParam, 7);
const auto kFirewall =
    Single<FirewallParamInfo>("firewall", varo::detail::kFirewallSettingsTable,
                              &CCltProtocol::SetFirewallParam, &CCltProtocol::GetFirewallParam, 7);
const auto kControlPanel = Items<ControlPanelParamInfo>(
    "control panel", varo::detail::kControlPanelTable, &CCltProtocol::SetCtlPanelItemParam,
    &CCltProtocol::GetCtlPnlParam, 7);
const auto kLinks = Items<DesktopLinkParamInfo>("desktop links", varo::detail::kDesktopLinksTable,
                                                &CCltProtocol::SetDesktopLinkParam,
                                                &CCltProtocol::GetDesktopLinkParam, 7);
const auto kStartMenu =
    Items<StartMenuParamInfo>("start menu", varo::detail::kStartMenuTable,
                              &CCltProtocol::SetStMenuItemParam, &CCltProtocol::GetStMenuParam, 7);

TEST(PolicyDomains, RoundTripEveryFieldThroughTheBytes) {
  roundtrip::ExpectRoundTrips(kDesktop);
  roundtrip::ExpectRoundTrips(kUsers);
  roundtrip::ExpectRoundTrips(kVnc);
  roundtrip::ExpectRoundTrips(kDisk);
  roundtrip::ExpectRoundTrips(UsbDomain());
  roundtrip::ExpectRoundTrips(kNetwork);
  roundtrip::ExpectRoundTrips(ProgramDomain());
  roundtrip::ExpectRoundTrips(kDisplay);
  roundtrip::ExpectRoundTrips(kFirewall);
  roundtrip::ExpectRoundTrips(kControlPanel);
  roundtrip::ExpectRoundTrips(kLinks);
  roundtrip::ExpectRoundTrips(kStartMenu);
}

// The USB device name has its own rule (a name that does not fit ends the
// list), tested with the USB list.
TEST(PolicyDomains, TextsOneUnitOverTheirCapacity) {
  roundtrip::ExpectTextsOneOver(kDesktop);
  roundtrip::ExpectTextsOneOver(kUsers);
  roundtrip::ExpectTextsOneOver(kVnc);
  roundtrip::ExpectTextsOneOver(kDisk);
  roundtrip::ExpectTextsOneOver(kNetwork);
  roundtrip::ExpectTextsOneOver(ProgramDomain());
  roundtrip::ExpectTextsOneOver(kControlPanel);
  roundtrip::ExpectTextsOneOver(kLinks);
  roundtrip::ExpectTextsOneOver(kStartMenu);
}

// The keys, their order and their type letters, as the peers expect them.
TEST(PolicyDomains, WireForm) {
  DesktopParamInfo desktop{};
  UserParamInfo user{};
  VncParamInfo vnc{};
  EWFInfo disk{};
  usbInfo usb{};
  usb.count = 1;
  NetworkParamInfo network{};
  ProgramCtrlParamInfo program{};
  DisplayCfgInfo display{};
  FirewallParamInfo firewall{};
  ControlPanelParamInfo panel{};
  DesktopLinkParamInfo link{};
  StartMenuParamInfo menu{};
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
    CCltProtocol doc;
    ASSERT_EQ(c.set(doc), PTC_OK);
    std::string section(c.path);
    section = section.substr(0, section.find('\\'));
    EXPECT_EQ(WireKeys(doc, "data\\param"), section + ":r");
    EXPECT_EQ(WireKeys(doc, std::string("data\\param\\") + c.path), c.keys);
    int32_t cmd = 0;
    EXPECT_EQ(doc.GetCmd(cmd), PTC_OK);
    EXPECT_EQ(cmd, 7);
  }
}

// A null record (or list) is refused before anything is written or read.
TEST(PolicyDomains, NullRecords) {
  char list[4096];
  uint8_t mem = 0;
  bool control = false;
  const std::function<int32_t(CCltProtocol&)> calls[] = {
      [](CCltProtocol& p) { return p.SetDesktopItemParam(7, 1, nullptr); },
      [](CCltProtocol& p) { return p.GetDesktopParam(1, nullptr); },
      [](CCltProtocol& p) { return p.SetUserItemParam(7, 1, nullptr); },
      [](CCltProtocol& p) { return p.GetUserParam(1, nullptr); },
      [](CCltProtocol& p) { return p.SetVncParam(7, nullptr); },
      [](CCltProtocol& p) { return p.GetVncParam(nullptr); },
      [](CCltProtocol& p) { return p.SetDskCtrlParam(7, nullptr); },
      [](CCltProtocol& p) { return p.GetDskCtrlParam(nullptr); },
      [](CCltProtocol& p) { return p.SetUsbCtrlParam(7, nullptr); },
      [](CCltProtocol& p) { return p.GetUsbCtrlParam(nullptr); },
      [](CCltProtocol& p) { return p.SetNetworkItemParam(7, 1, nullptr); },
      [](CCltProtocol& p) { return p.GetNetworkParam(1, nullptr); },
      [](CCltProtocol& p) {
        return p.SetProgCtlItemParam(7, 1, static_cast<const ProgramCtrlParamInfo*>(nullptr));
      },
      [&](CCltProtocol& p) { return p.SetProgCtlItemParam(7, 1, 1, true, nullptr, list); },
      [&](CCltProtocol& p) { return p.SetProgCtlItemParam(7, 1, 1, true, list, nullptr); },
      [](CCltProtocol& p) { return p.GetProgCtrlParam(1, nullptr); },
      [&](CCltProtocol& p) { return p.GetProgCtlParam(1, mem, control, nullptr, list); },
      [&](CCltProtocol& p) { return p.GetProgCtlParam(1, mem, control, list, nullptr); },
      [](CCltProtocol& p) { return p.SetDisplayParam(7, nullptr); },
      [](CCltProtocol& p) { return p.GetDisplayParam(nullptr); },
      [](CCltProtocol& p) { return p.SetFirewallParam(7, nullptr); },
      [](CCltProtocol& p) { return p.GetFirewallParam(nullptr); },
      [](CCltProtocol& p) { return p.SetCtlPanelItemParam(7, 1, nullptr); },
      [](CCltProtocol& p) { return p.GetCtlPnlParam(1, nullptr); },
      [](CCltProtocol& p) { return p.SetDesktopLinkParam(7, 1, nullptr); },
      [](CCltProtocol& p) { return p.GetDesktopLinkParam(1, nullptr); },
      [](CCltProtocol& p) { return p.SetStMenuItemParam(7, 1, nullptr); },
      [](CCltProtocol& p) { return p.GetStMenuParam(1, nullptr); },
  };
  list[0] = 0;
  int index = 0;
  for (const auto& call : calls) {
    SCOPED_TRACE(index++);
    CCltProtocol doc;
    roundtrip::Build(doc, 3, {{"prm_keep\\item1\\user", "u"}});
    const varo::WString text = doc.GetDocText();
    EXPECT_EQ(call(doc), PTC_ERR_PARAM);
    EXPECT_EQ(doc.GetDocText(), text);
  }
}

// Item 1 starts a new message; a single-record Set starts one every time.
template <class Record>
void ExpectStartFromScratch(const Domain<Record>& domain) {
  SCOPED_TRACE(domain.name);
  CCltProtocol doc;
  roundtrip::Build(doc, 3, {{"prm_old\\item1\\user", "u"}});
  Record record{};
  ASSERT_EQ(domain.set(doc, record), PTC_OK);
  const std::string sections = WireKeys(doc, "data\\param");
  EXPECT_EQ(sections.find(' '), std::string::npos) << sections;  // only the new section
  EXPECT_EQ(sections.find("prm_old"), std::string::npos);
}

TEST(PolicyDomains, EveryMessageStartsFromScratch) {
  ExpectStartFromScratch(kDesktop);
  ExpectStartFromScratch(kUsers);
  ExpectStartFromScratch(kVnc);
  ExpectStartFromScratch(kDisk);
  ExpectStartFromScratch(UsbDomain());
  ExpectStartFromScratch(kNetwork);
  ExpectStartFromScratch(ProgramDomain());
  ExpectStartFromScratch(kDisplay);
  ExpectStartFromScratch(kFirewall);
  ExpectStartFromScratch(kControlPanel);
  ExpectStartFromScratch(kLinks);
  ExpectStartFromScratch(kStartMenu);
}

// The list domains keyed by a user account: an item holding only "user"
// reads with every other field empty or 0; an empty or absent user is
// PTC_ERR_MISSING.
TEST(PolicyDomains, ItemsHoldingOnlyTheUser) {
  struct Case {
    const char* section;
    varo::detail::FieldTable table;
    size_t size;
    std::function<int32_t(CCltProtocol&, uint32_t, void*)> get;
  } cases[] = {
      {"prm_desktop", varo::detail::kDesktopPolicyTable, sizeof(DesktopParamInfo),
       [](CCltProtocol& p, uint32_t item, void* r) {
         return p.GetDesktopParam(item, static_cast<DesktopParamInfo*>(r));
       }},
      {"prm_user", varo::detail::kUserAccountsTable, sizeof(UserParamInfo),
       [](CCltProtocol& p, uint32_t item, void* r) {
         return p.GetUserParam(item, static_cast<UserParamInfo*>(r));
       }},
      {"prm_control_panel", varo::detail::kControlPanelTable, sizeof(ControlPanelParamInfo),
       [](CCltProtocol& p, uint32_t item, void* r) {
         return p.GetCtlPnlParam(item, static_cast<ControlPanelParamInfo*>(r));
       }},
      {"prm_start_menu", varo::detail::kStartMenuTable, sizeof(StartMenuParamInfo),
       [](CCltProtocol& p, uint32_t item, void* r) {
         return p.GetStMenuParam(item, static_cast<StartMenuParamInfo*>(r));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    const std::string section(c.section);
    CCltProtocol doc;
    roundtrip::Build(doc, 7, {{section + "\\item1\\user", "u"}, {section + "\\item2\\user", ""}});
    std::vector<unsigned char> record(c.size, 0x55);
    ASSERT_EQ(c.get(doc, 1, record.data()), PTC_OK);
    for (const auto& f : varo::detail::TableRows(c.table, 1, c.table.count)) {  // after user
      if (f.store == varo::detail::Store::Text)
        EXPECT_EQ(roundtrip::TextOf(record.data(), f)[0], 0) << testwide::U8(f.key);
      else
        EXPECT_EQ(varo::detail::FieldNumber(record.data(), f), 0u) << testwide::U8(f.key);
    }
    EXPECT_EQ(c.get(doc, 2, record.data()), PTC_ERR_MISSING);
    EXPECT_EQ(c.get(doc, 3, record.data()), PTC_ERR_MISSING);
  }
}

TEST(DesktopPolicy, ShieldIntervalIsANumber) {
  const struct {
    const char* text;
    uint32_t interval;
  } cases[] = {{"600", 600}, {"x9", 0}, {"-1", 0xFFFFFFFFu}, {"99999999999", 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    CCltProtocol doc;
    roundtrip::Build(doc, 7,
                     {{"prm_desktop\\item1\\user", "u"},
                      {"prm_desktop\\item1\\b_password", "7"},
                      {"prm_desktop\\item1\\shield_interval", c.text}});
    DesktopParamInfo info{};
    ASSERT_EQ(doc.GetDesktopParam(1, &info), PTC_OK);
    EXPECT_EQ(info.shield_interval, c.interval) << c.text;
    EXPECT_EQ(info.b_password, 1);
  }
}

TEST(RemoteDesktop, PasswordRequiredWhileTheFlagIsSet) {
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
    doc.SetParamBranch(W("prm_vnc").c_str());
    for (const auto& v : c.values)
      doc.SetParamString(W(v.first).c_str(), W(v.second).c_str());
    VncParamInfo info{};
    roundtrip::SetText(info.vnc_password, "keep");
    EXPECT_EQ(doc.GetVncParam(&info), c.status);
    EXPECT_EQ(Text(info.vnc_password), c.password);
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
  info.safe_cmd = 9;
  EXPECT_EQ(doc.GetDskCtrlParam(&info), PTC_ERR_MISSING);  // safe_cmd absent
  EXPECT_EQ(Text(info.safe_vol), "C:");
  EXPECT_EQ(info.safe_type, 44);  // the low 8 bits of 300
  EXPECT_EQ(info.safe_state, 255);
  EXPECT_EQ(info.safe_cmd, 9);
  doc.SetParamString(W("prm_disk\\safe_cmd").c_str(), W("1").c_str());
  EXPECT_EQ(doc.GetDskCtrlParam(&info), PTC_OK);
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
  std::memset(&info, 0x55, sizeof info);
  ASSERT_EQ(doc.GetNetworkParam(1, &info), PTC_OK);
  EXPECT_EQ(Text(info.net_name), "本地连接");
  EXPECT_EQ(info.b_dhcp, 1);
  EXPECT_EQ(
      Text(info.ip) + Text(info.sub_mask) + Text(info.gateway) + Text(info.dns) + Text(info.wins),
      "");
  EXPECT_EQ(info.b_status, 0);  // the one optional key

  // Without "dns" the item fails even with b_dns 0; the fields before stay read.
  Values noDns = dhcp;
  noDns.erase(noDns.begin() + 7);
  roundtrip::Build(doc, 7, noDns);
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
  info.color = 5;
  EXPECT_EQ(doc.GetDisplayParam(&info), PTC_ERR_MISSING);  // no color
  EXPECT_EQ(info.x, 1024u);
  EXPECT_EQ(info.y, 768u);
  EXPECT_EQ(info.color, 5u);
  doc.SetParamString(W("prm_display\\color").c_str(), W("32").c_str());
  doc.SetParamString(W("prm_display\\refresh").c_str(), W("65536").c_str());
  info.refresh = 0xFFFFFFFFu;
  EXPECT_EQ(doc.GetDisplayParam(&info), PTC_OK);
  EXPECT_EQ(info.refresh, 0u);  // only the low 16 bits, the upper ones 0
  doc.SetParamString(W("prm_display\\refresh").c_str(), W("65606").c_str());
  EXPECT_EQ(doc.GetDisplayParam(&info), PTC_OK);
  EXPECT_EQ(info.refresh, 70u);
}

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
    std::memset(&info, 0x55, sizeof info);
    info.Link_type = 77;
    roundtrip::SetText(info.name, "keep");
    roundtrip::SetText(info.context, "keep");
    roundtrip::SetText(info.reserved, "mine");
    EXPECT_EQ(doc.GetDesktopLinkParam(1, &info), c.status);
    EXPECT_EQ(info.Opt_type, c.opt);
    EXPECT_EQ(info.Link_type, c.link);
    EXPECT_EQ(Text(info.name), c.linkName);
    EXPECT_EQ(Text(info.context), c.context);
    EXPECT_EQ(Text(info.reserved), "mine");
    if (c.status == PTC_OK) {
      EXPECT_EQ(info.context[1535], 0);  // context is cleared whole before it is read
    }
  }
}

}  // namespace
