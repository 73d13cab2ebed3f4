// Routing through the relay server: the console's message carries a
// destination list; the server reads the head and the destinations, strips
// the list, forwards the rest and answers the console with a summary.
#include <vector>

#include "example.h"

using example::Expect;

// The console's message with its destination list: terminals by number
// (SetDestParam; SetDestRangeParam takes pairs of IPv4 addresses).
std::vector<char> ConsoleMessage() {
  CCltProtocol console;
  console.StartMessage(66);
  console.SetParamString(VARO_W("prm_notice\\text"), VARO_W("Maintenance at 22:00"));
  const varo::DWordArray terminals = {17, 18, 42};
  Expect(console.SetDestParam(1, &terminals) == PTC_OK, "SetDestParam");
  return example::Collect(console);
}

int main() {
  const varo::WString in = example::Received(ConsoleMessage());

  // Server: head and destinations.
  CSrvProtocol server;
  int32_t cmd = 0;
  uint8_t destType = 0;
  uint32_t destCount = 0;
  Expect(server.GetProtocolHeadInfo(in.c_str(), example::Units(in), cmd, destType, destCount) ==
             PTC_OK,
         "GetProtocolHeadInfo");
  varo::DWordArray terminals;
  Expect(server.GetAllDest(destCount, &terminals) == PTC_OK, "GetAllDest");
  Expect(cmd == 66 && destType == 1 && terminals == varo::DWordArray{17, 18, 42},
         "command 66 to terminals 17, 18 and 42");

  // The message for the terminals, without data\dest.
  std::vector<char> out(4096);
  uint32_t length = static_cast<uint32_t>(out.size());
  Expect(server.SrvProtocolToClt(out.data(), length) == PTC_OK, "SrvProtocolToClt");
  const varo::WString forwarded = varo::AnsiToWide(out.data(), length - 1);
  Expect(forwarded.find(VARO_W("<dest")) == varo::WString::npos, "the list is stripped");

  // The answer to the console: result code, with a summary of 3 sent, 2 delivered.
  length = static_cast<uint32_t>(out.size());
  Expect(server.SetReplyUserParam(out.data(), length, cmd, PTC_OK, 3, 2) == PTC_OK,
         "SetReplyUserParam");
  const varo::WString reply = varo::AnsiToWide(out.data(), length - 1);
  CCltProtocol console;
  int32_t result = -1;
  Expect(console.GetResponseResult(reply.c_str(), example::Units(reply), result) == PTC_OK &&
             result == PTC_OK,
         "GetResponseResult");
  return example::failures;
}
