// ANSI code page <-> UTF-16 through the Windows conversion calls on the
// system code page (CP_ACP), which must be a single- or double-byte one.
//
// The calls alone do not give the library's rules for invalid input: they may
// let an invalid double-byte pair swallow an ASCII byte, and their default
// character is not "?" on every code page. Input the system accepts as a whole
// goes through one call; anything else is taken character by character.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace varo {
namespace platform {
namespace {

constexpr WChar kReplacementUnit = L'?';
constexpr char kReplacementByte = '?';
// Units handed to one WideCharToMultiByte call, so that neither the input
// nor the output count overflows an int.
constexpr size_t kMaxRun = size_t{1} << 28;

bool IsSurrogate(WChar unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}
bool IsHighSurrogate(WChar unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(WChar unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Decodes one character of `length` bytes (1 or 2); false when the code page
// has no such character.
bool DecodeCharacter(const char* text, int length, WChar& unit) {
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, length, &unit, 1) == 1;
}

// Decodes input that contains an invalid sequence: a byte that is no
// character gives "?"; an invalid pair gives one "?" for both bytes unless the
// second can stand alone (ASCII) or is no trail byte (0xFF).
WString DecodeLeniently(const char* text, size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  WString wide;
  wide.reserve(length);
  for (size_t i = 0; i < length;) {
    WChar unit = kReplacementUnit;
    size_t used = 1;
    if (!IsDBCSLeadByteEx(CP_ACP, bytes[i])) {
      if (!DecodeCharacter(text + i, 1, unit)) unit = kReplacementUnit;
    } else if (i + 1 < length) {
      if (DecodeCharacter(text + i, 2, unit)) {
        used = 2;
      } else {
        unit = kReplacementUnit;
        if (bytes[i + 1] >= 0x80 && bytes[i + 1] <= 0xFE) used = 2;
      }
    }
    wide += unit;
    i += used;
  }
  return wide;
}

// Encodes `length` units into `out` (capacity bytes), or only counts when
// `out` is null. Surrogates never reach the system call: no ANSI code page
// has a character outside the BMP, so a pair gives one "?", a lone one "?".
size_t Encode(const WChar* text, size_t length, char* out, size_t capacity) {
  // The UTF-8 code page refuses a default character.
  const char* default_char = GetACP() == CP_UTF8 ? nullptr : "?";
  size_t produced = 0;
  for (size_t i = 0; i < length;) {
    if (IsSurrogate(text[i])) {
      if (IsHighSurrogate(text[i]) && i + 1 < length && IsLowSurrogate(text[i + 1])) ++i;
      ++i;
      if (out) out[produced] = kReplacementByte;
      ++produced;
      continue;
    }
    size_t run = 1;
    while (run < kMaxRun && i + run < length && !IsSurrogate(text[i + run]))
      ++run;
    const int room = out ? static_cast<int>(std::min<size_t>(capacity - produced, INT_MAX)) : 0;
    produced += static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, text + i, static_cast<int>(run),
                                                        out ? out + produced : nullptr, room,
                                                        default_char, nullptr));
    i += run;
  }
  return produced;
}

}  // namespace

size_t AnsiToWide(const char* text, size_t length, WChar* out, size_t capacity) {
  if (!text || length == 0) return 0;
  if (length <= INT_MAX) {
    const int bytes = static_cast<int>(length);
    const int needed = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, bytes, nullptr, 0);
    if (needed > 0) {
      if (out && static_cast<size_t>(needed) <= capacity)
        MultiByteToWideChar(CP_ACP, 0, text, bytes, out, needed);
      return static_cast<size_t>(needed);
    }
  }
  const WString wide = DecodeLeniently(text, length);
  if (out && wide.size() <= capacity) std::copy(wide.begin(), wide.end(), out);
  return wide.size();
}

size_t WideToAnsi(const WChar* text, size_t length, char* out, size_t capacity) {
  if (!text || length == 0) return 0;
  const size_t needed = Encode(text, length, nullptr, 0);
  if (out && needed <= capacity) Encode(text, length, out, capacity);
  return needed;
}

}  // namespace platform
}  // namespace varo
