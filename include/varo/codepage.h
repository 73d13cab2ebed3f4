// The ANSI code page conversion that the library itself uses.
//
// Received messages enter the library as wide text; a caller that receives the
// ANSI bytes of a message converts them with AnsiToWide (on Windows the system
// calls MultiByteToWideChar with CP_ACP serve as well). Lenient in both
// directions: what cannot be converted becomes "?", nothing is dropped.
#ifndef VARO_CODEPAGE_H
#define VARO_CODEPAGE_H

#include <cstddef>
#include <string>

#include "varo/export.h"
#include "varo/types.h"

namespace varo {

// `length` bytes in the ANSI code page (no terminator needed) as wide text.
VARO_API WString AnsiToWide(const char* bytes, size_t length);
// `length` units of wide text as bytes in the ANSI code page (no terminator).
VARO_API std::string WideToAnsi(const WChar* text, size_t length);

}  // namespace varo

#endif  // VARO_CODEPAGE_H
