// IPv4 dotted-address parsing with Winsock's inet_addr, which needs no
// WSAStartup.
#ifndef _WINSOCK_DEPRECATED_NO_WARNINGS
#define _WINSOCK_DEPRECATED_NO_WARNINGS
#endif
// Before platform.h: <windows.h> would otherwise bring the old winsock.h.
#include <winsock2.h>

#include "platform/platform.h"

namespace varo {
namespace platform {

uint32_t InetAddr(const char* text) {
  return text ? static_cast<uint32_t>(inet_addr(text)) : 0xFFFFFFFFu;
}

}  // namespace platform
}  // namespace varo
