// Boundary records: plain, standard-layout structs owned by the caller.
//
// Field names, order and widths are those of the wire protocol's domains. A
// wide text field of N units holds at most N - 1 characters and a NUL.
#ifndef VARO_RECORDS_H
#define VARO_RECORDS_H

#include <cstdint>

#include "varo/types.h"

// ---- Browser policy (section "prm_ie") ----
struct IEParamInfo {
  varo::WChar user[256];
  varo::WChar home_page[1024];
  varo::WChar trust_site[10240];
  int32_t b_addr_bar;
  int32_t b_r_mouse;
  int32_t b_key;
  int32_t b_new;
  int32_t b_open;
  int32_t b_frm_save;
  int32_t b_saveas;
  int32_t b_source;
  int32_t b_pwd_save;
  int32_t b_favorite;
  int32_t b_clr_tmp;
  int32_t b_opt;
  int32_t b_debug;
  int32_t b_proxy;
  int32_t proxyEnable;
  varo::WChar proxyServer[256];
  uint32_t ActxHint;
  uint32_t ActxExec;
  uint32_t NoActxExec;
  uint32_t bin_scrpt;
  uint32_t dnNoActx;
  uint32_t dnActx;
  uint32_t runActx;
  uint32_t dnFile;
  uint32_t dnHint;
  uint32_t javaScrpt;
  uint32_t loadApp;
  uint32_t JavaRight;
};

// ---- Desktop policy (section "prm_desktop") ----
struct DesktopParamInfo {
  varo::WChar user[256];
  int32_t b_ico_my_computer;
  int32_t b_ico_my_doc;
  int32_t b_ico_recycle;
  int32_t b_ico_network;
  int32_t b_ico_ie;
  int32_t b_ico_all;
  int32_t use_menu_classical;
  int32_t b_sys_r_mouse;
  int32_t b_regedit;
  int32_t b_msdos;
  int32_t exit_sys_clr_doc;
  int32_t b_shield;
  uint32_t shield_interval;
  int32_t b_password;
  int32_t b_task_rmouse;
  int32_t b_lock_task;
  int32_t b_task;
  int32_t b_hide_taskbar;
  int32_t b_hide_browse;
};

// ---- User accounts (section "prm_user") ----
struct UserParamInfo {
  varo::WChar user[256];
  varo::WChar name[256];
  varo::WChar desc[1024];
  varo::WChar as_group[256];
  int32_t b_mdy_pwd;
  varo::WChar pwd[256];
  int32_t b_mdy_name;
  varo::WChar new_name[256];
  int32_t b_chg_pw_nxt_log;
  int32_t b_chg_pws;
  int32_t b_pws_long_time;
  int32_t acct_stoped;
  int32_t acct_locked;
  uint32_t opt_type;
};

// ---- Remote desktop (section "prm_vnc") ----
struct VncParamInfo {
  int32_t b_auto;
  int32_t b_user;
  int32_t b_control;
  int32_t b_password;
  varo::WChar vnc_password[256];
};

// ---- Disk write protection (section "prm_disk") ----
struct EWFInfo {
  uint8_t safe_state;
  uint8_t safe_type;
  varo::WChar safe_vol[8];
  uint8_t safe_cmd;
};

// ---- USB control (section "prm_usb") ----
struct usbDevInfo {
  varo::WChar DevName[260];  // a read fills at most 256 units
  uint32_t bEnable;
  uint32_t RW;
  uint32_t PID;
  uint32_t VID;
};

struct usbInfo {
  uint8_t type;
  uint8_t count;  // valid entries in items, 0 to 10
  usbDevInfo items[10];
};

// ---- Network settings (section "prm_net") ----
struct NetworkParamInfo {
  varo::WChar net_name[256];
  varo::WChar mac[18];
  varo::WChar ip[16];
  varo::WChar sub_mask[16];
  varo::WChar gateway[16];
  int32_t b_dhcp;
  int32_t b_dns;
  int32_t b_status;
  varo::WChar dns[80];
  varo::WChar wins[80];
};

// ---- Program control (section "prm_program") ----
struct ProgramCtrlParamInfo {
  varo::WChar user[256];
  varo::WChar file_lst[4096];
  varo::WChar dir_lst[4096];
  uint32_t mem_list;
  int32_t b_control;
};

// ---- Display and firewall (sections "prm_display", "prm_firewall") ----
struct DisplayCfgInfo {
  uint32_t x;
  uint32_t y;
  uint32_t color;
  uint32_t refresh;
};

struct FirewallParamInfo {
  int32_t b_firewall;
};

// ---- Control panel policy (section "prm_control_panel") ----
struct ControlPanelParamInfo {
  varo::WChar user[256];
  int32_t b_add_del;
  int32_t b_display;
  int32_t b_win_firewall;
  int32_t b_add_hw;
  int32_t b_internet_opt;
  int32_t b_mouse;
  int32_t b_audio;
  int32_t b_net_link;
  int32_t b_user_account;
  int32_t b_date_time;
  int32_t b_secure_center;
  int32_t b_sys;
};

// ---- Desktop links (section "prm_desktop_link") ----
struct DesktopLinkParamInfo {
  int32_t Opt_type;
  varo::WChar reserved[256];  // carried by no operation
  varo::WChar name[256];
  uint32_t Link_type;
  varo::WChar context[1536];
};

// ---- Start menu policy (section "prm_start_menu") ----
struct StartMenuParamInfo {
  varo::WChar user[256];
  int32_t b_run;
  int32_t b_login_off;
  int32_t b_find;
  int32_t b_setting;
  int32_t b_document;
  int32_t b_help;
  int32_t b_program;
};

// ---- Remote operations ----
struct RmtShutDownParam {
  uint8_t type;
  int32_t confirm;
  uint32_t delay;
  varo::WChar execmd[256];  // carried, never run by the library
};

struct RmtSendMsgParam {
  uint32_t length;  // 0 means no message text
  varo::WChar content[1000];
};

struct UpdateCmdParam {
  uint8_t type;
  uint16_t ftp_port;
  varo::WChar ftp_ip[16];
  varo::WChar ftp_user[256];
  varo::WChar ftp_pws[256];
  varo::WChar ftp_path[1024];
  varo::WChar config_name[256];
};

struct TelnetDataInfo {
  varo::WChar name[256];
  varo::WChar file[1024];
  uint32_t size;
  uint32_t opt_type;
};

struct ProcessInfo {
  varo::WChar pro_name[256];
  varo::WChar path[1024];
  varo::WChar user[256];
  uint32_t pid;
};

// ---- Inventory ----
struct TermBaseInfo {
  uint16_t term_os;
  varo::WChar term_name[256];
  varo::WChar term_group[256];
  varo::WChar term_os_core_ver[256];
  varo::WChar varo_ver[256];
  varo::WChar mgr_version[256];
  varo::WChar tel_version[256];
  varo::WChar ie_version[256];
};

struct tagTermSWInfo {
  uint16_t sw_type;
  uint32_t sw_run;
  uint32_t sw_size;
  varo::WChar sw_name[256];
  varo::WChar sw_file_name[256];
  varo::WChar sw_ver[256];
  varo::WChar sw_company[256];
  varo::WChar sw_folder[1024];
};

struct TermCpuInfo {
  varo::WChar cpu_type[256];
  varo::WChar cpu_manu[256];
  uint32_t cpu_freq;
};

struct TermSoundCardInfo {
  varo::WChar audio_card_type[256];
};

struct TermDisplayCardInfo {
  varo::WChar display_card_type[256];
  uint32_t display_card_size;
};

struct TermMemoryInfo {
  varo::WChar ram_type[256];
  uint32_t ram_size;
};

struct TermLogicalDiskInfo {
  uint16_t logical_disk_symbol;
  uint16_t logical_disk_type;
  varo::WChar logical_disk_name[256];
  varo::WChar logical_disk_format[256];
  uint32_t logical_disk_total_size;
  uint32_t logical_disk_free_size;
  uint32_t logical_disk_volume;
};

struct TermPhysicalDiskInfo {
  uint32_t hdd_size;
  varo::WChar hdd_type[256];
  varo::WChar hdd_sn[256];
};

struct TermNetworkCardInfo {
  varo::WChar net_card_desc[256];
  varo::WChar net_card_mac[18];
};

#endif  // VARO_RECORDS_H
