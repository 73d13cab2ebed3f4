// A remote operation: the terminal reports its processes page by page, the
// console reads every page and sends a kill command, the terminal reads it.
#include "demo.h"

#include <vector>

namespace demo {

namespace {

constexpr uint32_t kPageSize = 2;

void Copy(varo::WChar* field, size_t units, const char* utf8) {
  const varo::WString text = Wide(utf8);
  const size_t n = text.size() < units ? text.size() : units - 1;
  text.copy(field, n);
  field[n] = 0;
}

}  // namespace

int RemoteOperations() {
  std::printf("== Remote operation: process list and kill command\n");
  int failures = 0;

  // The terminal's processes, as its agent collected them.
  struct Process {
    const char* name;
    const char* path;
    const char* user;
    uint32_t pid;
  } const running[] = {
      {"System", "", "SYSTEM", 4},
      {"explorer.exe", "C:\\Windows\\explorer.exe", "张三", 2412},
      {"notepad.exe", "C:\\Windows\\notepad.exe", "张三", 3120},
      {"update.exe", "C:\\Program Files\\Agent\\update.exe", "SYSTEM", 3388},
      {"mstsc.exe", "C:\\Windows\\System32\\mstsc.exe", "李四", 4096},
  };
  std::vector<ProcessInfo> records(sizeof running / sizeof running[0]);
  varo::PtrList list;
  for (size_t i = 0; i < records.size(); ++i) {
    Copy(records[i].pro_name, 256, running[i].name);
    Copy(records[i].path, 1024, running[i].path);
    Copy(records[i].user, 256, running[i].user);
    records[i].pid = running[i].pid;
    list.push_back(&records[i]);
  }

  CCltProtocol terminal, console;
  std::vector<ProcessInfo> seen;
  uint32_t position = 0;  // carried from page to page
  char bytes[8192];
  while (position < list.size()) {
    const uint32_t left = static_cast<uint32_t>(list.size()) - position;
    const uint32_t count = left < kPageSize ? left : kPageSize;
    uint32_t length = sizeof bytes;
    const uint32_t start = position;
    if (!Check("terminal: SetTermProcessParam, one page",
               terminal.SetTermProcessParam(bytes, length, &list, position, count))) {
      ++failures;
      break;
    }
    std::printf("  page of positions %u to %u: %u bytes\n", start, position - 1, length);

    const varo::WString text = varo::AnsiToWide(bytes, length - 1);
    ProcessInfo page[kPageSize];
    uint32_t filled = kPageSize;
    if (!Check("console: GetAllProcessParam",
               console.GetAllProcessParam(text.c_str(), static_cast<uint32_t>(text.size()), page,
                                          filled))) {
      ++failures;
      continue;
    }
    for (uint32_t i = 0; i < filled; ++i) {
      std::printf("    pid %-5u %-14s %-8s %s\n", page[i].pid, Utf8(page[i].pro_name).c_str(),
                  Utf8(page[i].user).c_str(), Utf8(page[i].path).c_str());
      seen.push_back(page[i]);
    }
  }
  // Asking for one process more than the list holds ends the list.
  uint32_t length = sizeof bytes;
  failures +=
      !Check("terminal: SetTermProcessParam past the end",
             terminal.SetTermProcessParam(bytes, length, &list, position, 1), PTC_ERR_CONVERT);
  if (seen.size() != records.size()) {
    std::printf("  !! the console read %zu processes of %zu\n", seen.size(), records.size());
    ++failures;
  }

  // The console ends the notepad process: the kill command, a code of its
  // choice, carries the pid (the builder is the mirror of GetKillProcessParam).
  uint32_t victim = 0;
  for (const ProcessInfo& p : seen)
    if (Utf8(p.pro_name) == "notepad.exe") victim = p.pid;
  failures += !Check("console: SetKillProcessParam", console.SetKillProcessParam(41, victim));
  length = sizeof bytes;
  failures +=
      !Check("console: GetProtocolBuf of the kill command", console.GetProtocolBuf(bytes, length));

  const varo::WString command = varo::AnsiToWide(bytes, length - 1);
  failures += !Check("terminal: ParseInit of the kill command",
                     terminal.ParseInit(command.c_str(), static_cast<uint32_t>(command.size())));
  uint32_t pid = 0;
  failures += !Check("terminal: GetKillProcessParam", terminal.GetKillProcessParam(pid));
  std::printf("  the terminal is asked to end pid %u\n", pid);
  if (pid != 3120) {
    std::printf("  !! expected pid 3120\n");
    ++failures;
  }
  return failures;
}

}  // namespace demo
