// Every exported Get operation, on the own and a designated working document.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzGetOperations(data, size);
  return 0;
}
