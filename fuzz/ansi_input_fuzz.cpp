// A received message from its ANSI bytes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzAnsiInput(data, size);
  return 0;
}
