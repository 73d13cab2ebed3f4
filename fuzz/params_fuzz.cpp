// The parameter tree: values written into received and fresh messages, read back.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzParams(data, size);
  return 0;
}
