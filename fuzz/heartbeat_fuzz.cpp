// GetHeartBeatInfo on raw ANSI bytes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzHeartBeat(data, size);
  return 0;
}
