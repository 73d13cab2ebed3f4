// The ANSI code page conversion in both directions, by its size contract.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzCodePage(data, size);
  return 0;
}
