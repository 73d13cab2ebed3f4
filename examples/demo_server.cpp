// The relay server's part: a console message with a destination list of
// address ranges comes in; the server reads its head and ranges, strips the
// list, forwards the bytes to the terminals and answers the console with a
// summary.
#include <cstdint>
#include <cstring>

#include "demo.h"

namespace demo {
namespace {

// "a.b.c.d" of an address in network byte order (first component first).
std::string Dotted(uint32_t address) {
  unsigned char bytes[4];
  std::memcpy(bytes, &address, sizeof bytes);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

// The console's message: a parameter, then the destination list (which no
// operation of the library writes) added with the engine's editing operations.
int32_t BuildConsoleMessage(CCltProtocol& console, char* bytes, uint32_t& length) {
  console.StartMessage(66);
  console.SetParamString(Wide("prm_notice\\text").c_str(), Wide("今晚 22:00 维护 <全部>").c_str());
  if (console.FindPath(Wide("data").c_str(), 0) != PTC_OK) return PTC_ERR_PATH;
  console.AddElement(Wide("dest").c_str(), nullptr, ADD_AS_CHILD);
  console.IntoElement();
  console.SetElementAttribute(console.GetCurrentPos(), Wide("type").c_str(), Wide("2").c_str());
  const char* ends[] = {"192.168.1.10", "192.168.1.200", "10.0.8.1",
                        "10.0.8.50",    "172.16.0.1",    "172.16.1.1"};
  for (const char* end : ends)
    console.AddElement(Wide("ip").c_str(), Wide(end).c_str(), ADD_AS_CHILD);
  return console.GetProtocolBuf(bytes, length);
}

}  // namespace

int ServerRouting() {
  int failures = 0;
  std::printf("== The relay server\n");
  CCltProtocol console;
  char bytes[2048];
  uint32_t length = sizeof bytes;
  failures += !Check("console: message with a destination list (ANSI bytes)",
                     BuildConsoleMessage(console, bytes, length));
  std::printf("  %u bytes in\n", length);

  CSrvProtocol server;
  const varo::WString received = varo::AnsiToWide(bytes, length - 1);
  int32_t cmd = 0;
  uint8_t destType = 0;
  uint32_t destCount = 0;
  failures +=
      !Check("GetProtocolHeadInfo",
             server.GetProtocolHeadInfo(received.c_str(), static_cast<uint32_t>(received.size()),
                                        cmd, destType, destCount));
  std::printf("  cmd %d, destination type %u, %u destinations\n", cmd, destType, destCount);

  for (uint32_t index = 0; index < destCount; index += 2) {
    uint32_t first = 0, last = 0;
    const int32_t status = server.GetIPSeg(index, first, last);
    // The third range crosses a 24-bit network boundary and is refused.
    const int32_t expected = index == 4 ? PTC_ERR_VALUE : PTC_OK;
    char step[64];
    std::snprintf(step, sizeof step, "GetIPSeg %u", index);
    failures += !Check(step, status, expected);
    std::printf("  range %s - %s\n", Dotted(first).c_str(), Dotted(last).c_str());
  }
  uint32_t first = 0, last = 0;
  failures += !Check("GetIPSeg 1 (an odd index)", server.GetIPSeg(1, first, last), PTC_ERR_SEGMENT);

  length = sizeof bytes;
  failures +=
      !Check("SrvProtocolToClt (the list stripped)", server.SrvProtocolToClt(bytes, length));
  const varo::WString forwarded = varo::AnsiToWide(bytes, length - 1);
  std::printf("  %u bytes forwarded (shown as UTF-8):\n%s", length, Utf8(forwarded).c_str());
  failures += !Check("GetIPSeg 0 after stripping", server.GetIPSeg(0, first, last), PTC_ERR_PATH);

  CCltProtocol terminal;
  failures +=
      !Check("terminal: ParseInit of the forwarded message",
             terminal.ParseInit(forwarded.c_str(), static_cast<uint32_t>(forwarded.size())));

  length = sizeof bytes;
  failures += !Check("SetReplyUserParam with total 3, succ 2",
                     server.SetReplyUserParam(bytes, length, cmd, PTC_OK, 3, 2));
  const varo::WString reply = varo::AnsiToWide(bytes, length - 1);
  std::printf("  reply (shown as UTF-8):\n%s", Utf8(reply).c_str());
  int32_t result = -1;
  failures +=
      !Check("console: GetResponseResult of the reply",
             console.GetResponseResult(reply.c_str(), static_cast<uint32_t>(reply.size()), result));
  std::printf("  result %d\n", result);
  return failures;
}

}  // namespace demo
