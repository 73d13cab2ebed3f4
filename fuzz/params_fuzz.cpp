// The parameter tree: values written into received and fresh messages, read back;
// the messages mutated as messages (mutator.h).
#include "fuzz_support.h"
#include "mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzParams(data, size);
  return 0;
}

VARO_FUZZ_MESSAGE_MUTATOR(varo_fuzz::params::MessageStart)
