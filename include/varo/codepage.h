// Text conversions: the ANSI code page conversion that the library itself
// uses, and UTF-8 for callers that keep text as UTF-8.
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

// `length` bytes in the ANSI code page (no terminator needed) as wide text;
// empty for null. Never fails: what cannot be converted becomes "?".
VARO_API WString AnsiToWide(const char* bytes, size_t length);
// `length` units of wide text as bytes in the ANSI code page (no terminator);
// empty for null. Never fails: what the code page lacks becomes "?".
VARO_API std::string WideToAnsi(const WChar* text, size_t length);

// `length` bytes of UTF-8 (no terminator needed) as wide text; empty for
// null. Never fails: each byte that does not belong to a valid UTF-8
// sequence, and an overlong, surrogate or out-of-range form, becomes U+FFFD.
VARO_API WString Utf8ToWide(const char* bytes, size_t length);
// `length` units of wide text as UTF-8 (no terminator); empty for null.
// Never fails: an unpaired surrogate becomes U+FFFD.
VARO_API std::string WideToUtf8(const WChar* text, size_t length);

}  // namespace varo

#endif  // VARO_CODEPAGE_H
