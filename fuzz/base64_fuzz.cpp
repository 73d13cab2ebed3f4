// base64decode and base64encode with every capacity.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzBase64(data, size);
  return 0;
}
