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
  std::printf("varo consumer: %s\n", text);
  return 0;
}
