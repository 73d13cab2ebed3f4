// Every call on an object that is not const leaves a diagnostic of its own,
// its early refusals included: after a call that left entries, each call
// below names itself and its status, whatever it refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/wide.h"
#include "varo/protocol.h"

using testwide::W;

namespace {

// One call and the name it must leave; its status, or -1 for a call that
// returns no status.
struct Call {
  const char* name;
  bool server;  // a call on the server object
  std::function<int32_t(CCltProtocol&, CSrvProtocol&)> run;
};

int32_t Done(bool) {
  return -1;
}

std::vector<Call> Calls() {
  static char buffer[8];
  static uint32_t length = 0;
  static uint32_t count = 0;
  static varo::WString s1, s2, s3, s4;
  static varo::Diagnostic copy;
  static const std::string long600(600, 'x');
  using C = CCltProtocol;
  using S = CSrvProtocol;
  return {
      {"GetProtocolBuf", false, [](C& c, S&) { return c.GetProtocolBuf(nullptr, length); }},
      {"GetProtocolBuf", false,
       [](C& c, S&) {
         std::string out;
         return c.GetProtocolBuf(out);
       }},
      {"SetNotifyParam", false,
       [](C& c, S&) { return c.SetNotifyParam(nullptr, length, 1, 2, 3, nullptr); }},
      {"SetSearchRequestParam", false,
       [](C& c, S&) { return c.SetSearchRequestParam(nullptr, length, 1, 2, 3, 4); }},
      {"GetHeartBeatInfo", false,
       [](C& c, S&) { return c.GetHeartBeatInfo(nullptr, 5, s1, s2, s3, s4); }},
      {"GetHeartBeatInfo", false,
       [](C& c, S&) { return c.GetHeartBeatInfo(long600.data(), 600, s1, s2, s3, s4); }},
      {"GetHeartBeatInfo", false,
       [](C& c, S&) { return c.GetHeartBeatInfo(nullptr, 5, s1, s2, s3, s4, copy); }},
      {"SetReplyParam", false, [](C& c, S&) { return c.SetReplyParam(nullptr, length, 1, 0); }},
      {"GetResponseResult", false,
       [](C& c, S&) {
         int32_t r = 0;
         return c.GetResponseResult(nullptr, 0, r);
       }},
      {"SetTermBaseInfoRequestParam", false,
       [](C& c, S&) { return c.SetTermBaseInfoRequestParam(nullptr, length); }},
      {"GetTermBaseInfoResponseParam", false,
       [](C& c, S&) { return c.GetTermBaseInfoResponseParam(nullptr, 0, nullptr); }},
      {"GetTermBaseInfoResponseParam", false,
       [](C& c, S&) { return c.GetTermBaseInfoResponseParam(nullptr); }},
      {"SetTermSWInfoRequestParam", false,
       [](C& c, S&) { return c.SetTermSWInfoRequestParam(nullptr, length); }},
      {"GetTermSWInfoResponseParam", false,
       [](C& c, S&) { return c.GetTermSWInfoResponseParam(nullptr, 0, nullptr, count); }},
      {"SetTermHWInfoRequestParam", false,
       [](C& c, S&) { return c.SetTermHWInfoRequestParam(nullptr, length); }},
      {"TermHWInfoResponseInit", false,
       [](C& c, S&) { return c.TermHWInfoResponseInit(nullptr, 0); }},
      {"GetTermCpuResponseParam", false,
       [](C& c, S&) { return c.GetTermCpuResponseParam(nullptr, count); }},
      {"GetTermSoundCrdResponseParam", false,
       [](C& c, S&) { return c.GetTermSoundCrdResponseParam(nullptr, count); }},
      {"GetTermDisplayCrdResponseParam", false,
       [](C& c, S&) { return c.GetTermDisplayCrdResponseParam(nullptr, count); }},
      {"GetTermMemoryResponseParam", false,
       [](C& c, S&) { return c.GetTermMemoryResponseParam(nullptr, count); }},
      {"GetTermLogicalDskResponseParam", false,
       [](C& c, S&) { return c.GetTermLogicalDskResponseParam(nullptr, count); }},
      {"GetTermPhysicalDskResponseParam", false,
       [](C& c, S&) { return c.GetTermPhysicalDskResponseParam(nullptr, count); }},
      {"GetTermNetworkCrdResponseParam", false,
       [](C& c, S&) { return c.GetTermNetworkCrdResponseParam(nullptr, count); }},
      {"SetIEItemParam", false, [](C& c, S&) { return c.SetIEItemParam(7, 1, nullptr); }},
      {"GetIEParam", false, [](C& c, S&) { return c.GetIEParam(1, nullptr); }},
      {"SetDesktopItemParam", false, [](C& c, S&) { return c.SetDesktopItemParam(7, 1, nullptr); }},
      {"GetDesktopParam", false, [](C& c, S&) { return c.GetDesktopParam(1, nullptr); }},
      {"SetUserItemParam", false, [](C& c, S&) { return c.SetUserItemParam(7, 1, nullptr); }},
      {"GetUserParam", false, [](C& c, S&) { return c.GetUserParam(1, nullptr); }},
      {"SetVncParam", false, [](C& c, S&) { return c.SetVncParam(7, nullptr); }},
      {"GetVncParam", false, [](C& c, S&) { return c.GetVncParam(nullptr); }},
      {"SetDskCtrlParam", false, [](C& c, S&) { return c.SetDskCtrlParam(7, nullptr); }},
      {"GetDskCtrlParam", false, [](C& c, S&) { return c.GetDskCtrlParam(nullptr); }},
      {"SetUsbCtrlParam", false, [](C& c, S&) { return c.SetUsbCtrlParam(7, nullptr); }},
      {"GetUsbCtrlParam", false, [](C& c, S&) { return c.GetUsbCtrlParam(nullptr); }},
      {"SetNetworkItemParam", false, [](C& c, S&) { return c.SetNetworkItemParam(7, 1, nullptr); }},
      {"GetNetworkParam", false, [](C& c, S&) { return c.GetNetworkParam(1, nullptr); }},
      {"SetProgCtlItemParam", false, [](C& c, S&) { return c.SetProgCtlItemParam(7, 1, nullptr); }},
      {"SetProgCtlItemParam", false,
       [](C& c, S&) { return c.SetProgCtlItemParam(7, 1, 0, false, nullptr, nullptr); }},
      {"GetProgCtrlParam", false, [](C& c, S&) { return c.GetProgCtrlParam(1, nullptr); }},
      {"GetProgCtlParam", false,
       [](C& c, S&) {
         uint8_t list = 0;
         bool control = false;
         return c.GetProgCtlParam(1, list, control, nullptr, nullptr);
       }},
      {"SetDisplayParam", false, [](C& c, S&) { return c.SetDisplayParam(7, nullptr); }},
      {"GetDisplayParam", false, [](C& c, S&) { return c.GetDisplayParam(nullptr); }},
      {"SetFirewallParam", false, [](C& c, S&) { return c.SetFirewallParam(7, nullptr); }},
      {"GetFirewallParam", false, [](C& c, S&) { return c.GetFirewallParam(nullptr); }},
      {"SetCtlPanelItemParam", false,
       [](C& c, S&) { return c.SetCtlPanelItemParam(7, 1, nullptr); }},
      {"GetCtlPnlParam", false, [](C& c, S&) { return c.GetCtlPnlParam(1, nullptr); }},
      {"SetDesktopLinkParam", false, [](C& c, S&) { return c.SetDesktopLinkParam(7, 1, nullptr); }},
      {"GetDesktopLinkParam", false, [](C& c, S&) { return c.GetDesktopLinkParam(1, nullptr); }},
      {"SetStMenuItemParam", false, [](C& c, S&) { return c.SetStMenuItemParam(7, 1, nullptr); }},
      {"GetStMenuParam", false, [](C& c, S&) { return c.GetStMenuParam(1, nullptr); }},
      {"SetRmtShutDownParam", false, [](C& c, S&) { return c.SetRmtShutDownParam(nullptr); }},
      {"GetRmtShutDownParam", false, [](C& c, S&) { return c.GetRmtShutDownParam(nullptr); }},
      {"GetRmtSendMsgParam", false, [](C& c, S&) { return c.GetRmtSendMsgParam(nullptr); }},
      {"GetModifyTermNameParam", false,
       [](C& c, S&) { return c.GetModifyTermNameParam(nullptr, 0); }},
      {"SetSWUpdateParam", false, [](C& c, S&) { return c.SetSWUpdateParam(7, nullptr); }},
      {"GetSWUpdateParam", false, [](C& c, S&) { return c.GetSWUpdateParam(nullptr); }},
      {"SetUpdateReplyParam", false,
       [](C& c, S&) { return c.SetUpdateReplyParam(nullptr, length, 7, 0, 0); }},
      {"GetSWUpdateResult", false,
       [](C& c, S&) {
         int32_t r = 0, st = 0;
         return c.GetSWUpdateResult(nullptr, 0, r, st);
       }},
      {"SetTelnetItemsParam", false,
       [](C& c, S&) { return c.SetTelnetItemsParam(7, 1, 0, nullptr); }},
      {"GetTelParam", false, [](C& c, S&) { return c.GetTelParam(1, nullptr); }},
      {"GetTelnetItemsParam", false,
       [](C& c, S&) { return c.GetTelnetItemsParam(W("x"), nullptr); }},
      {"SetTermProcessParam", false,
       [](C& c, S&) {
         uint32_t position = 0;
         return c.SetTermProcessParam(nullptr, length, nullptr, position, 1);
       }},
      {"GetAllProcessParam", false,
       [](C& c, S&) { return c.GetAllProcessParam(nullptr, 0, nullptr, count); }},
      {"GetKillProcessParam", false,
       [](C& c, S&) {
         uint32_t pid = 0;
         return c.GetKillProcessParam(pid);
       }},
      {"SetTemplateRequestParam", false,
       [](C& c, S&) { return c.SetTemplateRequestParam(nullptr, 0); }},
      {"GetRequestUsers", false, [](C& c, S&) { return c.GetRequestUsers(W("x"), nullptr); }},
      {"GetRequestMacs", false, [](C& c, S&) { return c.GetRequestMacs(W("x"), nullptr); }},
      {"SetHeartBeatParam", false,
       [](C& c, S&) {
         return c.SetHeartBeatParam(nullptr, length, static_cast<const varo::WChar*>(nullptr),
                                    nullptr, nullptr, nullptr);
       }},
      {"SetHeartBeatParam", false,
       [](C& c, S&) {
         return c.SetHeartBeatParam(buffer, length, static_cast<const char*>(nullptr), nullptr,
                                    nullptr, nullptr);
       }},
      {"SetTermBaseInfoResponseParam", false,
       [](C& c, S&) { return c.SetTermBaseInfoResponseParam(nullptr, length, nullptr); }},
      {"SetTermSWInfoResponseParam", false,
       [](C& c, S&) { return c.SetTermSWInfoResponseParam(nullptr, length, nullptr, 0); }},
      {"SetTermHWInfoResponseParam", false,
       [](C& c, S&) { return c.SetTermHWInfoResponseParam(nullptr, length, nullptr); }},
      {"SetSearchCmdParam", false, [](C& c, S&) { return c.SetSearchCmdParam(7, 9, 0); }},
      {"SetTermSyncCmdParam", false, [](C& c, S&) { return c.SetTermSyncCmdParam(7, 1); }},
      {"SetKillProcessParam", false, [](C& c, S&) { return c.SetKillProcessParam(7, 1); }},
      {"SetRmtSendMsgParam", false, [](C& c, S&) { return c.SetRmtSendMsgParam(7, nullptr); }},
      {"SetModifyTermNameParam", false,
       [](C& c, S&) { return c.SetModifyTermNameParam(7, nullptr); }},
      {"SetRequestUsersParam", false,
       [](C& c, S&) { return c.SetRequestUsersParam(W("x"), nullptr); }},
      {"SetRequestMacsParam", false,
       [](C& c, S&) { return c.SetRequestMacsParam(W("x"), nullptr); }},
      {"SetDestParam", false, [](C& c, S&) { return c.SetDestParam(1, nullptr); }},
      {"SetDestRangeParam", false, [](C& c, S&) { return c.SetDestRangeParam(1, nullptr); }},
      // CVAROProtocol
      {"SetPtcParse", false,
       [](C& c, S&) {
         c.SetPtcParse(nullptr);
         return -1;
       }},
      {"ParseInit", false, [](C& c, S&) { return c.ParseInit(nullptr, 0); }},
      {"ParseInitAnsi", false, [](C& c, S&) { return c.ParseInitAnsi(nullptr, 0); }},
      {"ParseInitUtf8", false, [](C& c, S&) { return c.ParseInitUtf8(nullptr, 0); }},
      {"GetParamItems", false, [](C& c, S&) { return c.GetParamItems(nullptr, nullptr); }},
      {"GetParamItemNumbers", false,
       [](C& c, S&) { return c.GetParamItemNumbers(nullptr, nullptr); }},
      // CPtcParse
      {"ParseMessage", false, [](C& c, S&) { return c.ParseMessage(nullptr); }},
      {"GetCmd", false,
       [](C& c, S&) {
         int32_t cmd = 0;
         return c.GetCmd(cmd);
       }},
      {"GetResult", false,
       [](C& c, S&) {
         int32_t result = 0;
         return c.GetResult(result);
       }},
      {"StartMessage", false, [](C& c, S&) { return c.StartMessage(7); }},
      {"SetResult", false, [](C& c, S&) { return c.SetResult(0); }},
      {"SerializeAnsi", false, [](C& c, S&) { return c.SerializeAnsi(nullptr, length); }},
      {"SetParam", false,
       [](C& c, S&) { return c.SetParam(W("a b").c_str(), PARAM_STRING, nullptr); }},
      {"SetParamInt", false, [](C& c, S&) { return c.SetParamInt(nullptr, 1); }},
      {"SetParamBool", false, [](C& c, S&) { return c.SetParamBool(nullptr, true); }},
      {"SetParamString", false, [](C& c, S&) { return c.SetParamString(nullptr, nullptr); }},
      {"SetParamBranch", false, [](C& c, S&) { return c.SetParamBranch(nullptr); }},
      {"GetParam", false,
       [](C& c, S&) {
         uint8_t type = 0;
         return c.GetParam(nullptr, type, nullptr, 0);
       }},
      {"CountChildren", false, [](C& c, S&) { return Done(c.CountChildren(nullptr) != 0); }},
      {"GetParamChild", false,
       [](C& c, S&) {
         uint8_t type = 0;
         return c.GetParamChild(nullptr, 0, nullptr, 0, type, nullptr, 0);
       }},
      {"FindPath", false, [](C& c, S&) { return c.FindPath(nullptr, 0); }},
      // CPtcXml
      {"operator=", false,
       [](C& c, S&) {
         CPtcXml other;
         static_cast<CPtcXml&>(c) = other;
         return -1;
       }},
      {"SetDocText", false, [](C& c, S&) { return Done(c.SetDocText(nullptr)); }},
      {"ResetPos", false,
       [](C& c, S&) {
         c.ResetPos();
         return -1;
       }},
      {"FindElement", false, [](C& c, S&) { return Done(c.FindElement()); }},
      {"FindChildElement", false, [](C& c, S&) { return Done(c.FindChildElement()); }},
      {"IntoElement", false, [](C& c, S&) { return Done(c.IntoElement()); }},
      {"OutOfElement", false, [](C& c, S&) { return Done(c.OutOfElement()); }},
      {"AddElement", false, [](C& c, S&) { return Done(c.AddElement(nullptr)); }},
      {"AddElementInt", false, [](C& c, S&) { return Done(c.AddElementInt(nullptr, 1)); }},
      {"SetElementData", false, [](C& c, S&) { return Done(c.SetElementData(0, nullptr)); }},
      {"SetElementDataInt", false, [](C& c, S&) { return Done(c.SetElementDataInt(0, 1)); }},
      {"SetElementContent", false, [](C& c, S&) { return Done(c.SetElementContent(nullptr)); }},
      {"SetElementAttribute", false,
       [](C& c, S&) { return Done(c.SetElementAttribute(0, nullptr, nullptr)); }},
      {"RemoveElement", false, [](C& c, S&) { return Done(c.RemoveElement()); }},
      // CSrvProtocol
      {"GetProtocolHeadInfo", true,
       [](C&, S& s) {
         int32_t cmd = 0;
         uint8_t type = 0;
         uint32_t n = 0;
         return s.GetProtocolHeadInfo(nullptr, 0, cmd, type, n);
       }},
      {"SrvProtocolToClt", true, [](C&, S& s) { return s.SrvProtocolToClt(nullptr, length); }},
      {"SetReplyUserParam", true,
       [](C&, S& s) { return s.SetReplyUserParam(nullptr, length, 7, 0, 1, 1); }},
      {"SetReplyUserParam", true,
       [](C&, S& s) { return s.SetReplyUserParam(nullptr, length, 7, 0); }},
      {"GetIPSeg", true,
       [](C&, S& s) {
         uint32_t first = 0, last = 0;
         return s.GetIPSeg(1, first, last);
       }},
      {"GetSearchCmdParam", true,
       [](C&, S& s) {
         uint32_t type = 0, time = 0;
         return s.GetSearchCmdParam(type, time);
       }},
      {"GetTermSyncCmdParam", true, [](C&, S& s) { return s.GetTermSyncCmdParam(nullptr); }},
      {"GetAllDest", true, [](C&, S& s) { return s.GetAllDest(0, nullptr); }},
  };
}

TEST(DiagnosticCalls, EveryCallLeavesItsOwn) {
  const varo::WString broken = W("<boot><cmd>1</cmd><data>");
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.name);
    CCltProtocol client;
    CSrvProtocol server;
    // The diagnostic of an earlier call, with entries, on both objects.
    ASSERT_EQ(client.ParseInit(broken.c_str(), 1), PTC_ERR_NODE);
    ASSERT_EQ(server.ParseInit(broken.c_str(), 1), PTC_ERR_NODE);
    const int32_t status = call.run(client, server);
    const varo::Diagnostic& d =
        (call.server ? static_cast<CPtcXml&>(server) : client).LastDiagnostic();
    EXPECT_STREQ(d.operation, call.name);
    if (status != -1) {
      EXPECT_EQ(d.status, status);
      if (status != PTC_OK) {
        EXPECT_FALSE(d.empty()) << varo::FormatDiagnostic(d);  // a failure is explained
      }
    }
  }
}

}  // namespace
