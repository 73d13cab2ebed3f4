// Types that cross the library's boundary.
//
// Wide text is UTF-16 on every system: wchar_t on Windows, char16_t elsewhere.
// The containers are plain standard-library types so that the same calls
// compile unchanged on both systems.
#ifndef VARO_TYPES_H
#define VARO_TYPES_H

#include <cstdint>
#include <string>
#include <vector>

#if defined(_WIN32)
// For FILETIME. The lean <windows.h> leaves out <ole2.h>, whose <msxml.h>
// declares NODE_* enumerators that clash with the constants of codes.h.
#if !defined(WIN32_LEAN_AND_MEAN)
#define WIN32_LEAN_AND_MEAN
#define VARO_LEAN_AND_MEAN_DEFINED
#endif
#include <windows.h>
#if defined(VARO_LEAN_AND_MEAN_DEFINED)
#undef WIN32_LEAN_AND_MEAN
#undef VARO_LEAN_AND_MEAN_DEFINED
#endif
#endif

struct ProcessInfo;

namespace varo {

#if defined(_WIN32)
using WChar = wchar_t;  ///< A UTF-16 code unit: wchar_t on Windows.
#else
/// A UTF-16 code unit: `wchar_t` on Windows, `char16_t` elsewhere (the 32-bit
/// `wchar_t` of Linux is never used). VARO_W() writes a literal of this type.
using WChar = char16_t;
#endif

/// A wide string of UTF-16 code units; its `c_str()` is the NUL-terminated
/// wide text that the operations take.
using WString = std::basic_string<WChar>;
/// A list of wide strings (names, users, MAC addresses), filled by the
/// listing operations.
using WStringArray = std::vector<WString>;
/// A list of 32-bit values (the destinations of a routed message).
using DWordArray = std::vector<uint32_t>;

/// A caller's list of process records, which CCltProtocol::SetTermProcessParam
/// sends in pages; positions are indexes from 0. The records stay the caller's.
using PtrList = std::vector<ProcessInfo*>;

#if defined(_WIN32)
using FileTime = FILETIME;  ///< The system's FILETIME.
#else
/// A time stamp as Windows keeps it: 100-nanosecond intervals since
/// 1 January 1601 UTC, as two 32-bit halves (`FILETIME` itself on Windows).
struct FileTime {
  uint32_t dwLowDateTime;   ///< The low 32 bits.
  uint32_t dwHighDateTime;  ///< The high 32 bits.
};
#endif

/// Names an element of one document (CPtcXml); 0 is the document level, or
/// none. A position stays valid across edits of other elements.
using ElementPos = int32_t;

}  // namespace varo

#if defined(_WIN32)
#define VARO_W(s) L##s
#else
/// A wide string literal of type varo::WChar: `VARO_W("text")` is `L"text"`
/// on Windows and `u"text"` elsewhere.
#define VARO_W(s) u##s
#endif

#endif  // VARO_TYPES_H
