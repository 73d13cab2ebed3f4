// Policy push: the console builds a browser policy for two accounts and a USB
// policy with two devices; the terminal agent reads every item back.
#include <vector>

#include "example.h"

using example::Expect;
using example::Put;

// Command codes of policies are the caller's choice.
constexpr int32_t kCmdBrowserPolicy = 80;
constexpr int32_t kCmdUsbPolicy = 86;

void BrowserPolicy() {
  // Console: one item per account, numbered from 1; item 1 starts the message.
  CCltProtocol console;
  IEParamInfo policy{};
  Put(policy.user, VARO_W("alice"));
  Put(policy.home_page, VARO_W("http://intranet.example/"));
  policy.b_addr_bar = 1;
  Expect(console.SetIEItemParam(kCmdBrowserPolicy, 1, &policy) == PTC_OK, "item 1");
  Put(policy.user, VARO_W("bob"));
  policy.b_addr_bar = 0;
  Expect(console.SetIEItemParam(kCmdBrowserPolicy, 2, &policy) == PTC_OK, "item 2");
  const std::vector<char> wire = example::Collect(console);

  // Agent: the items of prm_ie, then each item by its number.
  const varo::WString text = example::Received(wire);
  CCltProtocol agent;
  Expect(agent.ParseInit(text.c_str(), example::Units(text)) == PTC_OK, "ParseInit");
  varo::WStringArray items;
  agent.GetParamItems(VARO_W("prm_ie"), &items);  // {"item1", "item2"}
  std::vector<IEParamInfo> received(items.size());
  for (uint32_t n = 1; n <= items.size(); ++n)
    Expect(agent.GetIEParam(n, &received[n - 1]) == PTC_OK, "GetIEParam");
  Expect(items.size() == 2 && items[0] == VARO_W("item1"), "two items from item1");
  Expect(varo::WString(received[1].user) == VARO_W("bob") && received[1].b_addr_bar == 0,
         "item 2 is bob's");
  IEParamInfo absent{};
  Expect(agent.GetIEParam(3, &absent) == PTC_ERR_MISSING, "item 3 is missing");
}

void UsbPolicy() {
  // Console: one record whose devices become item0, item1, ...
  usbInfo usb{};
  usb.type = 1;
  usb.count = 2;
  Put(usb.items[0].DevName, VARO_W("office stick"));
  usb.items[0].VID = 0x1234;
  usb.items[0].PID = 0x5678;
  usb.items[0].bEnable = 1;
  Put(usb.items[1].DevName, VARO_W("backup disk"));
  usb.items[1].bEnable = 1;
  usb.items[1].RW = 1;
  CCltProtocol console;
  Expect(console.SetUsbCtrlParam(kCmdUsbPolicy, &usb) == PTC_OK, "SetUsbCtrlParam");

  const varo::WString text = example::Received(example::Collect(console));
  CCltProtocol agent;
  agent.ParseInit(text.c_str(), example::Units(text));
  usbInfo received{};
  Expect(agent.GetUsbCtrlParam(&received) == PTC_OK, "GetUsbCtrlParam");
  Expect(received.count == 2 && received.items[1].RW == 1, "two devices");
  varo::WChar name[64];
  uint8_t type = 0;
  Expect(agent.GetParam(VARO_W("prm_usb\\item0\\DevName"), type, name, 64) == PTC_OK,
         "the first device is item0");
}

int main() {
  BrowserPolicy();
  UsbPolicy();
  return example::failures;
}
