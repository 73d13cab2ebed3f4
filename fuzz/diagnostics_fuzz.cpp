// The diagnostics of the parse, of a catalogue read and of the engine's parse.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzDiagnostics(data, size);
  return 0;
}
