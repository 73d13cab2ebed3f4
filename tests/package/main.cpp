// Consumer of the installed (or added) library: includes the umbrella header,
// calls an exported function and prints what it returned.
#include <cstdio>
#include <cstring>

#include <varo/protocol.h>

// The static target must hand VARO_STATIC to its users: without it, VARO_API
// turns into dllimport on Windows and the link fails there.
#if defined(VARO_CONSUMER_EXPECTS_STATIC) && !defined(VARO_STATIC)
#error "Varo::ProtocolStatic did not define VARO_STATIC for its user"
#endif

int main() {
  const char* text = varo::DescribeStatus(PTC_OK);
  if (text == nullptr || std::strlen(text) == 0) {
    std::fprintf(stderr, "DescribeStatus(PTC_OK) returned no text\n");
    return 1;
  }
  // A message built and serialized by one object is read back by another.
  CCltProtocol console;
  console.StartMessage(7);
  console.SetResult(3);
  char bytes[512];
  uint32_t length = sizeof bytes;
  if (console.GetProtocolBuf(bytes, length) != PTC_OK) {
    std::fprintf(stderr, "GetProtocolBuf failed\n");
    return 1;
  }
  const varo::WString wide = varo::AnsiToWide(bytes, length - 1);
  CCltProtocol terminal;
  int32_t result = 0;
  if (terminal.ParseInit(wide.c_str(), static_cast<uint32_t>(wide.size())) != PTC_OK ||
      terminal.GetResult(result) != PTC_OK || result != 3) {
    std::fprintf(stderr, "the message did not read back\n");
    return 1;
  }
  std::printf("varo consumer: %s, result %d\n", text, result);
  return 0;
}
