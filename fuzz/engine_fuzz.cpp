// The XML engine: any text parsed, read whole and edited, the index checked.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzEngine(data, size);
  return 0;
}
