// The catalogue of messages. Every entry points at the key tables that the
// operations themselves use, so that it cannot drift from what they do.
#include "catalogue/catalogue.h"

#include <vector>

#include <cstring>

#include "client/base_inventory.h"
#include "client/browser_policy.h"
#include "client/control_panel.h"
#include "client/desktop_links.h"
#include "client/desktop_policy.h"
#include "client/discovery.h"
#include "client/disk_protection.h"
#include "client/display_settings.h"
#include "client/firewall_settings.h"
#include "client/hardware_inventory.h"
#include "client/network_settings.h"
#include "client/process_control.h"
#include "client/program_control.h"
#include "client/remote_commands.h"
#include "client/remote_desktop.h"
#include "client/software_inventory.h"
#include "client/software_update.h"
#include "client/start_menu.h"
#include "client/target_lists.h"
#include "client/terminal_emulation.h"
#include "client/usb_control.h"
#include "client/user_accounts.h"
#include "protocol/destinations.h"
#include "protocol/envelope.h"
#include "server/server_commands.h"
#include "varo/clt_protocol.h"

namespace varo {
namespace detail {
namespace {

// ---- The operations on one record, as RecordOps ----

template <class Record, int32_t (CCltProtocol::*Set)(int32_t, uint32_t, const Record*)>
int32_t SetItemOp(CCltProtocol& p, int32_t cmd, uint32_t item, void* record) {
  return (p.*Set)(cmd, item, static_cast<const Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Set)(int32_t, uint32_t, Record*)>
int32_t SetItemAdjustingOp(CCltProtocol& p, int32_t cmd, uint32_t item, void* record) {
  return (p.*Set)(cmd, item, static_cast<Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Set)(int32_t, const Record*)>
int32_t SetRecordOp(CCltProtocol& p, int32_t cmd, uint32_t, void* record) {
  return (p.*Set)(cmd, static_cast<const Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Set)(const Record*)>
int32_t SetFixedOp(CCltProtocol& p, int32_t, uint32_t, void* record) {
  return (p.*Set)(static_cast<const Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Get)(uint32_t, Record*)>
int32_t GetItemOp(CCltProtocol& p, uint32_t item, void* record) {
  return (p.*Get)(item, static_cast<Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Get)(Record*)>
int32_t GetRecordOp(CCltProtocol& p, uint32_t, void* record) {
  return (p.*Get)(static_cast<Record*>(record));
}
// The bytes of a message built from one record fit in this many.
constexpr size_t kMaxRecordMessage = 1 << 16;

// The agent's base data answer, built into its own document (the bytes are
// dropped: a caller reads them again with GetProtocolBuf).
int32_t SetBaseAnswerOp(CCltProtocol& p, int32_t, uint32_t, void* record) {
  try {
    std::vector<char> bytes(kMaxRecordMessage);
    uint32_t length = static_cast<uint32_t>(bytes.size());
    return p.SetTermBaseInfoResponseParam(bytes.data(), length,
                                          static_cast<const TermBaseInfo*>(record));
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}
int32_t SetTelnetOp(CCltProtocol& p, int32_t cmd, uint32_t item, void* record) {
  return p.SetTelnetItemsParam(cmd, item, 0, static_cast<const TelnetDataInfo*>(record));
}

// ---- Blocks ----

constexpr Block Keys(Root root, const WChar* section, const FieldTable* table, const char* record,
                     size_t size, const char* note = nullptr) {
  return {root, section, Layout::Keys, table, record, size, 0, 0, 0, 0, nullptr, note};
}
constexpr Block Params(const WChar* section, const FieldTable* table, const char* record,
                       size_t size, const char* note = nullptr) {
  return Keys(Root::Param, section, table, record, size, note);
}
constexpr Block Items(Layout layout, const WChar* section, const FieldTable* table,
                      const char* record, size_t size, const char* operation = nullptr) {
  return {Root::Param, section, layout, table, record, size, 0, 0, 0, 0, operation, nullptr};
}
// A block with what its rows do not say.
constexpr Block Noted(Block block, const char* note) {
  block.note = note;
  return block;
}
// A section sent empty: the branch alone.
constexpr Block Branch(const WChar* section) {
  return {Root::Param, section, Layout::Keys, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr};
}

#define VARO_RECORD(Type) #Type, sizeof(Type)

constexpr Block kAnnouncement[] = {
    Params(VARO_W(""), &kNotifyTable, VARO_RECORD(DiscoveryValues),
           "l and h: the two 32-bit halves of the timestamp"),
};
constexpr Block kSearchRequest[] = {
    Params(VARO_W(""), &kSearchTable, VARO_RECORD(DiscoveryValues)),
};
constexpr Block kHeartBeat[] = {
    Params(VARO_W(""), &kHeartBeatTable, VARO_RECORD(HeartBeatValues),
           "arrives as ANSI bytes, converted into at most 511 units"),
};
constexpr Block kBaseRequest[] = {Branch(kBaseSection)};
constexpr Block kBaseAnswer[] = {
    Params(kBaseSection, &kBaseTable, VARO_RECORD(TermBaseInfo),
           "the result is the status of the ie_version read"),
};
constexpr Block kSoftwareAnswer[] = {
    Items(Layout::ItemsFromZero, VARO_W(""), &kSoftwareList.table, VARO_RECORD(tagTermSWInfo)),
};
constexpr Block kHardwareRequest[] = {Branch(kHardwareSection)};
constexpr Block kHardwareAnswer[] = {
    Items(Layout::ItemsFromZero, kCpuSection, &kCpuList.table, VARO_RECORD(TermCpuInfo),
          "GetTermCpuResponseParam"),
    Items(Layout::ItemsFromZero, kSoundCardSection, &kSoundCardList.table,
          VARO_RECORD(TermSoundCardInfo), "GetTermSoundCrdResponseParam"),
    Items(Layout::ItemsFromZero, kDisplayCardSection, &kDisplayCardList.table,
          VARO_RECORD(TermDisplayCardInfo), "GetTermDisplayCrdResponseParam"),
    Items(Layout::ItemsFromZero, kMemorySection, &kMemoryList.table, VARO_RECORD(TermMemoryInfo),
          "GetTermMemoryResponseParam"),
    Items(Layout::ItemsFromZero, kLogicalDiskSection, &kLogicalDiskList.table,
          VARO_RECORD(TermLogicalDiskInfo), "GetTermLogicalDskResponseParam"),
    Items(Layout::ItemsFromZero, kPhysicalDiskSection, &kPhysicalDiskList.table,
          VARO_RECORD(TermPhysicalDiskInfo), "GetTermPhysicalDskResponseParam"),
    Items(Layout::ItemsFromZero, kNetworkCardSection, &kNetworkCardList.table,
          VARO_RECORD(TermNetworkCardInfo), "GetTermNetworkCrdResponseParam"),
};

constexpr Block kBrowser[] = {Items(Layout::ItemsFromOne, kBrowserPolicySection,
                                    &kBrowserPolicyTable, VARO_RECORD(IEParamInfo))};
constexpr Block kDesktop[] = {
    Noted(Items(Layout::ItemsFromOne, kDesktopPolicySection, &kDesktopPolicyTable,
                VARO_RECORD(DesktopParamInfo)),
          "written in table order; read with b_password before shield_interval")};
constexpr Block kUsers[] = {
    Noted(Items(Layout::ItemsFromOne, kUserAccountsSection, &kUserAccountsTable,
                VARO_RECORD(UserParamInfo)),
          "new_name is read only when b_mdy_name is set, pwd only when b_mdy_pwd is, else emptied; "
          "the builder empties them in the caller's record when their flag is 0")};
constexpr Block kRemoteDesktop[] = {Params(kRemoteDesktopSection, &kRemoteDesktopTable,
                                           VARO_RECORD(VncParamInfo),
                                           "vnc_password is read only when b_password is set")};
constexpr Block kDisk[] = {
    Params(kDiskProtectionSection, &kDiskProtectionTable, VARO_RECORD(EWFInfo))};
constexpr Block kUsb[] = {
    Params(kUsbControlSection, &kUsbControlTable, VARO_RECORD(usbInfo)),
    {Root::Param, kUsbControlSection, Layout::ItemsFromZero, &kUsbDeviceTable,
     VARO_RECORD(usbDevInfo), offsetof(usbInfo, items), 10, sizeof(usbInfo::count),
     offsetof(usbInfo, count), nullptr,
     "usbInfo::items, usbInfo::count of them; the list ends at the first item without DevName"},
};
constexpr Block kNetwork[] = {Items(Layout::ItemsFromOne, kNetworkSettingsSection,
                                    &kNetworkSettingsTable, VARO_RECORD(NetworkParamInfo))};
constexpr Block kProgram[] = {
    Noted(Items(Layout::ItemsFromOne, kProgramControlSection, &kProgramControlTable,
                VARO_RECORD(ProgramCtrlParamInfo)),
          "user is written as the literal for non-administrators, whatever the record holds")};
constexpr Block kProgramLists[] = {Noted(
    Items(Layout::ItemsFromOne, kProgramControlSection, &kProgramScalarTable, "ProgramScalars", 0),
    "the lists as ANSI text of at most 4,096 bytes; b_control written as a boolean")};
constexpr Block kDisplay[] = {
    Params(kDisplaySettingsSection, &kDisplaySettingsTable, VARO_RECORD(DisplayCfgInfo))};
constexpr Block kFirewall[] = {
    Params(kFirewallSettingsSection, &kFirewallSettingsTable, VARO_RECORD(FirewallParamInfo))};
constexpr Block kControlPanel[] = {Items(Layout::ItemsFromOne, kControlPanelSection,
                                         &kControlPanelTable, VARO_RECORD(ControlPanelParamInfo))};
constexpr Block kLinks[] = {Noted(Items(Layout::ItemsFromOne, kDesktopLinksSection,
                                        &kDesktopLinksTable, VARO_RECORD(DesktopLinkParamInfo)),
                                  "context is emptied before it is read")};
constexpr Block kStartMenu[] = {Items(Layout::ItemsFromOne, kStartMenuSection, &kStartMenuTable,
                                      VARO_RECORD(StartMenuParamInfo))};

constexpr Block kShutdown[] = {Params(VARO_W(""), &kShutdownTable, VARO_RECORD(RmtShutDownParam),
                                      "execmd is carried, never written or run by the library")};
constexpr Block kSendMessage[] = {Params(VARO_W(""), &kSendMessageTable,
                                         VARO_RECORD(RmtSendMsgParam),
                                         "content is read only when length is not 0")};
constexpr Block kRename[] = {
    Params(VARO_W(""), &kRenameTable, nullptr, 0, "name goes into the caller's buffer")};
constexpr Block kUpdate[] = {
    Params(VARO_W(""), &kSoftwareUpdateTable, VARO_RECORD(UpdateCmdParam))};
constexpr Block kUpdateReply[] = {Params(VARO_W(""), &kUpdateReplyTable, VARO_RECORD(UpdateReply))};
constexpr Block kEmulation[] = {
    Noted(Items(Layout::ItemsFromOne, kTelnetSection, &kTelnetTable, VARO_RECORD(TelnetDataInfo)),
          "the section may also be sent empty")};
constexpr Block kEmulationNames[] = {
    Items(Layout::ItemsFromOne, kTelnetSection, &kTelnetNameTable, VARO_RECORD(ItemValue))};
constexpr Block kProcessList[] = {
    Items(Layout::ItemsFromZero, VARO_W(""), &kProcessTable, VARO_RECORD(ProcessInfo))};
constexpr Block kKill[] = {Params(VARO_W(""), &kKillCommandTable, VARO_RECORD(KillCommand))};
constexpr Block kTemplateRequest[] = {Branch(nullptr)};
constexpr Block kRequestUsers[] = {
    Items(Layout::ItemsFromOne, nullptr, &kRequestUserTable, VARO_RECORD(ItemValue))};
constexpr Block kRequestMacs[] = {
    Items(Layout::ItemsFromOne, nullptr, &kRequestMacTable, VARO_RECORD(ItemValue))};

constexpr Block kRouted[] = {
    {Root::Data, VARO_W("dest"), Layout::AnyChildren, &kDestTable, VARO_RECORD(DestinationValue), 0,
     0, 0, 0, nullptr,
     "attribute type: the destination type, hexadecimal, 8 bits; each child a decimal number "
     "or an IPv4 address, two in a row bounding a range within one 24-bit network"}};
constexpr Block kSearchCommand[] = {
    Params(VARO_W(""), &kSearchCommandTable, VARO_RECORD(SearchCommand))};
constexpr Block kSyncCommand[] = {Params(VARO_W(""), &kSyncCommandTable, VARO_RECORD(SyncCommand))};
constexpr Block kServerReply[] = {Keys(Root::Data, VARO_W("summary"), &kSummaryTable,
                                       VARO_RECORD(SummaryValues),
                                       "optional; untyped elements, the last child of data")};

#undef VARO_RECORD

// ---- Messages ----

constexpr Direction kToTerminal = Direction::ConsoleToTerminal;
constexpr Direction kToConsole = Direction::TerminalToConsole;

struct Shape {
  const char* name;
  const char* title;
  bool callerCommand;
  int32_t cmd;
  Direction direction;
  DocumentUsed document;
  bool hasResult;
};

template <size_t N>
constexpr Message Entry(Shape shape, const Block (&blocks)[N], const char* set, const char* get,
                        const char* record = nullptr, size_t recordSize = 0, RecordOps ops = {},
                        bool sectionFromCaller = false) {
  return {shape.name,
          shape.title,
          shape.callerCommand,
          shape.cmd,
          shape.direction,
          shape.document,
          shape.hasResult,
          sectionFromCaller,
          blocks,
          N,
          set,
          get,
          record,
          recordSize,
          ops};
}
constexpr Message Bare(Shape shape, const char* set, const char* get) {
  return {shape.name,
          shape.title,
          shape.callerCommand,
          shape.cmd,
          shape.direction,
          shape.document,
          shape.hasResult,
          false,
          nullptr,
          0,
          set,
          get,
          nullptr,
          0,
          {}};
}

constexpr Shape Fixed(const char* name, const char* title, int32_t cmd, Direction direction,
                      DocumentUsed document = DocumentUsed::Own) {
  return {name, title, false, cmd, direction, document, false};
}
constexpr Shape Chosen(const char* name, const char* title, Direction direction,
                       DocumentUsed document = DocumentUsed::Working, bool hasResult = false) {
  return {name, title, true, 0, direction, document, hasResult};
}

#define VARO_OPS(Record, set, get)     \
#Record, sizeof(Record), RecordOps { \
    set, get                           \
  }
#define VARO_ITEMS(Record, Set, Get) \
  VARO_OPS(Record, (SetItemOp<Record, &CCltProtocol::Set>), (GetItemOp<Record, &CCltProtocol::Get>))
#define VARO_SINGLE(Record, Set, Get)                         \
  VARO_OPS(Record, (SetRecordOp<Record, &CCltProtocol::Set>), \
           (GetRecordOp<Record, &CCltProtocol::Get>))

constexpr Message kMessages[] = {
    // Discovery, heartbeat and replies
    Entry(Fixed("announcement", "Terminal announcement", CMD_NOTIFY, kToConsole), kAnnouncement,
          "SetNotifyParam", nullptr),
    Entry(Fixed("search_request", "Search request", CMD_SEARCH, kToTerminal), kSearchRequest,
          "SetSearchRequestParam", nullptr),
    Entry(Fixed("heartbeat", "Terminal heartbeat", CMD_HEARTBEAT, kToConsole), kHeartBeat,
          "SetHeartBeatParam", "GetHeartBeatInfo"),
    Bare(Chosen("reply", "Reply", kToConsole, DocumentUsed::Working, true), "SetReplyParam",
         "GetResponseResult"),
    // Inventory
    Entry(Fixed("base_info_request", "Base data request", CMD_TERM_QUERY, kToTerminal),
          kBaseRequest, "SetTermBaseInfoRequestParam", nullptr),
    Entry(Fixed("base_info", "Base data", CMD_TERM_QUERY, kToConsole), kBaseAnswer,
          "SetTermBaseInfoResponseParam", "GetTermBaseInfoResponseParam",
          VARO_OPS(TermBaseInfo, SetBaseAnswerOp,
                   (GetRecordOp<TermBaseInfo, &CCltProtocol::GetTermBaseInfoResponseParam>))),
    Bare(Fixed("software_info_request", "Software request", CMD_SW_INFO, kToTerminal),
         "SetTermSWInfoRequestParam", nullptr),
    Entry(Fixed("software_info", "Installed software", CMD_SW_INFO, kToConsole), kSoftwareAnswer,
          "SetTermSWInfoResponseParam", "GetTermSWInfoResponseParam", "tagTermSWInfo",
          sizeof(tagTermSWInfo)),
    Entry(Fixed("hardware_info_request", "Hardware request", CMD_TERM_QUERY, kToTerminal),
          kHardwareRequest, "SetTermHWInfoRequestParam", nullptr),
    Entry(Fixed("hardware_info", "Hardware", CMD_TERM_QUERY, kToConsole), kHardwareAnswer,
          "SetTermHWInfoResponseParam", "TermHWInfoResponseInit"),
    // Policies
    Entry(Chosen("browser_policy", "Browser policy", kToTerminal), kBrowser, "SetIEItemParam",
          "GetIEParam", VARO_ITEMS(IEParamInfo, SetIEItemParam, GetIEParam)),
    Entry(Chosen("desktop_policy", "Desktop policy", kToTerminal), kDesktop, "SetDesktopItemParam",
          "GetDesktopParam", VARO_ITEMS(DesktopParamInfo, SetDesktopItemParam, GetDesktopParam)),
    Entry(Chosen("user_accounts", "User accounts", kToTerminal), kUsers, "SetUserItemParam",
          "GetUserParam",
          VARO_OPS(UserParamInfo,
                   (SetItemAdjustingOp<UserParamInfo, &CCltProtocol::SetUserItemParam>),
                   (GetItemOp<UserParamInfo, &CCltProtocol::GetUserParam>))),
    Entry(Chosen("remote_desktop", "Remote desktop", kToTerminal), kRemoteDesktop, "SetVncParam",
          "GetVncParam", VARO_SINGLE(VncParamInfo, SetVncParam, GetVncParam)),
    Entry(Chosen("disk_protection", "Disk write protection", kToTerminal), kDisk, "SetDskCtrlParam",
          "GetDskCtrlParam", VARO_SINGLE(EWFInfo, SetDskCtrlParam, GetDskCtrlParam)),
    Entry(Chosen("usb_control", "USB control", kToTerminal), kUsb, "SetUsbCtrlParam",
          "GetUsbCtrlParam", VARO_SINGLE(usbInfo, SetUsbCtrlParam, GetUsbCtrlParam)),
    Entry(Chosen("network_settings", "Network settings", kToTerminal), kNetwork,
          "SetNetworkItemParam", "GetNetworkParam",
          VARO_ITEMS(NetworkParamInfo, SetNetworkItemParam, GetNetworkParam)),
    Entry(Chosen("program_control", "Program control", kToTerminal), kProgram,
          "SetProgCtlItemParam", "GetProgCtrlParam",
          VARO_ITEMS(ProgramCtrlParamInfo, SetProgCtlItemParam, GetProgCtrlParam)),
    Entry(Chosen("program_control_lists", "Program control, ANSI lists", kToTerminal),
          kProgramLists, "SetProgCtlItemParam", "GetProgCtlParam"),
    Entry(Chosen("display_settings", "Display settings", kToTerminal), kDisplay, "SetDisplayParam",
          "GetDisplayParam", VARO_SINGLE(DisplayCfgInfo, SetDisplayParam, GetDisplayParam)),
    Entry(Chosen("firewall_settings", "Firewall settings", kToTerminal), kFirewall,
          "SetFirewallParam", "GetFirewallParam",
          VARO_SINGLE(FirewallParamInfo, SetFirewallParam, GetFirewallParam)),
    Entry(Chosen("control_panel", "Control panel policy", kToTerminal), kControlPanel,
          "SetCtlPanelItemParam", "GetCtlPnlParam",
          VARO_ITEMS(ControlPanelParamInfo, SetCtlPanelItemParam, GetCtlPnlParam)),
    Entry(Chosen("desktop_links", "Desktop links", kToTerminal), kLinks, "SetDesktopLinkParam",
          "GetDesktopLinkParam",
          VARO_ITEMS(DesktopLinkParamInfo, SetDesktopLinkParam, GetDesktopLinkParam)),
    Entry(Chosen("start_menu", "Start menu policy", kToTerminal), kStartMenu, "SetStMenuItemParam",
          "GetStMenuParam", VARO_ITEMS(StartMenuParamInfo, SetStMenuItemParam, GetStMenuParam)),
    // Remote operations
    Entry(Fixed("shutdown", "Remote shutdown", CMD_SHUTDOWN, kToTerminal, DocumentUsed::Working),
          kShutdown, "SetRmtShutDownParam", "GetRmtShutDownParam",
          VARO_OPS(RmtShutDownParam,
                   (SetFixedOp<RmtShutDownParam, &CCltProtocol::SetRmtShutDownParam>),
                   (GetRecordOp<RmtShutDownParam, &CCltProtocol::GetRmtShutDownParam>))),
    Entry(Chosen("message", "On-screen message", kToTerminal), kSendMessage, "SetRmtSendMsgParam",
          "GetRmtSendMsgParam",
          VARO_OPS(RmtSendMsgParam, nullptr,
                   (GetRecordOp<RmtSendMsgParam, &CCltProtocol::GetRmtSendMsgParam>))),
    Entry(Chosen("rename", "Rename", kToTerminal), kRename, "SetModifyTermNameParam",
          "GetModifyTermNameParam"),
    Entry(Chosen("software_update", "Software update", kToTerminal), kUpdate, "SetSWUpdateParam",
          "GetSWUpdateParam", VARO_SINGLE(UpdateCmdParam, SetSWUpdateParam, GetSWUpdateParam)),
    Entry(Chosen("update_reply", "Software update reply", kToConsole, DocumentUsed::Working, true),
          kUpdateReply, "SetUpdateReplyParam", "GetSWUpdateResult"),
    Entry(Chosen("terminal_emulation", "Terminal emulation entries", kToTerminal), kEmulation,
          "SetTelnetItemsParam", "GetTelParam",
          VARO_OPS(TelnetDataInfo, SetTelnetOp,
                   (GetItemOp<TelnetDataInfo, &CCltProtocol::GetTelParam>))),
    Entry(Chosen("terminal_emulation_names", "Terminal emulation names", kToTerminal),
          kEmulationNames, nullptr, "GetTelnetItemsParam"),
    Entry(Fixed("process_list", "Process list", CMD_PROCESS_LIST, kToConsole), kProcessList,
          "SetTermProcessParam", "GetAllProcessParam", "ProcessInfo", sizeof(ProcessInfo)),
    Entry(Chosen("kill_process", "Kill process", kToTerminal), kKill, "SetKillProcessParam",
          "GetKillProcessParam"),
    Entry(Fixed("template_request", "Template request", CMD_TERM_QUERY, kToTerminal,
                DocumentUsed::Working),
          kTemplateRequest, "SetTemplateRequestParam", nullptr, nullptr, 0, {}, true),
    Entry(Chosen("request_users", "Users of a policy list", kToTerminal), kRequestUsers,
          "SetRequestUsersParam", "GetRequestUsers", nullptr, 0, {}, true),
    Entry(Chosen("request_macs", "MAC addresses of a policy list", kToTerminal), kRequestMacs,
          "SetRequestMacsParam", "GetRequestMacs", nullptr, 0, {}, true),
    // Server routing
    Entry(Chosen("routed", "Console message with destinations", Direction::ConsoleToServer,
                 DocumentUsed::Own),
          kRouted, "SetDestParam or SetDestRangeParam", "GetProtocolHeadInfo"),
    Entry(
        Chosen("search_command", "Terminal search", Direction::ConsoleToServer, DocumentUsed::Own),
        kSearchCommand, "SetSearchCmdParam", "GetSearchCmdParam"),
    Entry(Chosen("sync_command", "Terminal synchronisation", Direction::ConsoleToServer,
                 DocumentUsed::Own),
          kSyncCommand, "SetTermSyncCmdParam", "GetTermSyncCmdParam"),
    Entry(
        Chosen("server_reply", "Server reply", Direction::ServerToConsole, DocumentUsed::Own, true),
        kServerReply, "SetReplyUserParam", nullptr),
};

#undef VARO_SINGLE
#undef VARO_ITEMS
#undef VARO_OPS

}  // namespace

Catalogue Messages() {
  return {kMessages, sizeof kMessages / sizeof kMessages[0]};
}

const Block& Envelope() {
  static constexpr Block kEnvelope =
      Keys(Root::Boot, VARO_W(""), &kEnvelopeTable, "EnvelopeValues", sizeof(EnvelopeValues),
           "ver is \"1.0\"; cmd travels as a signed byte");
  return kEnvelope;
}

const Message* FindMessage(const char* name) {
  if (name == nullptr) return nullptr;
  for (const Message& message : Messages())
    if (std::strcmp(message.name, name) == 0) return &message;
  return nullptr;
}

}  // namespace detail
}  // namespace varo
