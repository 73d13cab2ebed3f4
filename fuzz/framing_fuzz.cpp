// The stream reader on any bytes. The first byte chooses the size words, the
// unit, the maximum and how the rest is cut into blocks. The messages and
// entries must be the same whole and in those blocks, lie in the stream in
// order without overlapping, hold the stream's bytes, and the reader must
// hold no more than its maximum and a block.
#include "framing_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varo_fuzz::FuzzFraming(data, size);
  return 0;
}
