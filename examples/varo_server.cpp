// varo_server DIR: the relay server's side of the exchange.
//
// Reads the console's message as a server reads a connection: the bytes in
// pieces, cut into messages by varo::StreamReader. For each message it
// prints the head and the destinations, writes the message to forward to
// the terminals (the destination list stripped) and the reply to the console
// with a summary of the terminals addressed.
//
// Exits 1 on an unexpected status or a framing fault (printing the call's
// diagnostic), 2 on a wrong command line.
#include <algorithm>
#include <string>

#include "exchange.h"

using namespace exchange;

namespace {

// Routes one message of the console (its ANSI bytes, without the NUL).
bool Route(const std::string& dir, const std::string& message) {
  // One object per connection: the server's calls all work on its own document.
  CSrvProtocol server;
  std::string bytes;
  const varo::WString text = Wide(message);
  int32_t cmd = 0;
  uint8_t destType = 0;
  uint32_t destCount = 0;
  if (!Check(server,
             server.GetProtocolHeadInfo(text.c_str(), Units(text), cmd, destType, destCount)))
    return false;
  std::printf("server: cmd %d, destination type %u, %u destinations\n", cmd, destType, destCount);
  if (destType != kDestTerminals) {
    std::fprintf(stderr, "destination type %u: this server routes terminal numbers only\n",
                 destType);
    return false;
  }
  varo::DWordArray terminals;
  if (!Check(server, server.GetAllDest(destCount, &terminals))) return false;
  std::printf("  terminals:");
  for (uint32_t terminal : terminals)
    std::printf(" %u", terminal);
  std::printf("\n");

  // The terminals get the message without the list; one file stands for the
  // connections to all of them here.
  if (!Check(server,
             Collect(bytes, [&](char* b, uint32_t& n) { return server.SrvProtocolToClt(b, n); })) ||
      !WriteFile(dir, kForwardFile, bytes))
    return false;

  // The console learns how many terminals were addressed and reached.
  const auto total = static_cast<uint32_t>(terminals.size());
  if (!Check(server, Collect(bytes,
                             [&](char* b, uint32_t& n) {
                               return server.SetReplyUserParam(b, n, cmd, 0, total, total);
                             })) ||
      !WriteFile(dir, kReplyFile, bytes))
    return false;
  return true;
}

// A message's bytes without its NUL.
std::string Text(const varo::StreamMessage& message) {
  return std::string(message.bytes, message.length - (message.terminated ? 1 : 0));
}

// A framing fault of the connection: bytes that start no message, a message
// cut off or too large.
bool Framed(const varo::StreamReader& reader) {
  if (reader.LastDiagnostic().empty()) return true;
  std::fprintf(stderr, "error: %s\n", varo::FormatDiagnostic(reader.LastDiagnostic()).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varo_server DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::string stream;
  if (!ReadFile(dir, kPolicyFile, stream)) return 1;

  // The bytes as a connection delivers them: in pieces of any size. The
  // reader gives each message once its last byte has come.
  varo::StreamReader reader(varo::SizeWords::None, 1u << 20);
  varo::StreamMessage message;
  const size_t kPiece = 100;
  for (size_t at = 0; at < stream.size(); at += kPiece) {
    const size_t n = std::min(kPiece, stream.size() - at);
    if (reader.Feed(stream.data() + at, n) != PTC_OK) return 1;
    while (reader.Next(message))
      if (!Framed(reader) || !Route(dir, Text(message))) return 1;
    if (!Framed(reader)) return 1;
  }
  reader.Finish();  // the connection closed
  while (reader.Next(message))
    if (!Framed(reader) || !Route(dir, Text(message))) return 1;
  return Framed(reader) ? 0 : 1;
}
