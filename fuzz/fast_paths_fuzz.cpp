// The engine's fast paths (the parse, the record reads) against its general
// steps: the same index, problems, records, statuses and diagnostics.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzFastPaths(data, size);
  return 0;
}
