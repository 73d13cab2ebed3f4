// CCltProtocol: the operations of the management console and the terminal agent.
//
// Builders start a message from scratch; readers take what a peer sent. Every
// operation returns a status code (PTC_*); nothing throws. When memory runs
// out an operation returns PTC_ERR_MEMORY: a builder, or a reader that parses
// a received text, leaves the document it works on empty; a reader of a
// document leaves it as it was. Which document an operation uses:
// the own document for discovery, heartbeat, inventory, the software-update
// result and the process list; the working document (work_doc) for the
// policies, the remote commands, the item listings, SetReplyParam and
// GetProtocolBuf.
#ifndef VARO_CLT_PROTOCOL_H
#define VARO_CLT_PROTOCOL_H

#include <cstdint>

#include "varo/records.h"
#include "varo/varo_protocol.h"

class VARO_API CCltProtocol : public CVAROProtocol {
 public:
  // ---- Collecting a built message ----
  // SerializeAnsi of the working document.
  int32_t GetProtocolBuf(char* buffer, uint32_t& length);

  // ---- Discovery, heartbeat and replies ----
  int32_t SetNotifyParam(char* buffer, uint32_t& length, uint16_t hopPort, uint32_t hopInterval,
                         uint16_t upPort, const varo::FileTime* time);
  int32_t SetSearchRequestParam(char* buffer, uint32_t& length, uint16_t hopPort,
                                uint32_t hopInterval, uint16_t upPort, uint32_t type);
  // Parses a heartbeat given as ANSI bytes under the object's lock.
  int32_t GetHeartBeatInfo(const char* text, uint32_t length, varo::WString& manu,
                           varo::WString& type, varo::WString& sn, varo::WString& mac);
  int32_t SetReplyParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result);
  int32_t GetResponseResult(const varo::WChar* text, uint32_t length, int32_t& result);

  // ---- Base and software inventory ----
  int32_t SetTermBaseInfoRequestParam(char* buffer, uint32_t& length);
  int32_t GetTermBaseInfoResponseParam(const varo::WChar* text, uint32_t length,
                                       TermBaseInfo* info);
  int32_t GetTermBaseInfoResponseParam(TermBaseInfo* info);
  int32_t SetTermSWInfoRequestParam(char* buffer, uint32_t& length);
  int32_t GetTermSWInfoResponseParam(const varo::WChar* text, uint32_t length,
                                     tagTermSWInfo* records, uint32_t& count);

  // ---- Hardware inventory ----
  int32_t SetTermHWInfoRequestParam(char* buffer, uint32_t& length);
  int32_t TermHWInfoResponseInit(const varo::WChar* text, uint32_t length);
  int32_t GetTermCpuResponseParam(TermCpuInfo* records, uint32_t& count);
  int32_t GetTermSoundCrdResponseParam(TermSoundCardInfo* records, uint32_t& count);
  int32_t GetTermDisplayCrdResponseParam(TermDisplayCardInfo* records, uint32_t& count);
  int32_t GetTermMemoryResponseParam(TermMemoryInfo* records, uint32_t& count);
  int32_t GetTermLogicalDskResponseParam(TermLogicalDiskInfo* records, uint32_t& count);
  int32_t GetTermPhysicalDskResponseParam(TermPhysicalDiskInfo* records, uint32_t& count);
  int32_t GetTermNetworkCrdResponseParam(TermNetworkCardInfo* records, uint32_t& count);

  // ---- Policies ----
  int32_t SetIEItemParam(int32_t cmd, uint32_t item, const IEParamInfo* info);
  int32_t GetIEParam(uint32_t item, IEParamInfo* info);
  int32_t SetDesktopItemParam(int32_t cmd, uint32_t item, const DesktopParamInfo* info);
  int32_t GetDesktopParam(uint32_t item, DesktopParamInfo* info);
  // Empties the record's new_name / pwd when its flag is 0, as it writes them.
  int32_t SetUserItemParam(int32_t cmd, uint32_t item, UserParamInfo* info);
  int32_t GetUserParam(uint32_t item, UserParamInfo* info);
  int32_t SetVncParam(int32_t cmd, const VncParamInfo* info);
  int32_t GetVncParam(VncParamInfo* info);
  int32_t SetDskCtrlParam(int32_t cmd, const EWFInfo* info);
  int32_t GetDskCtrlParam(EWFInfo* info);
  int32_t SetUsbCtrlParam(int32_t cmd, const usbInfo* info);
  int32_t GetUsbCtrlParam(usbInfo* info);
  int32_t SetNetworkItemParam(int32_t cmd, uint32_t item, const NetworkParamInfo* info);
  int32_t GetNetworkParam(uint32_t item, NetworkParamInfo* info);
  int32_t SetProgCtlItemParam(int32_t cmd, uint32_t item, const ProgramCtrlParamInfo* info);
  int32_t SetProgCtlItemParam(int32_t cmd, uint32_t item, uint8_t mem_list, bool b_control,
                              const char* fileList, const char* dirList);
  int32_t GetProgCtrlParam(uint32_t item, ProgramCtrlParamInfo* info);
  // fileList and dirList are caller buffers of at least 4096 bytes.
  int32_t GetProgCtlParam(uint32_t item, uint8_t& mem_list, bool& b_control, char* fileList,
                          char* dirList);
  int32_t SetDisplayParam(int32_t cmd, const DisplayCfgInfo* info);
  int32_t GetDisplayParam(DisplayCfgInfo* info);
  int32_t SetFirewallParam(int32_t cmd, const FirewallParamInfo* info);
  int32_t GetFirewallParam(FirewallParamInfo* info);
  int32_t SetCtlPanelItemParam(int32_t cmd, uint32_t item, const ControlPanelParamInfo* info);
  int32_t GetCtlPnlParam(uint32_t item, ControlPanelParamInfo* info);
  int32_t SetDesktopLinkParam(int32_t cmd, uint32_t item, const DesktopLinkParamInfo* info);
  int32_t GetDesktopLinkParam(uint32_t item, DesktopLinkParamInfo* info);
  int32_t SetStMenuItemParam(int32_t cmd, uint32_t item, const StartMenuParamInfo* info);
  int32_t GetStMenuParam(uint32_t item, StartMenuParamInfo* info);

  // ---- Remote operations ----
  int32_t SetRmtShutDownParam(const RmtShutDownParam* info);
  int32_t GetRmtShutDownParam(RmtShutDownParam* info);
  int32_t GetRmtSendMsgParam(RmtSendMsgParam* info);
  int32_t GetModifyTermNameParam(varo::WChar* name, uint32_t capacity);
  int32_t SetSWUpdateParam(int32_t cmd, const UpdateCmdParam* info);
  int32_t GetSWUpdateParam(UpdateCmdParam* info);
  int32_t SetUpdateReplyParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result,
                              uint32_t status);
  int32_t GetSWUpdateResult(const varo::WChar* text, uint32_t length, int32_t& result,
                            int32_t& status);
  int32_t SetTelnetItemsParam(int32_t cmd, uint32_t item, int32_t sectionOnly,
                              const TelnetDataInfo* info);
  int32_t GetTelParam(uint32_t item, TelnetDataInfo* info);
  int32_t GetTelnetItemsParam(varo::WString section, varo::WStringArray* names);
  int32_t SetTermProcessParam(char* buffer, uint32_t& length, const varo::PtrList* list,
                              uint32_t& position, uint32_t count);
  int32_t GetAllProcessParam(const varo::WChar* text, uint32_t length, ProcessInfo* records,
                             uint32_t& count);
  int32_t GetKillProcessParam(uint32_t& pid);
  int32_t SetTemplateRequestParam(const varo::WChar* path, uint32_t length);
  int32_t GetRequestUsers(varo::WString section, varo::WStringArray* users);
  int32_t GetRequestMacs(varo::WString section, varo::WStringArray* macs);
};

#endif  // VARO_CLT_PROTOCOL_H
