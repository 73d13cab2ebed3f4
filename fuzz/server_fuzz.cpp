// The relay server's path: head, destinations, commands, forwarding; the
// messages mutated as messages (mutator.h).
#include "fuzz_support.h"
#include "mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzServer(data, size);
  return 0;
}

VARO_FUZZ_MESSAGE_MUTATOR(varo_fuzz::server::MessageStart)
