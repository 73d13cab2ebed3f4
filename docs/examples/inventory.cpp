// Inventory: the console asks, the terminal agent answers with records
// (items numbered from 0), the console reads them back as records.
#include <vector>

#include "example.h"

using example::Expect;
using example::Put;

int main() {
  // Console: the software request, in its own document.
  CCltProtocol console;
  char request[256];
  uint32_t length = sizeof request;
  Expect(console.SetTermSWInfoRequestParam(request, length) == PTC_OK, "software request");

  // Agent: the answer, one record per program (data\param\item0, item1, ...).
  tagTermSWInfo installed[2] = {};
  Put(installed[0].sw_name, VARO_W("Office Suite"));
  Put(installed[0].sw_ver, VARO_W("16.0"));
  installed[0].sw_size = 2048;
  Put(installed[1].sw_name, VARO_W("Terminal Agent"));
  CCltProtocol agent;
  std::vector<char> answer(4096);
  length = static_cast<uint32_t>(answer.size());
  Expect(agent.SetTermSWInfoResponseParam(answer.data(), length, installed, 2) == PTC_OK,
         "SetTermSWInfoResponseParam");
  answer.resize(length);

  // Console: the records, as many as the answer holds.
  const varo::WString software = example::Received(answer);
  std::vector<tagTermSWInfo> programs(8);
  uint32_t count = static_cast<uint32_t>(programs.size());
  Expect(console.GetTermSWInfoResponseParam(software.c_str(), example::Units(software),
                                            programs.data(), count) == PTC_OK,
         "GetTermSWInfoResponseParam");
  Expect(count == 2 && programs[0].sw_size == 2048 && programs[1].sw_size == 0,
         "two programs, the second of size 0");

  // Hardware: one answer with a list per part; one parse, then one read per part.
  TermCpuInfo cpu{};
  Put(cpu.cpu_type, VARO_W("x86-64"));
  Put(cpu.cpu_manu, VARO_W("Example Inc."));
  cpu.cpu_freq = 2400;
  TermHWInfo hardware{};
  hardware.cpus = &cpu;
  hardware.cpuCount = 1;
  length = static_cast<uint32_t>(answer.capacity());
  answer.resize(length);
  Expect(agent.SetTermHWInfoResponseParam(answer.data(), length, &hardware) == PTC_OK,
         "SetTermHWInfoResponseParam");
  answer.resize(length);
  const varo::WString parts = example::Received(answer);
  Expect(console.TermHWInfoResponseInit(parts.c_str(), example::Units(parts)) == PTC_OK,
         "TermHWInfoResponseInit");
  TermCpuInfo cpus[4];
  count = 4;
  Expect(console.GetTermCpuResponseParam(cpus, count) == PTC_OK && count == 1 &&
             cpus[0].cpu_freq == 2400,
         "one processor");
  return example::failures;
}
