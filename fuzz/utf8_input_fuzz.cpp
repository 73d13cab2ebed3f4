// The UTF-8 conversions, and a received message in UTF-8.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzUtf8Input(data, size);
  return 0;
}
