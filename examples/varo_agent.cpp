// varo_agent DIR: the terminal agent's side of the exchange.
//
// Reads the browser policy that the relay server forwarded and the console's
// kill command, ends that process, then writes its heartbeat, its software
// inventory and its process list in pages of two processes.
//
// Exits 1 on an unexpected status (printing the call's diagnostic), 2 on a
// wrong command line.
#include <string>
#include <vector>

#include "exchange.h"

using namespace exchange;

namespace {

// Also the divisor of the number of page files: the four processes left after a successful kill
// give two pages, while five would give three, the last with one record.
constexpr uint32_t kPageSize = 2;

// The processes running on this terminal.
struct Process {
  const char* name;
  const char* path;
  const char* user;
  uint32_t pid;
};
// Stands in for the terminal's real process table. Kill erases from it and Report reads what is
// left, so their order decides what the pages contain.
std::vector<Process> running = {
    {"System", "", "SYSTEM", 4},
    {"explorer.exe", "C:\\Windows\\explorer.exe", "张三", 2412},
    {"notepad.exe", "C:\\Windows\\notepad.exe", "张三", 3120},
    {"update.exe", "C:\\Program Files\\Agent\\update.exe", "SYSTEM", 3388},
    {"mstsc.exe", "C:\\Windows\\System32\\mstsc.exe", "李四", 4096},
};

// Parses a received message and checks its command code.
bool Receive(CCltProtocol& agent, const std::string& dir, const char* file, int32_t expected) {
  std::string bytes;
  int32_t cmd = 0;
  if (!ReadFile(dir, file, bytes) ||
      !Check(agent, agent.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size()))) ||
      !Check(agent, agent.GetCmd(cmd)))
    return false;
  if (cmd != expected) std::fprintf(stderr, "%s: cmd %d, expected %d\n", file, cmd, expected);
  return cmd == expected;
}

bool ReadPolicy(CCltProtocol& agent, const std::string& dir) {
  if (!Receive(agent, dir, kForwardFile, kCmdBrowserPolicy)) return false;
  varo::DWordArray items;  // the item numbers present, in message order
  if (!Check(agent, agent.GetParamItemNumbers(VARO_W("prm_ie"), &items))) return false;
  std::printf("agent: browser policy for %zu users\n", items.size());
  // The numbers come from the message, so gaps in the numbering do no harm; counting from 1 up to
  // the size would rely on there being none.
  for (uint32_t item : items) {
    static IEParamInfo policy;  // 24 KB: not on the stack
    if (!Check(agent, agent.GetIEParam(item, &policy))) return false;
    const std::string sites = policy.trust_site[0] ? Utf8(policy.trust_site) : "none";
    std::printf("  %s: home page %s, trusted sites %s, address bar %s, context menu %s\n",
                Utf8(policy.user).c_str(), Utf8(policy.home_page).c_str(), sites.c_str(),
                policy.b_addr_bar ? "on" : "off", policy.b_r_mouse ? "on" : "off");
  }
  return true;
}

// Returns true even when no process has the pid, so the reports are still written; false means
// that the command could not be read.
bool Kill(CCltProtocol& agent, const std::string& dir) {
  uint32_t pid = 0;
  if (!Receive(agent, dir, kKillFile, kCmdKillProcess) ||
      !Check(agent, agent.GetKillProcessParam(pid)))
    return false;
  for (auto p = running.begin(); p != running.end(); ++p) {
    if (p->pid != pid) continue;
    // Print before erasing: erase invalidates p, which is also why the loop is left at once.
    std::printf("agent: kill command, ended pid %u (%s)\n", pid, p->name);
    running.erase(p);
    return true;
  }
  std::printf("agent: kill command, no process %u\n", pid);
  return true;
}

bool Report(CCltProtocol& agent, const std::string& dir) {
  std::printf("agent: heartbeat, software inventory, %zu processes in pages of %u\n",
              running.size(), kPageSize);
  std::string bytes;
  if (!Check(agent, Collect(bytes,
                            [&](char* b, uint32_t& n) {
                              // Collect starts with 1024 bytes and repeats the call in a larger
                              // buffer if asked to, so this lambda has to be repeatable.
                              return agent.SetHeartBeatParam(b, n, VARO_W("VARO"), VARO_W("T600"),
                                                             VARO_W("VT6-2024-000187"),
                                                             VARO_W("00-1A-2B-3C-4D-5E"));
                            })) ||
      !WriteFile(dir, kHeartBeatFile, bytes))
    return false;

  // Static storage starts zeroed, so a field that the loop leaves unset is zero.
  static tagTermSWInfo software[2];
  const char* const texts[2][5] = {
      {"办公套件", "office.exe", "5.2.1", "示例软件公司", "C:\\Program Files\\Office"},
      {"远程协助", "assist.exe", "1.8", "VARO", "C:\\Program Files\\Agent"}};
  const uint32_t sizes[2] = {204800, 5120};
  for (int i = 0; i < 2; ++i) {
    software[i].sw_type = 1;
    // The index serves as the running flag: 0 for the first program, 1 for the second, so the
    // console marks only the second as running.
    software[i].sw_run = i;
    software[i].sw_size = sizes[i];
    Put(software[i].sw_name, texts[i][0]);
    Put(software[i].sw_file_name, texts[i][1]);
    Put(software[i].sw_ver, texts[i][2]);
    Put(software[i].sw_company, texts[i][3]);
    Put(software[i].sw_folder, texts[i][4]);
  }
  if (!Check(agent, Collect(bytes,
                            [&](char* b, uint32_t& n) {
                              return agent.SetTermSWInfoResponseParam(b, n, software, 2);
                            })) ||
      !WriteFile(dir, kSoftwareFile, bytes))
    return false;

  // The process list in pages: `position` moves past each page written.
  std::vector<ProcessInfo> records(running.size());
  varo::PtrList list;
  for (size_t i = 0; i < running.size(); ++i) {
    Put(records[i].pro_name, running[i].name);
    Put(records[i].path, running[i].path);
    Put(records[i].user, running[i].user);
    records[i].pid = running[i].pid;
    list.push_back(&records[i]);
  }
  uint32_t position = 0;
  // The loop itself never changes position; the builder advances it through the lambda's reference
  // capture. With four records and pages of two it goes 0, 2, 4, then the loop ends.
  for (uint32_t page = 1; position < list.size(); ++page) {
    const uint32_t left = static_cast<uint32_t>(list.size()) - position;
    // The last page takes only what remains: with five records, position 4 leaves one.
    const uint32_t count = left < kPageSize ? left : kPageSize;
    if (!Check(agent, Collect(bytes,
                              [&](char* b, uint32_t& n) {
                                return agent.SetTermProcessParam(b, n, &list, position, count);
                              })) ||
        !WriteFile(dir, PageFile(page), bytes))
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varo_agent DIR\n");
    return 2;
  }
  CCltProtocol agent;
  // The order matters: each step runs only if the one before succeeded, and Kill has to shorten
  // the process list before Report pages it.
  const bool ok = ReadPolicy(agent, argv[1]) && Kill(agent, argv[1]) && Report(agent, argv[1]);
  return ok ? 0 : 1;
}
