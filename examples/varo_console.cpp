// varo_console: the management console's side of the exchange.
//
//   varo_console write DIR   the browser policy for two users, addressed to
//                            three terminals through the relay server, and a
//                            kill command for one terminal's process
//   varo_console read DIR    the server's reply, then what the agent sent: its
//                            heartbeat, its software inventory and its process
//                            list, page by page
//
// Exits 1 on an unexpected status (printing the call's diagnostic), 2 on a
// wrong command line.
#include <string>

#include "exchange.h"

using namespace exchange;

namespace {

int Write(const std::string& dir) {
  CCltProtocol console;
  std::printf("console: browser policy for 2 users\n");
  struct User {
    const char* name;
    const char* homePage;
    const char* trustedSites;
    int32_t addressBar;  // the user may type addresses
    int32_t rightClick;  // the user may open the context menu
  } const users[] = {
      {"张三", "http://intranet.example/", "*.example;*.example.org", 1, 1},
      {"李四", "http://portal.example/首页", "", 0, 0},
  };
  uint32_t item = 0;
  for (const User& user : users) {
    static IEParamInfo policy;  // 24 KB: not on the stack
    policy = IEParamInfo{};
    Put(policy.user, user.name);
    Put(policy.home_page, user.homePage);
    Put(policy.trust_site, user.trustedSites);
    policy.b_addr_bar = user.addressBar;
    policy.b_r_mouse = user.rightClick;
    // Item 1 starts the message in the working document, later items add to it.
    if (!Check(console, console.SetIEItemParam(kCmdBrowserPolicy, ++item, &policy))) return 1;
  }
  // The relay server forwards the message to these terminals.
  const varo::DWordArray terminals = {1001, 1002, 1005};
  if (!Check(console, console.SetDestParam(kDestTerminals, &terminals))) return 1;
  std::string bytes;
  if (!Check(console, console.GetProtocolBuf(bytes)) || !WriteFile(dir, kPolicyFile, bytes))
    return 1;

  std::printf("console: kill command for pid 3120\n");
  if (!Check(console, console.SetKillProcessParam(kCmdKillProcess, 3120)) ||
      !Check(console, console.GetProtocolBuf(bytes)) || !WriteFile(dir, kKillFile, bytes))
    return 1;
  return 0;
}

int Read(const std::string& dir) {
  CCltProtocol console;
  std::string bytes;
  varo::WString text;

  int32_t result = -1;
  if (!ReadFile(dir, kReplyFile, bytes)) return 1;
  text = Wide(bytes);
  if (!Check(console, console.GetResponseResult(text.c_str(), Units(text), result))) return 1;
  std::printf("console: server reply, result %d\n", result);
  if (result != 0) return 1;  // the server could not forward the policy

  // The heartbeat is read from its ANSI bytes as they arrive.
  varo::WString manu, type, sn, mac;
  if (!ReadFile(dir, kHeartBeatFile, bytes) ||
      !Check(console, console.GetHeartBeatInfo(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                               manu, type, sn, mac)))
    return 1;
  std::printf("console: heartbeat from %s %s, serial %s, MAC %s\n", Utf8(manu).c_str(),
              Utf8(type).c_str(), Utf8(sn).c_str(), Utf8(mac).c_str());

  static tagTermSWInfo software[16];
  uint32_t count = 16;  // room on entry, records filled on return
  if (!ReadFile(dir, kSoftwareFile, bytes)) return 1;
  text = Wide(bytes);
  if (!Check(console,
             console.GetTermSWInfoResponseParam(text.c_str(), Units(text), software, count)))
    return 1;
  std::printf("console: %u programs installed\n", count);
  for (uint32_t i = 0; i < count; ++i) {
    const tagTermSWInfo& s = software[i];
    std::printf("  %s %s (%s), %u KB in %s%s\n", Utf8(s.sw_name).c_str(), Utf8(s.sw_ver).c_str(),
                Utf8(s.sw_company).c_str(), s.sw_size, Utf8(s.sw_folder).c_str(),
                s.sw_run ? ", running" : "");
  }

  // The process list comes in pages, one message each, until the files end.
  uint32_t page = 1;
  for (; Exists(dir, PageFile(page)); ++page) {
    static ProcessInfo processes[8];
    count = 8;
    if (!ReadFile(dir, PageFile(page), bytes)) return 1;
    text = Wide(bytes);
    if (!Check(console, console.GetAllProcessParam(text.c_str(), Units(text), processes, count)))
      return 1;
    std::printf("console: process list, page %u\n", page);
    for (uint32_t i = 0; i < count; ++i) {
      const ProcessInfo& p = processes[i];
      std::printf("  pid %u %s, user %s%s%s\n", p.pid, Utf8(p.pro_name).c_str(),
                  Utf8(p.user).c_str(), p.path[0] ? ", " : "", Utf8(p.path).c_str());
    }
  }
  if (page == 1) {
    std::fprintf(stderr, "no page of the process list in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "write") return Write(argv[2]);
  if (mode == "read") return Read(argv[2]);
  std::fprintf(stderr, "usage: varo_console write|read DIR\n");
  return 2;
}
