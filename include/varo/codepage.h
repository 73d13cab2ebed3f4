// Text conversions: the ANSI code page conversion that the library itself
// uses, and UTF-8 for callers that keep text as UTF-8.
//
// Received messages enter the library as wide text; a caller that receives the
// ANSI bytes of a message converts them with AnsiToWide (on Windows the system
// calls MultiByteToWideChar with CP_ACP serve as well). Lenient in both
// directions: what cannot be converted becomes "?", nothing is dropped.
//
// None of them throws. An input of nonzero length always gives a text of
// nonzero length, but for one failure: when memory runs out the result is
// empty.
#ifndef VARO_CODEPAGE_H
#define VARO_CODEPAGE_H

#include <cstddef>
#include <string>

#include "varo/export.h"
#include "varo/types.h"

namespace varo {

/// Converts `length` bytes in the ANSI code page (no terminator needed; a NUL
/// among them is converted like any byte) into wide text, the conversion the
/// library's readers use. On Windows: the system ANSI code page; elsewhere the
/// code page chosen when the library was built (`VARO_ANSI_CODEPAGE`, default
/// CP936).
///
/// Never fails: a byte sequence that is not valid becomes "?"; an invalid
/// double-byte pair never takes an ASCII second byte along. Empty for null, a
/// zero length, and when memory runs out. Safe to call from any thread.
VARO_API WString AnsiToWide(const char* bytes, size_t length);
/// Converts `length` units of wide text (no terminator needed) into bytes in
/// the ANSI code page, without a terminator (the `std::string` holds one
/// beyond its size), the conversion that the serializers use.
///
/// Never fails: a character the code page lacks becomes "?" (or its best
/// fit, as the Windows calls write it), each unit of a surrogate pair one "?".
/// Empty for null, a zero length, and when memory runs out. Safe to call from
/// any thread.
VARO_API std::string WideToAnsi(const WChar* text, size_t length);

/// Converts `length` bytes of UTF-8 (no terminator needed) into wide text.
///
/// Never fails: each byte that does not belong to a valid UTF-8 sequence, and
/// an overlong, surrogate or out-of-range form, becomes U+FFFD. Empty for
/// null, a zero length, and when memory runs out. Safe to call from any thread.
VARO_API WString Utf8ToWide(const char* bytes, size_t length);
/// Converts `length` units of wide text (no terminator needed) into UTF-8,
/// without a terminator.
///
/// Never fails: an unpaired surrogate becomes U+FFFD. Empty for null, a zero
/// length, and when memory runs out. Safe to call from any thread.
VARO_API std::string WideToUtf8(const WChar* text, size_t length);

}  // namespace varo

#endif  // VARO_CODEPAGE_H
