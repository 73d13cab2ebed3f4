// Buffers and sizes: a message that does not fit says how much room it needs;
// a record list that does not fit is counted first.
#include <vector>

#include "example.h"

using example::Expect;
using example::Put;

int main() {
  CCltProtocol console;
  console.StartMessage(66);
  console.SetParamString(VARO_W("prm_notice\\text"), VARO_W("a notice of some length"));

  // Too small: nothing of the message, but the size needed in the first 4 bytes.
  char small[16];
  uint32_t length = sizeof small;
  Expect(console.GetProtocolBuf(small, length) == PTC_ERR_BUFFER, "PTC_ERR_BUFFER");
  uint32_t needed = 0;
  std::memcpy(&needed, small, sizeof needed);
  Expect(length == sizeof small, "length left as it was");
  std::vector<char> bytes(needed);
  length = needed;
  Expect(console.GetProtocolBuf(bytes.data(), length) == PTC_OK, "room enough");
  Expect(length == needed && bytes[length - 1] == '\0', "length counts the NUL");

  // Below 4 bytes there is no room for the size word either.
  char tiny[3] = {'x', 'x', 'x'};
  length = sizeof tiny;
  Expect(console.GetProtocolBuf(tiny, length) == PTC_ERR_BUFFER && tiny[0] == 'x',
         "a 3-byte buffer stays as it was");

  // A process list: the terminal's page, read by the console into a record array.
  std::vector<ProcessInfo> running(5);
  varo::PtrList list;
  for (uint32_t i = 0; i < running.size(); ++i) {
    Put(running[i].pro_name, VARO_W("worker.exe"));
    running[i].pid = 100 + i;
    list.push_back(&running[i]);
  }
  CCltProtocol terminal;
  char page[4096];
  length = sizeof page;
  uint32_t position = 0;
  Expect(terminal.SetTermProcessParam(page, length, &list, position, 5) == PTC_OK, "one page");
  const varo::WString text = varo::AnsiToWide(page, length - 1);

  // `count`: the records' room on entry, the records filled on PTC_OK.
  ProcessInfo two[2];
  uint32_t count = 2;
  Expect(
      console.GetAllProcessParam(text.c_str(), example::Units(text), two, count) == PTC_ERR_BUFFER,
      "five entries, room for two");
  std::vector<ProcessInfo> records(console.CountChildren(VARO_W("data\\param")));
  count = static_cast<uint32_t>(records.size());
  Expect(console.GetAllProcessParam(text.c_str(), example::Units(text), records.data(), count) ==
                 PTC_OK &&
             count == 5,
         "all five");

  // A text field of N units holds N - 1 characters and the NUL.
  Expect(sizeof(ProcessInfo::pro_name) / sizeof(varo::WChar) == 256, "256 units");
  return example::failures;
}
