// The two documents: the agent keeps a received policy in a document of its
// own and reads it through the protocol object, whose own document stays
// free for the agent's messages in the meantime.
#include <vector>

#include "example.h"

using example::Expect;
using example::Put;

int main() {
  // A desktop policy for two accounts, as the console sends it.
  CCltProtocol console;
  DesktopParamInfo sent{};
  Put(sent.user, VARO_W("alice"));
  sent.b_regedit = 1;
  console.SetDesktopItemParam(81, 1, &sent);
  Put(sent.user, VARO_W("bob"));
  console.SetDesktopItemParam(81, 2, &sent);
  const varo::WString text = example::Received(example::Collect(console));

  // The agent parses it into a document that it keeps until the policy is applied.
  CPtcParse policy;
  Expect(policy.ParseMessage(text.c_str()) == PTC_OK, "ParseMessage");
  CCltProtocol agent;
  agent.SetPtcParse(&policy);  // the item-level operations now work on `policy`
  DesktopParamInfo first{};
  Expect(agent.GetDesktopParam(1, &first) == PTC_OK, "item 1 from the working document");

  // Meanwhile the own document builds the agent's announcement.
  char bytes[512];
  uint32_t length = sizeof bytes;
  const varo::FileTime now{0x2A5E4000u, 0x01DA0B5Cu};
  Expect(agent.SetNotifyParam(bytes, length, 5001, 30, 5002, &now) == PTC_OK, "SetNotifyParam");

  // ... and the policy is still there to read.
  DesktopParamInfo second{};
  Expect(agent.GetDesktopParam(2, &second) == PTC_OK, "item 2, after the announcement");
  Expect(varo::WString(second.user) == VARO_W("bob"), "bob's item");
  agent.SetPtcParse(nullptr);  // the object is its own working document again
  Expect(agent.GetPtcParse() == &agent, "back to the own document");
  Expect(agent.GetDesktopParam(1, &first) != PTC_OK, "its own document holds the announcement");
  return example::failures;
}
