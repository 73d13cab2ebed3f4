// Every exported Get operation, on the own and a designated working document;
// the messages mutated as messages (mutator.h).
#include "fuzz_support.h"
#include "mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzGetOperations(data, size);
  return 0;
}

VARO_FUZZ_MESSAGE_MUTATOR(varo_fuzz::get_ops::MessageStart)
