// Inventory: the console asks, the terminal agent answers with items numbered
// from 0 (written with the generic calls), the console reads them as records.
#include <vector>

#include "example.h"

using example::Expect;

// The agent's answer to a software request: item0, item1, ... under data\param.
std::vector<char> SoftwareAnswer() {
  CCltProtocol agent;
  agent.StartMessage(CMD_SW_INFO);
  agent.SetParamString(VARO_W("item0\\sw_name"), VARO_W("Office Suite"));
  agent.SetParamString(VARO_W("item0\\sw_ver"), VARO_W("16.0"));
  agent.SetParamInt(VARO_W("item0\\sw_size"), 2048);
  agent.SetParamString(VARO_W("item1\\sw_name"), VARO_W("Terminal Agent"));
  return example::Collect(agent);
}

// The agent's answer to a hardware request: a list per part, each from item0.
std::vector<char> HardwareAnswer() {
  CCltProtocol agent;
  agent.StartMessage(CMD_TERM_QUERY);
  agent.SetParamString(VARO_W("prm_hardware\\cpu\\item0\\cpu_type"), VARO_W("x86-64"));
  agent.SetParamString(VARO_W("prm_hardware\\cpu\\item0\\cpu_manu"), VARO_W("Example Inc."));
  agent.SetParamInt(VARO_W("prm_hardware\\cpu\\item0\\cpu_freq"), 2400);
  agent.SetParamString(VARO_W("prm_hardware\\ram\\item0\\ram_type"), VARO_W("DDR4"));
  agent.SetParamInt(VARO_W("prm_hardware\\ram\\item0\\ram_size"), 8192);
  return example::Collect(agent);
}

int main() {
  // The console's request (own document), then the answer read into records.
  CCltProtocol console;
  char request[256];
  uint32_t length = sizeof request;
  Expect(console.SetTermSWInfoRequestParam(request, length) == PTC_OK, "software request");

  const varo::WString software = example::Received(SoftwareAnswer());
  std::vector<tagTermSWInfo> programs(8);
  uint32_t count = static_cast<uint32_t>(programs.size());
  Expect(console.GetTermSWInfoResponseParam(software.c_str(), example::Units(software),
                                            programs.data(), count) == PTC_OK,
         "GetTermSWInfoResponseParam");
  Expect(count == 2 && programs[0].sw_size == 2048 && programs[1].sw_size == 0,
         "two programs; a missing size reads as 0");

  // Hardware: one parse, then one read per part.
  const varo::WString hardware = example::Received(HardwareAnswer());
  Expect(console.TermHWInfoResponseInit(hardware.c_str(), example::Units(hardware)) == PTC_OK,
         "TermHWInfoResponseInit");
  TermCpuInfo cpus[4];
  count = 4;
  Expect(console.GetTermCpuResponseParam(cpus, count) == PTC_OK && count == 1 &&
             cpus[0].cpu_freq == 2400,
         "one processor");
  TermMemoryInfo memory[4];
  count = 4;
  Expect(console.GetTermMemoryResponseParam(memory, count) == PTC_OK && memory[0].ram_size == 8192,
         "one memory module");
  return example::failures;
}
