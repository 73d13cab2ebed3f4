// Every record builder of the catalogue on a record of the input's bytes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzBuilders(data, size);
  return 0;
}
