// The relay server's path: head, destinations, commands, forwarding.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzServer(data, size);
  return 0;
}
