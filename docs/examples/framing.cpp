// Framing: a stream of bytes from a connection, in pieces of any size, cut
// into messages by varo::StreamReader.
#include <algorithm>
#include <string>
#include <vector>

#include "example.h"

using example::Expect;

namespace {

// What a terminal sends on one connection: two messages, the first after a
// size word that says 1000 bytes (a sender's fault), the second in order.
std::string Connection() {
  CCltProtocol terminal;
  std::string stream;
  for (const char* manu : {"厂商甲", "厂商乙"}) {
    char bytes[1024];
    uint32_t length = sizeof bytes;
    const varo::WString name = varo::Utf8ToWide(manu, std::strlen(manu));
    terminal.SetHeartBeatParam(bytes, length, name.c_str(), VARO_W("T1"), VARO_W("SN-1"),
                               VARO_W("00-11-22-33-44-55"));
    if (stream.empty()) stream += std::string("\xE8\x03\0\0", 4);  // 1000, little-endian
    stream.append(bytes, length);                                  // the message and its NUL
  }
  return stream;
}

}  // namespace

int main() {
  const std::string stream = Connection();
  std::vector<std::string> messages;
  std::string problems;

  varo::StreamReader reader(varo::SizeWords::Optional, 64 * 1024);
  varo::StreamMessage message;
  for (size_t at = 0; at < stream.size(); at += 7) {  // pieces as recv() gives them
    const size_t n = std::min<size_t>(7, stream.size() - at);
    if (reader.Feed(stream.data() + at, n) != PTC_OK) return 1;
    while (reader.Next(message)) {
      if (!reader.LastDiagnostic().empty())
        problems += varo::FormatDiagnostic(reader.LastDiagnostic());
      messages.emplace_back(message.bytes, message.length);  // NUL included
    }
  }
  reader.Finish();  // the connection closed: a message in progress comes out torn
  while (reader.Next(message))
    messages.emplace_back(message.bytes, message.length);

  Expect(messages.size() == 2, "two messages");
  Expect(problems.find("size word differs from the message, the word says 1000 bytes") !=
             std::string::npos,
         "the wrong size word named");
  CCltProtocol console;
  varo::WString manu, type, sn, mac;
  const uint32_t length = static_cast<uint32_t>(messages[1].size() - 1);  // without the NUL
  Expect(console.GetHeartBeatInfo(messages[1].data(), length, manu, type, sn, mac) == PTC_OK,
         "the second heartbeat reads");
  return example::failures;
}
