// Process paging and a kill command: the terminal sends its process list in
// pages, the console reads each page and asks the terminal to end one process.
#include <vector>

#include "example.h"

using example::Expect;
using example::Put;

int main() {
  std::vector<ProcessInfo> running(5);
  varo::PtrList list;  // the terminal's records, positions from 0
  for (uint32_t i = 0; i < running.size(); ++i) {
    Put(running[i].pro_name, i == 3 ? VARO_W("notepad.exe") : VARO_W("svc.exe"));
    running[i].pid = 1000 + i;
    list.push_back(&running[i]);
  }

  // Terminal: pages of at most two processes; `position` moves on by the
  // records written. Every page numbers its items from item0.
  CCltProtocol terminal, console;
  std::vector<ProcessInfo> seen;
  uint32_t position = 0;
  while (position < list.size()) {
    const uint32_t count = list.size() - position < 2 ? list.size() - position : 2;
    char page[4096];
    uint32_t length = sizeof page;
    if (terminal.SetTermProcessParam(page, length, &list, position, count) != PTC_OK) break;

    // Console: each page into a record array.
    const varo::WString text = varo::AnsiToWide(page, length - 1);
    ProcessInfo records[2];
    uint32_t filled = 2;
    if (console.GetAllProcessParam(text.c_str(), example::Units(text), records, filled) != PTC_OK)
      break;
    seen.insert(seen.end(), records, records + filled);
  }
  Expect(seen.size() == 5 && position == 5, "five processes in three pages");

  // Console: the kill command (its code is the caller's).
  uint32_t victim = 0;
  for (const ProcessInfo& p : seen)
    if (varo::WString(p.pro_name) == VARO_W("notepad.exe")) victim = p.pid;
  Expect(console.SetKillProcessParam(41, victim) == PTC_OK, "SetKillProcessParam");
  const varo::WString command = example::Received(example::Collect(console));

  // Terminal: reads it from its working document.
  terminal.ParseInit(command.c_str(), example::Units(command));
  uint32_t pid = 0;
  Expect(terminal.GetKillProcessParam(pid) == PTC_OK && pid == 1003, "pid 1003");
  return example::failures;
}
