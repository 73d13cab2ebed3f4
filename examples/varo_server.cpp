// varo_server DIR: the relay server's side of the exchange.
//
// Reads the console's message, prints its head and its destinations, writes
// the message to forward to the terminals (the destination list stripped) and
// the reply to the console with a summary of the terminals addressed.
//
// Exits 1 on an unexpected status (printing the call's diagnostic), 2 on a
// wrong command line.
#include <string>

#include "exchange.h"

using namespace exchange;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varo_server DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::string bytes;
  if (!ReadFile(dir, kPolicyFile, bytes)) return 1;

  // One object per connection: the server's calls all work on its own document.
  CSrvProtocol server;
  const varo::WString text = Wide(bytes);
  int32_t cmd = 0;
  uint8_t destType = 0;
  uint32_t destCount = 0;
  if (!Check(server,
             server.GetProtocolHeadInfo(text.c_str(), Units(text), cmd, destType, destCount)))
    return 1;
  std::printf("server: cmd %d, destination type %u, %u destinations\n", cmd, destType, destCount);
  if (destType != kDestTerminals) {
    std::fprintf(stderr, "destination type %u: this server routes terminal numbers only\n",
                 destType);
    return 1;
  }
  varo::DWordArray terminals;
  if (!Check(server, server.GetAllDest(destCount, &terminals))) return 1;
  std::printf("  terminals:");
  for (uint32_t terminal : terminals)
    std::printf(" %u", terminal);
  std::printf("\n");

  // The terminals get the message without the list; one file stands for the
  // connections to all of them here.
  if (!Check(server,
             Collect(bytes, [&](char* b, uint32_t& n) { return server.SrvProtocolToClt(b, n); })) ||
      !WriteFile(dir, kForwardFile, bytes))
    return 1;

  // The console learns how many terminals were addressed and reached.
  const auto total = static_cast<uint32_t>(terminals.size());
  if (!Check(server, Collect(bytes,
                             [&](char* b, uint32_t& n) {
                               return server.SetReplyUserParam(b, n, cmd, 0, total, total);
                             })) ||
      !WriteFile(dir, kReplyFile, bytes))
    return 1;
  return 0;
}
