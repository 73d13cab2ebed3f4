// Remote commands: the console sends a shutdown, the terminal agent reads it
// and answers with a reply that the console reads.
#include <vector>

#include "example.h"

using example::Expect;

int main() {
  // Console: the shutdown command (code CMD_SHUTDOWN) in its working document.
  CCltProtocol console;
  RmtShutDownParam shutdown{};
  shutdown.type = 1;
  shutdown.confirm = 1;
  shutdown.delay = 60;
  Expect(console.SetRmtShutDownParam(&shutdown) == PTC_OK, "SetRmtShutDownParam");
  const varo::WString command = example::Received(example::Collect(console));

  // Agent: the command, then its reply with the command's code and a result.
  CCltProtocol agent;
  agent.ParseInit(command.c_str(), example::Units(command));
  int32_t cmd = 0;
  agent.GetCmd(cmd);
  RmtShutDownParam received{};
  Expect(
      cmd == CMD_SHUTDOWN && agent.GetRmtShutDownParam(&received) == PTC_OK && received.delay == 60,
      "a shutdown in 60 s");
  char reply[256];
  uint32_t length = sizeof reply;
  Expect(agent.SetReplyParam(reply, length, cmd, PTC_OK) == PTC_OK, "SetReplyParam");

  // Console: the reply's result code.
  const varo::WString text = varo::AnsiToWide(reply, length - 1);
  int32_t result = -1;
  Expect(console.GetResponseResult(text.c_str(), example::Units(text), result) == PTC_OK &&
             result == PTC_OK,
         "result 0");
  return example::failures;
}
