// Boundary records: plain, standard-layout structs owned by the caller.
//
// Field names, order and widths are those of the wire protocol's domains. A
// wide text field of N units holds at most N - 1 characters and a NUL.
/// \file
/// The boundary records: plain, standard-layout, trivially copyable structs
/// that the caller owns and the operations of CCltProtocol fill or write.
///
/// Each record is the keys of one message (or of one item of a list), named
/// after its catalogue entry (docs/messages.md, which shows the message as it
/// travels). Each field says its wire key, how much a read takes and what a
/// read does when the key is absent or too long:
///
/// - A **text** field of N units holds at most N - 1 characters and a NUL; a
///   value that needs N units or more is too long. Builders write at most the
///   array's length, so an unterminated array is never read past.
/// - A **number** is read as an unsigned decimal from a text of at most 15
///   units (unless the field says otherwise): a leading '-' wraps modulo 2^32,
///   a magnitude beyond 32 bits reads as 0xFFFFFFFF, digits followed by other
///   characters count up to the first of them, no digits read as 0. A field
///   narrower than 32 bits keeps the low bits. Builders write numbers as
///   signed decimals, so 2^31 and more travel as negative numbers and read
///   back unchanged.
/// - A **flag** reads as 0 for "0" and as 1 for any other number.
/// - **Required** or ending keys end the read of the record (or item) with the
///   status they name; the fields read before them are filled, those after
///   them are left as they were. Other keys are **defaulted** (a text emptied,
///   a number set to the value given) or **kept** (the field keeps what the
///   caller left in it), and the read goes on.
///
/// The keys are read in the order of the catalogue entry, which is the order
/// of the fields here unless the record says otherwise. Every value a read
/// replaced is also listed in the object's diagnostic (CPtcXml::LastDiagnostic).
#ifndef VARO_RECORDS_H
#define VARO_RECORDS_H

#include <cstdint>

#include "varo/types.h"

// ---- Browser policy (section "prm_ie") ----
/// Browser policy, catalogue entry `browser_policy`: one item per record,
/// `data\param\prm_ie\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetIEItemParam, read by CCltProtocol::GetIEParam.
struct IEParamInfo {
  /// Key `user`, text of at most 255 units. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  varo::WChar user[256];
  /// Key `home_page`, text of at most 1023 units. Absent or too long: read as empty.
  varo::WChar home_page[1024];
  /// Key `trust_site`, text of at most 10239 units. Absent or too long: read as empty.
  varo::WChar trust_site[10240];
  /// Key `b_addr_bar`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_addr_bar;
  /// Key `b_r_mouse`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_r_mouse;
  /// Key `b_key`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_key;
  /// Key `b_new`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_new;
  /// Key `b_open`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_open;
  /// Key `b_frm_save`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_frm_save;
  /// Key `b_saveas`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_saveas;
  /// Key `b_source`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_source;
  /// Key `b_pwd_save`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_pwd_save;
  /// Key `b_favorite`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_favorite;
  /// Key `b_clr_tmp`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_clr_tmp;
  /// Key `b_opt`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_opt;
  /// Key `b_debug`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_debug;
  /// Key `b_proxy`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_proxy;
  /// Key `proxyEnable`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t proxyEnable;
  /// Key `proxyServer`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar proxyServer[256];
  /// Key `ActxHint`, an unsigned number. Absent or too long: read as 1.
  uint32_t ActxHint;
  /// Key `ActxExec`, an unsigned number. Absent or too long: read as 1.
  uint32_t ActxExec;
  /// Key `NoActxExec`, an unsigned number. Absent or too long: read as 1.
  uint32_t NoActxExec;
  /// Key `bin_scrpt`, an unsigned number. Absent or too long: read as 1.
  uint32_t bin_scrpt;
  /// Key `dnNoActx`, an unsigned number. Absent or too long: read as 1.
  uint32_t dnNoActx;
  /// Key `dnActx`, an unsigned number. Absent or too long: read as 1.
  uint32_t dnActx;
  /// Key `runActx`, an unsigned number. Absent or too long: read as 1.
  uint32_t runActx;
  /// Key `dnFile`, an unsigned number. Absent or too long: read as 1.
  uint32_t dnFile;
  /// Key `dnHint`, an unsigned number. Absent or too long: read as 1.
  uint32_t dnHint;
  /// Key `javaScrpt`, an unsigned number. Absent or too long: read as 1.
  uint32_t javaScrpt;
  /// Key `loadApp`, an unsigned number. Absent or too long: read as 1.
  uint32_t loadApp;
  /// Key `JavaRight`, an unsigned number. Absent or too long: read as 1.
  uint32_t JavaRight;
};

// ---- Desktop policy (section "prm_desktop") ----
/// Desktop policy, catalogue entry `desktop_policy`: one item per record,
/// `data\param\prm_desktop\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetDesktopItemParam, read by CCltProtocol::GetDesktopParam; written in table
/// order; read with b_password before shield_interval.
struct DesktopParamInfo {
  /// Key `user`, text of at most 255 units. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  varo::WChar user[256];
  /// Key `b_ico_my_computer`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_ico_my_computer;
  /// Key `b_ico_my_doc`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_ico_my_doc;
  /// Key `b_ico_recycle`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_ico_recycle;
  /// Key `b_ico_network`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_ico_network;
  /// Key `b_ico_ie`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_ico_ie;
  /// Key `b_ico_all`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_ico_all;
  /// Key `use_menu_classical`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t use_menu_classical;
  /// Key `b_sys_r_mouse`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_sys_r_mouse;
  /// Key `b_regedit`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_regedit;
  /// Key `b_msdos`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_msdos;
  /// Key `exit_sys_clr_doc`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t exit_sys_clr_doc;
  /// Key `b_shield`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_shield;
  /// Key `shield_interval`, an unsigned number. Absent or too long: read as 0.
  uint32_t shield_interval;
  /// Key `b_password`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_password;
  /// Key `b_task_rmouse`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_task_rmouse;
  /// Key `b_lock_task`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_lock_task;
  /// Key `b_task`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_task;
  /// Key `b_hide_taskbar`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_hide_taskbar;
  /// Key `b_hide_browse`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_hide_browse;
};

// ---- User accounts (section "prm_user") ----
/// User accounts, catalogue entry `user_accounts`: one item per record,
/// `data\param\prm_user\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetUserItemParam, read by CCltProtocol::GetUserParam; new_name is read only when
/// b_mdy_name is set, pwd only when b_mdy_pwd is, else emptied; the builder empties them in the
/// caller's record when their flag is 0.
struct UserParamInfo {
  /// Key `user`, text of at most 255 units. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  varo::WChar user[256];
  /// Key `name`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar name[256];
  /// Key `desc`, text of at most 1023 units. Absent or too long: read as empty.
  varo::WChar desc[1024];
  /// Key `as_group`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar as_group[256];
  /// Key `b_mdy_pwd`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_mdy_pwd;
  /// Key `pwd`, text of at most 255 units. Absent or too long: the read ends with PTC_ERR_MISSING.
  varo::WChar pwd[256];
  /// Key `b_mdy_name`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_mdy_name;
  /// Key `new_name`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar new_name[256];
  /// Key `b_chg_pw_nxt_log`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_chg_pw_nxt_log;
  /// Key `b_chg_pws`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_chg_pws;
  /// Key `b_pws_long_time`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_pws_long_time;
  /// Key `acct_stoped`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t acct_stoped;
  /// Key `acct_locked`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t acct_locked;
  /// Key `opt_type`, an unsigned number. Absent or too long: read as 0.
  uint32_t opt_type;
};

// ---- Remote desktop (section "prm_vnc") ----
/// Remote desktop, catalogue entry `remote_desktop`: its keys directly below `data\param\prm_vnc`;
/// built by CCltProtocol::SetVncParam, read by CCltProtocol::GetVncParam; vnc_password is read only
/// when b_password is set.
struct VncParamInfo {
  /// Key `b_auto`, a flag: a read stores 0 or 1. Absent or too long: read as 1.
  int32_t b_auto;
  /// Key `b_user`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_user;
  /// Key `b_control`, a flag: a read stores 0 or 1. Absent or too long: read as 1.
  int32_t b_control;
  /// Key `b_password`, a flag: a read stores 0 or 1. Absent or too long: read as 1.
  int32_t b_password;
  /// Key `vnc_password`, text of at most 255 units. Required: absent, empty or too long ends the
  /// read with PTC_ERR_MISSING.
  varo::WChar vnc_password[256];
};

// ---- Disk write protection (section "prm_disk") ----
/// Disk write protection, catalogue entry `disk_protection`: its keys directly below
/// `data\param\prm_disk`; built by CCltProtocol::SetDskCtrlParam, read by
/// CCltProtocol::GetDskCtrlParam.
struct EWFInfo {
  /// Key `safe_state`, a number: a read keeps its low 8 bits. Absent or too long: the read ends
  /// with PTC_ERR_MISSING.
  uint8_t safe_state;
  /// Key `safe_type`, a number: a read keeps its low 8 bits. Absent or too long: the read ends
  /// with PTC_ERR_MISSING.
  uint8_t safe_type;
  /// Key `safe_vol`, text of at most 7 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar safe_vol[8];
  /// Key `safe_cmd`, a number: a read keeps its low 8 bits. Absent or too long: the read ends
  /// with PTC_ERR_MISSING.
  uint8_t safe_cmd;
};

// ---- USB control (section "prm_usb") ----
/// USB control, catalogue entry `usb_control`: one item per record, `data\param\prm_usb\item0`,
/// `item1`, ... (numbered from 0); built by CCltProtocol::SetUsbCtrlParam, read by
/// CCltProtocol::GetUsbCtrlParam; usbInfo::items, usbInfo::count of them; the list ends at the
/// first item without DevName.
struct usbDevInfo {
  /// Key `DevName`, text of at most 255 units. Absent or too long: the list ends before this item.
  varo::WChar DevName[260];
  /// Key `bEnable`, an unsigned number. Absent or too long: the read ends with PTC_ERR_ITEM.
  uint32_t bEnable;
  /// Key `RW`, an unsigned number. Absent or too long: the read ends with PTC_ERR_ITEM.
  uint32_t RW;
  /// Key `PID`, an unsigned number of at most 9 digits. Absent or too long: the read ends with
  /// PTC_ERR_ITEM.
  uint32_t PID;
  /// Key `VID`, an unsigned number. Absent or too long: the read ends with PTC_ERR_ITEM.
  uint32_t VID;
};

/// USB control, catalogue entry `usb_control`: its keys directly below `data\param\prm_usb`; built
/// by CCltProtocol::SetUsbCtrlParam, read by CCltProtocol::GetUsbCtrlParam.
struct usbInfo {
  /// Key `type`, a number: a read keeps its low 8 bits. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  uint8_t type;
  /// The number of valid entries in `items`, 0 to 10: the builder writes that many (PTC_ERR_PARAM
  /// above 10), a read sets it to the number of devices it found. Not a key of its own.
  uint8_t count;
  /// The devices, `prm_usb\item0` to `item<count - 1>`.
  usbDevInfo items[10];
};

// ---- Network settings (section "prm_net") ----
/// Network settings, catalogue entry `network_settings`: one item per record,
/// `data\param\prm_net\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetNetworkItemParam, read by CCltProtocol::GetNetworkParam.
struct NetworkParamInfo {
  /// Key `net_name`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar net_name[256];
  /// Key `mac`, text of at most 17 units. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  varo::WChar mac[18];
  /// Key `ip`, text of at most 15 units. Absent or too long: the read ends with PTC_ERR_MISSING.
  varo::WChar ip[16];
  /// Key `sub_mask`, text of at most 15 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar sub_mask[16];
  /// Key `gateway`, text of at most 15 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar gateway[16];
  /// Key `b_dhcp`, a flag: a read stores 0 or 1. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  int32_t b_dhcp;
  /// Key `b_dns`, a flag: a read stores 0 or 1. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  int32_t b_dns;
  /// Key `b_status`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_status;
  /// Key `dns`, text of at most 79 units. Absent or too long: the read ends with PTC_ERR_MISSING.
  varo::WChar dns[80];
  /// Key `wins`, text of at most 79 units. Absent or too long: the read ends with PTC_ERR_MISSING.
  varo::WChar wins[80];
};

// ---- Program control (section "prm_program") ----
/// Program control, catalogue entry `program_control`: one item per record,
/// `data\param\prm_program\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetProgCtlItemParam, read by CCltProtocol::GetProgCtrlParam; user is written as
/// the literal for non-administrators, whatever the record holds.
struct ProgramCtrlParamInfo {
  /// Key `user`, text of at most 255 units. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING. Written as "非管理员" whatever the field holds.
  varo::WChar user[256];
  /// Key `file_lst`, text of at most 4095 units. Absent or too long: read as empty.
  varo::WChar file_lst[4096];
  /// Key `dir_lst`, text of at most 4095 units. Absent or too long: read as empty.
  varo::WChar dir_lst[4096];
  /// Key `mem_list`, an unsigned number. Absent or too long: the read ends with PTC_ERR_MISSING.
  uint32_t mem_list;
  /// Key `b_control`, a flag: a read stores 0 or 1. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  int32_t b_control;
};

// ---- Display and firewall (sections "prm_display", "prm_firewall") ----
/// Display settings, catalogue entry `display_settings`: its keys directly below
/// `data\param\prm_display`; built by CCltProtocol::SetDisplayParam, read by
/// CCltProtocol::GetDisplayParam.
struct DisplayCfgInfo {
  /// Key `x`, an unsigned number. Absent or too long: the read ends with PTC_ERR_MISSING.
  uint32_t x;
  /// Key `y`, an unsigned number. Absent or too long: the read ends with PTC_ERR_MISSING.
  uint32_t y;
  /// Key `color`, an unsigned number. Absent or too long: the read ends with PTC_ERR_MISSING.
  uint32_t color;
  /// Key `refresh`, a number: a read keeps its low 16 bits. Absent or too long: the read ends
  /// with PTC_ERR_MISSING.
  uint32_t refresh;
};

/// Firewall settings, catalogue entry `firewall_settings`: its keys directly below
/// `data\param\prm_firewall`; built by CCltProtocol::SetFirewallParam, read by
/// CCltProtocol::GetFirewallParam.
struct FirewallParamInfo {
  /// Key `b_firewall`, a flag: a read stores 0 or 1. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  int32_t b_firewall;
};

// ---- Control panel policy (section "prm_control_panel") ----
/// Control panel policy, catalogue entry `control_panel`: one item per record,
/// `data\param\prm_control_panel\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetCtlPanelItemParam, read by CCltProtocol::GetCtlPnlParam.
struct ControlPanelParamInfo {
  /// Key `user`, text of at most 255 units. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  varo::WChar user[256];
  /// Key `b_add_del`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_add_del;
  /// Key `b_display`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_display;
  /// Key `b_win_firewall`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_win_firewall;
  /// Key `b_add_hw`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_add_hw;
  /// Key `b_internet_opt`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_internet_opt;
  /// Key `b_mouse`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_mouse;
  /// Key `b_audio`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_audio;
  /// Key `b_net_link`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_net_link;
  /// Key `b_user_account`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_user_account;
  /// Key `b_date_time`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_date_time;
  /// Key `b_secure_center`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_secure_center;
  /// Key `b_sys`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_sys;
};

// ---- Desktop links (section "prm_desktop_link") ----
/// Desktop links, catalogue entry `desktop_links`: one item per record,
/// `data\param\prm_desktop_link\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetDesktopLinkParam, read by CCltProtocol::GetDesktopLinkParam; context is emptied
/// before it is read.
struct DesktopLinkParamInfo {
  /// Key `Opt_type`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t Opt_type;
  /// Carried by no operation: neither written nor read.
  varo::WChar reserved[256];
  /// Key `name`, text of at most 255 units. Absent or too long: the read ends with PTC_ERR_ITEM.
  varo::WChar name[256];
  /// Key `Link_type`, an unsigned number of at most 9 digits. Absent or too long: the read ends
  /// with PTC_ERR_ITEM.
  uint32_t Link_type;
  /// Key `context`, text of at most 1535 units. Absent or too long: read as empty.
  varo::WChar context[1536];
};

// ---- Start menu policy (section "prm_start_menu") ----
/// Start menu policy, catalogue entry `start_menu`: one item per record,
/// `data\param\prm_start_menu\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetStMenuItemParam, read by CCltProtocol::GetStMenuParam.
struct StartMenuParamInfo {
  /// Key `user`, text of at most 255 units. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  varo::WChar user[256];
  /// Key `b_run`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_run;
  /// Key `b_login_off`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_login_off;
  /// Key `b_find`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_find;
  /// Key `b_setting`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_setting;
  /// Key `b_document`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_document;
  /// Key `b_help`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_help;
  /// Key `b_program`, a flag: a read stores 0 or 1. Absent or too long: read as 0.
  int32_t b_program;
};

// ---- Remote operations ----
/// Remote shutdown, catalogue entry `shutdown`: its keys directly below `data\param`; built by
/// CCltProtocol::SetRmtShutDownParam, read by CCltProtocol::GetRmtShutDownParam; execmd is carried,
/// never written or run by the library.
struct RmtShutDownParam {
  /// Key `type`, a number: a read keeps its low 8 bits. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  uint8_t type;
  /// Key `confirm`, a flag: a read stores 0 or 1. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  int32_t confirm;
  /// Key `delay`, an unsigned number. Absent or too long: the read ends with PTC_ERR_MISSING.
  uint32_t delay;
  /// Key `execmd`, text of at most 255 units. Absent or too long: keeps what the caller left in it.
  /// Read only: no builder writes it. The library carries it and never runs it.
  varo::WChar execmd[256];
};

/// On-screen message, catalogue entry `message`: its keys directly below `data\param`; read by
/// CCltProtocol::GetRmtSendMsgParam; content is read only when length is not 0.
struct RmtSendMsgParam {
  /// Key `length`, an unsigned number. Absent or too long: the read ends with PTC_ERR_MISSING.
  /// 0 means no message text: `content` is then not read.
  uint32_t length;
  /// Key `content`, text of at most 999 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar content[1000];
};

/// Software update, catalogue entry `software_update`: its keys directly below `data\param`; built
/// by CCltProtocol::SetSWUpdateParam, read by CCltProtocol::GetSWUpdateParam.
struct UpdateCmdParam {
  /// Key `type`, a number: a read keeps its low 8 bits. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  uint8_t type;
  /// Key `ftp_port`, a number: a read keeps its low 16 bits. Absent or too long: the read ends
  /// with PTC_ERR_MISSING.
  uint16_t ftp_port;
  /// Key `ftp_ip`, text of at most 15 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar ftp_ip[16];
  /// Key `ftp_user`, text of at most 255 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar ftp_user[256];
  /// Key `ftp_pws`, text of at most 255 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar ftp_pws[256];
  /// Key `ftp_path`, text of at most 1023 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar ftp_path[1024];
  /// Key `config_name`, text of at most 255 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar config_name[256];
};

/// Terminal emulation entries, catalogue entry `terminal_emulation`: one item per record,
/// `data\param\prm_emul\item1`, `item2`, ... (numbered from 1); built by
/// CCltProtocol::SetTelnetItemsParam, read by CCltProtocol::GetTelParam; the section may also be
/// sent empty.
struct TelnetDataInfo {
  /// Key `name`, text of at most 255 units. Absent or too long: the read ends with PTC_ERR_MISSING.
  varo::WChar name[256];
  /// Key `file`, text of at most 1023 units. Absent or too long: the read ends with
  /// PTC_ERR_MISSING.
  varo::WChar file[1024];
  /// Key `size`, an unsigned number. Absent or too long: read as 1024.
  uint32_t size;
  /// Key `opt_type`, an unsigned number. Absent or too long: read as 0. Read only: no builder
  /// writes it.
  uint32_t opt_type;
};

/// Process list, catalogue entry `process_list`: one item per record, `data\param\item0`, `item1`,
/// ... (numbered from 0); built by CCltProtocol::SetTermProcessParam, read by
/// CCltProtocol::GetAllProcessParam.
struct ProcessInfo {
  /// Key `pro_name`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar pro_name[256];
  /// Key `path`, text of at most 1023 units. Absent or too long: read as empty.
  varo::WChar path[1024];
  /// Key `user`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar user[256];
  /// Key `pid`, an unsigned number. Absent or too long: the read ends with PTC_ERR_MISSING.
  uint32_t pid;
};

// ---- Inventory ----
/// Base data, catalogue entry `base_info`: its keys directly below `data\param\prm_base`; read by
/// CCltProtocol::GetTermBaseInfoResponseParam; the result is the status of the ie_version read.
struct TermBaseInfo {
  /// Key `term_os`, a number: a read keeps its low 16 bits. Required: absent, empty or too long
  /// ends the read with PTC_ERR_MISSING.
  uint16_t term_os;
  /// Key `term_name`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar term_name[256];
  /// Key `term_group`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar term_group[256];
  /// Key `term_os_core_ver`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar term_os_core_ver[256];
  /// Key `varo_ver`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar varo_ver[256];
  /// Key `mgr_version`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar mgr_version[256];
  /// Key `tel_version`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar tel_version[256];
  /// Key `ie_version`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar ie_version[256];
};

/// Installed software, catalogue entry `software_info`: one item per record, `data\param\item0`,
/// `item1`, ... (numbered from 0); read by CCltProtocol::GetTermSWInfoResponseParam.
struct tagTermSWInfo {
  /// Key `sw_type`, a number: a read keeps its low 16 bits. Absent or too long: read as 0.
  uint16_t sw_type;
  /// Key `sw_run`, an unsigned number. Absent or too long: read as 0.
  uint32_t sw_run;
  /// Key `sw_size`, an unsigned number. Absent or too long: read as 0.
  uint32_t sw_size;
  /// Key `sw_name`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar sw_name[256];
  /// Key `sw_file_name`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar sw_file_name[256];
  /// Key `sw_ver`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar sw_ver[256];
  /// Key `sw_company`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar sw_company[256];
  /// Key `sw_folder`, text of at most 1023 units. Absent or too long: read as empty.
  varo::WChar sw_folder[1024];
};

/// Hardware, catalogue entry `hardware_info`: one item per record,
/// `data\param\prm_hardware\cpu\item0`, `item1`, ... (numbered from 0); read by
/// CCltProtocol::GetTermCpuResponseParam.
struct TermCpuInfo {
  /// Key `cpu_type`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar cpu_type[256];
  /// Key `cpu_manu`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar cpu_manu[256];
  /// Key `cpu_freq`, an unsigned number. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  uint32_t cpu_freq;
};

/// Hardware, catalogue entry `hardware_info`: one item per record,
/// `data\param\prm_hardware\audio_card\item0`, `item1`, ... (numbered from 0); read by
/// CCltProtocol::GetTermSoundCrdResponseParam.
struct TermSoundCardInfo {
  /// Key `audio_card_type`, text of at most 255 units. Required: absent, empty or too long ends the
  /// read with PTC_ERR_MISSING.
  varo::WChar audio_card_type[256];
};

/// Hardware, catalogue entry `hardware_info`: one item per record,
/// `data\param\prm_hardware\display_card\item0`, `item1`, ... (numbered from 0); read by
/// CCltProtocol::GetTermDisplayCrdResponseParam.
struct TermDisplayCardInfo {
  /// Key `display_card_type`, text of at most 255 units. Required: absent, empty or too long ends
  /// the read with PTC_ERR_MISSING.
  varo::WChar display_card_type[256];
  /// Key `display_card_size`, an unsigned number. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  uint32_t display_card_size;
};

/// Hardware, catalogue entry `hardware_info`: one item per record,
/// `data\param\prm_hardware\ram\item0`, `item1`, ... (numbered from 0); read by
/// CCltProtocol::GetTermMemoryResponseParam.
struct TermMemoryInfo {
  /// Key `ram_type`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar ram_type[256];
  /// Key `ram_size`, an unsigned number. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  uint32_t ram_size;
};

/// Hardware, catalogue entry `hardware_info`: one item per record,
/// `data\param\prm_hardware\logical_disk\item0`, `item1`, ... (numbered from 0); read by
/// CCltProtocol::GetTermLogicalDskResponseParam.
struct TermLogicalDiskInfo {
  /// Key `logical_disk_symbol`, a number: a read keeps its low 16 bits. Required: absent or empty
  /// ends the read with PTC_ERR_MISSING.
  uint16_t logical_disk_symbol;
  /// Key `logical_disk_type`, a number: a read keeps its low 16 bits. Required: absent or empty
  /// ends the read with PTC_ERR_MISSING.
  uint16_t logical_disk_type;
  /// Key `logical_disk_name`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar logical_disk_name[256];
  /// Key `logical_disk_format`, text of at most 255 units. Absent or too long: read as empty.
  varo::WChar logical_disk_format[256];
  /// Key `logical_disk_total_size`, an unsigned number. Absent or too long: read as 0.
  uint32_t logical_disk_total_size;
  /// Key `logical_disk_free_size`, an unsigned number. Absent or too long: read as 0.
  uint32_t logical_disk_free_size;
  /// Key `logical_disk_volume`, an unsigned number. Absent or too long: read as 0.
  uint32_t logical_disk_volume;
};

/// Hardware, catalogue entry `hardware_info`: one item per record,
/// `data\param\prm_hardware\hdd\item0`, `item1`, ... (numbered from 0); read by
/// CCltProtocol::GetTermPhysicalDskResponseParam.
struct TermPhysicalDiskInfo {
  /// Key `hdd_size`, an unsigned number. Required: absent, empty or too long ends the read with
  /// PTC_ERR_MISSING.
  uint32_t hdd_size;
  /// Key `hdd_type`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar hdd_type[256];
  /// Key `hdd_sn`, text of at most 255 units. Required: absent, empty or too long ends the read
  /// with PTC_ERR_MISSING.
  varo::WChar hdd_sn[256];
};

/// Hardware, catalogue entry `hardware_info`: one item per record,
/// `data\param\prm_hardware\net_card\item0`, `item1`, ... (numbered from 0); read by
/// CCltProtocol::GetTermNetworkCrdResponseParam.
struct TermNetworkCardInfo {
  /// Key `net_card_desc`, text of at most 255 units. Required: absent, empty or too long ends the
  /// read with PTC_ERR_MISSING.
  varo::WChar net_card_desc[256];
  /// Key `net_card_mac`, text of at most 17 units. Required: absent, empty or too long ends the
  /// read with PTC_ERR_MISSING.
  varo::WChar net_card_mac[18];
};

/// The hardware answer as CCltProtocol::SetTermHWInfoResponseParam writes it:
/// for each of the seven classes, `count` records at `records` (null when
/// `count` is 0), written as the class's items 0 to count - 1.
struct TermHWInfo {
  /// The processors.
  const TermCpuInfo* cpus = nullptr;
  /// How many records `cpus` holds.
  uint32_t cpuCount = 0;
  /// The sound cards.
  const TermSoundCardInfo* soundCards = nullptr;
  /// How many records `soundCards` holds.
  uint32_t soundCardCount = 0;
  /// The display cards.
  const TermDisplayCardInfo* displayCards = nullptr;
  /// How many records `displayCards` holds.
  uint32_t displayCardCount = 0;
  /// The memory modules.
  const TermMemoryInfo* memories = nullptr;
  /// How many records `memories` holds.
  uint32_t memoryCount = 0;
  /// The logical disks.
  const TermLogicalDiskInfo* logicalDisks = nullptr;
  /// How many records `logicalDisks` holds.
  uint32_t logicalDiskCount = 0;
  /// The physical disks.
  const TermPhysicalDiskInfo* physicalDisks = nullptr;
  /// How many records `physicalDisks` holds.
  uint32_t physicalDiskCount = 0;
  /// The network cards.
  const TermNetworkCardInfo* networkCards = nullptr;
  /// How many records `networkCards` holds.
  uint32_t networkCardCount = 0;
};

#endif  // VARO_RECORDS_H
