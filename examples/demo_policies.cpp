// Console to terminal: a browser policy for two accounts and a USB policy,
// built by the console, carried as ANSI bytes, read back by the terminal agent.
#include <cstring>
#include <vector>

#include "demo.h"

namespace demo {
namespace {

// Command codes are the caller's choice; these two are the demo's.
constexpr int32_t kCmdBrowserPolicy = 80;
constexpr int32_t kCmdUsbPolicy = 86;

// Copies UTF-8 text into a record's wide field, cut to fit with its NUL.
template <size_t N>
void Put(varo::WChar (&field)[N], const char* utf8) {
  // N is deduced from the array, so a caller cannot pass a wrong size. With N = 4, "abcd" is cut
  // to three units and the NUL goes into field[3]; units after the NUL keep their old content.
  const varo::WString wide = Wide(utf8);
  const size_t n = wide.size() < N ? wide.size() : N - 1;
  std::memcpy(field, wide.data(), n * sizeof(varo::WChar));
  field[n] = 0;
}

// Prints a comparison as a step; true when it holds.
bool Same(const char* step, bool same) {
  std::printf("  %-58s %s\n", step, same ? "as sent" : "!! differs from what was sent");
  return same;
}

// The console's message as ANSI bytes, handed to the terminal, which converts
// them to wide text and parses them. Returns the number of failed steps.
int Deliver(CCltProtocol& console, CCltProtocol& terminal) {
  // The buffer is on the heap because of its size; length carries the capacity in and the byte
  // count out.
  std::vector<char> bytes(64 * 1024);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  // Without bytes there is nothing to parse, so the function stops here and counts one failure.
  if (!Check("console: GetProtocolBuf", console.GetProtocolBuf(bytes.data(), length))) return 1;
  std::printf("  %u bytes on the wire\n", length);
  const varo::WString wide = varo::AnsiToWide(bytes.data(), length - 1);
  return Check("terminal: ParseInit of the bytes, converted to wide text",
               terminal.ParseInit(wide.c_str(), static_cast<uint32_t>(wide.size())))
             ? 0
             : 1;
}

int BrowserPolicy() {
  std::printf("== Browser policy for two accounts\n");
  struct Account {
    const char* user;
    const char* homePage;
    const char* trustedSites;
    int32_t addressBar;
    uint32_t activeXHint;
  } const accounts[] = {
      {"张三", "http://intranet.example/", "*.example;*.example.cn", 1, 3},
      {"guest", "about:blank", "", 0, 0xFFFFFFFFu},
  };
  int failures = 0;
  CCltProtocol console;
  std::vector<IEParamInfo> sent(2);  // large records: kept off the stack
  // Items are numbered from 1 while the array starts at 0, hence i + 1. The order matters: item 1
  // starts the message and item 2 is added to it.
  for (uint32_t i = 0; i < 2; ++i) {
    IEParamInfo& info = sent[i];
    Put(info.user, accounts[i].user);
    Put(info.home_page, accounts[i].homePage);
    Put(info.trust_site, accounts[i].trustedSites);
    info.b_addr_bar = accounts[i].addressBar;
    info.ActxHint = accounts[i].activeXHint;
    info.dnHint = 1;
    const std::string step = "console: SetIEItemParam item " + std::to_string(i + 1);
    failures += !Check(step.c_str(), console.SetIEItemParam(kCmdBrowserPolicy, i + 1, &info));
  }
  CCltProtocol terminal;
  // Deliver returns a count of failures, not a success flag, so it is added without the negation
  // used for Check.
  failures += Deliver(console, terminal);

  varo::WStringArray items;
  failures += !Check("terminal: GetParamItems prm_ie",
                     terminal.GetParamItems(Wide("prm_ie").c_str(), &items));
  std::printf("  %zu items\n", items.size());
  // Sized by the items the terminal found, not by what was sent, so the loop below follows the
  // message; item n goes to index n - 1.
  std::vector<IEParamInfo> read(items.size());
  for (uint32_t n = 1; n <= items.size(); ++n) {
    IEParamInfo& info = read[n - 1];
    const std::string step = "terminal: GetIEParam item " + std::to_string(n);
    failures += !Check(step.c_str(), terminal.GetIEParam(n, &info));
    std::printf(
        "  user \"%s\", home page \"%s\", trusted \"%s\", address bar %d, ActiveX hint %u\n",
        Utf8(info.user).c_str(), Utf8(info.home_page).c_str(), Utf8(info.trust_site).c_str(),
        info.b_addr_bar, info.ActxHint);
    // Keeps the comparison inside the sent records if the terminal reports more items than the
    // console wrote.
    if (n <= sent.size()) {
      const IEParamInfo& s = sent[n - 1];
      // The fields are arrays, and == on them would compare addresses. Going through Utf8 compares
      // the text up to the NUL.
      failures += !Same("  the item's values", Utf8(info.user) == Utf8(s.user) &&
                                                   Utf8(info.home_page) == Utf8(s.home_page) &&
                                                   Utf8(info.trust_site) == Utf8(s.trust_site) &&
                                                   info.b_addr_bar == s.b_addr_bar &&
                                                   info.ActxHint == s.ActxHint);
    }
  }
  // The items are 1 and 2, so 3 is the first absent number; the step passes only with
  // PTC_ERR_MISSING.
  IEParamInfo absent{};
  failures += !Check("terminal: GetIEParam item 3, which the message lacks",
                     terminal.GetIEParam(3, &absent), PTC_ERR_MISSING);
  return failures;
}

int UsbPolicy() {
  std::printf("== USB policy\n");
  int failures = 0;
  // The braces zero the whole record, so device slots beyond count stay empty.
  usbInfo sent{};
  sent.type = 1;
  // Has to match the number of slots filled below; the two devices travel as item0 and item1,
  // numbered from 0 unlike the browser accounts.
  sent.count = 2;
  Put(sent.items[0].DevName, "办公U盘");
  sent.items[0].VID = 0x1234;
  sent.items[0].PID = 0x5678;
  sent.items[0].bEnable = 1;
  sent.items[0].RW = 0;  // read only
  Put(sent.items[1].DevName, "backup disk");
  sent.items[1].VID = 0x4321;
  sent.items[1].PID = 0x8765;
  sent.items[1].bEnable = 1;
  sent.items[1].RW = 1;
  CCltProtocol console;
  failures += !Check("console: SetUsbCtrlParam with two devices",
                     console.SetUsbCtrlParam(kCmdUsbPolicy, &sent));
  // One above the ten devices accepted, to show the refusal. The call uses a temporary protocol
  // object, so the message already built in console is left alone for Deliver.
  usbInfo tooMany{};
  tooMany.count = 11;
  failures += !Check("console: SetUsbCtrlParam with a count above ten",
                     CCltProtocol().SetUsbCtrlParam(kCmdUsbPolicy, &tooMany), PTC_ERR_PARAM);

  CCltProtocol terminal;
  failures += Deliver(console, terminal);
  usbInfo read{};
  failures += !Check("terminal: GetUsbCtrlParam", terminal.GetUsbCtrlParam(&read));
  std::printf("  type %u, %u devices\n", read.type, read.count);
  bool same = read.type == sent.type && read.count == sent.count;
  // The count comes from the message, so the loop is also bounded by the ten slots of the record.
  for (uint32_t n = 0; n < read.count && n < 10; ++n) {
    const usbDevInfo& d = read.items[n];
    std::printf("  item%u: \"%s\" VID 0x%04X PID 0x%04X enabled %u read/write %u\n", n,
                Utf8(d.DevName).c_str(), d.VID, d.PID, d.bEnable, d.RW);
    const usbDevInfo& s = sent.items[n];
    // Starts from the previous result, so one differing device keeps the answer false for the rest
    // of the loop.
    same = same && Utf8(d.DevName) == Utf8(s.DevName) && d.VID == s.VID && d.PID == s.PID &&
           d.bEnable == s.bEnable && d.RW == s.RW;
  }
  failures += !Same("  the devices", same);
  return failures;
}

}  // namespace

// Each policy has its own console and terminal objects, so neither depends on the other's
// messages; the sum is the total of failed steps.
int Policies() {
  return BrowserPolicy() + UsbPolicy();
}

}  // namespace demo
