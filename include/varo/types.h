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
using WChar = wchar_t;  // UTF-16 code unit
#else
using WChar = char16_t;  // UTF-16 code unit
#endif

using WString = std::basic_string<WChar>;
using WStringArray = std::vector<WString>;
using DWordArray = std::vector<uint32_t>;

// A caller's list of process records; positions are indexes from 0.
using PtrList = std::vector<ProcessInfo*>;

#if defined(_WIN32)
using FileTime = FILETIME;
#else
// 100-nanosecond intervals since 1 January 1601 UTC, as two 32-bit halves.
struct FileTime {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};
#endif

// Names an element of one document; 0 is the document level or none.
using ElementPos = int32_t;

}  // namespace varo

// Wide string literal in the platform's wide character type.
#if defined(_WIN32)
#define VARO_W(s) L##s
#else
#define VARO_W(s) u##s
#endif

#endif  // VARO_TYPES_H
