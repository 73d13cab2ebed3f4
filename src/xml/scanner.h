// The scanner's reference path, for tests that compare it with ScanNode.
#ifndef VARO_XML_SCANNER_H
#define VARO_XML_SCANNER_H

#include <cstdint>

#include "xml/document.h"

namespace varo {
namespace detail {

// The full state machine that ScanNode falls back to, one unit at a time.
// ScanNode gives exactly its tokens, taking the common ones a faster way.
int32_t ScanNodeGeneral(ScanCursor& cursor, ScanToken& token);

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_SCANNER_H
