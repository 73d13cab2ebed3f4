// The platform layer: what the library needs of the operating system.
//
// ANSI code page conversion, IPv4 dotted-address parsing and a mutual-exclusion
// lock. The POSIX implementation lives in posix/, the Windows one in win32/;
// nothing else in the library calls the platform directly.
#ifndef VARO_PLATFORM_PLATFORM_H
#define VARO_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "varo/types.h"

namespace varo {
namespace platform {

// ---- ANSI code page <-> UTF-16 ----
// Both directions are lenient like the Windows calls without flags: a byte
// sequence that is not valid, or a character the code page lacks, becomes "?"
// (U+003F); nothing is dropped. An invalid double-byte pair never consumes an
// ASCII byte (0x81 0x3C gives "?" and then "<"); one whose second byte is not
// ASCII gives one "?" for both, and each unit of a surrogate pair gives one
// "?", as the Windows calls do.
//
// Nothing fails but an allocation, which throws std::bad_alloc: on POSIX the
// first conversion builds the code page's tables (a later one tries again if
// it could not), and the whole-string conveniences allocate their string.
// The exported varo::AnsiToWide and varo::WideToAnsi give the empty text then.
//
// Each function converts exactly `length` input units (NULs included, as any
// other unit) and returns the number of output units the whole conversion
// produces, without a terminator. It writes into `out` only when that number
// is at most `capacity` (it then writes exactly that many units and no
// terminator); otherwise it writes nothing. `out` may be null to ask the size.
size_t AnsiToWide(const char* text, size_t length, WChar* out, size_t capacity);
size_t WideToAnsi(const WChar* text, size_t length, char* out, size_t capacity);

// Whole-string conveniences over the two functions above.
inline WString AnsiToWideString(const char* text, size_t length) {
  WString wide(length, WChar());  // never more units than bytes
  wide.resize(AnsiToWide(text, length, wide.data(), wide.size()));
  return wide;
}
inline std::string WideToAnsiString(const WChar* text, size_t length) {
  std::string ansi(WideToAnsi(text, length, nullptr, 0), '\0');
  WideToAnsi(text, length, ansi.data(), ansi.size());
  return ansi;
}

// ---- IPv4 ----
// The inet_addr contract: a dotted address in network byte order (first
// component in the lowest-addressed byte), 0xFFFFFFFF for text that is no
// address. `text` is NUL-terminated.
uint32_t InetAddr(const char* text);

// ---- Lock ----
// Mutual exclusion with enter and leave, usable from any thread.
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Enter();
  void Leave();

 private:
  void* impl_;
};

}  // namespace platform
}  // namespace varo

#endif  // VARO_PLATFORM_PLATFORM_H
