// IPv4 dotted-address parsing with the C library's inet_addr.
#include <arpa/inet.h>

#include "platform/platform.h"

namespace varo {
namespace platform {

uint32_t InetAddr(const char* text) {
  return text ? static_cast<uint32_t>(inet_addr(text)) : 0xFFFFFFFFu;
}

}  // namespace platform
}  // namespace varo
