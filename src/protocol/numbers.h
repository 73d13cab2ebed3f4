// Number conversions of received values.
#ifndef VARO_PROTOCOL_NUMBERS_H
#define VARO_PROTOCOL_NUMBERS_H

#include <cstdint>

#include "varo/types.h"

namespace varo {
namespace detail {

inline bool IsNumberSpace(WChar c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The common front of both conversions: leading white space skipped, an
// optional sign, digits up to the first other character (none gives 0); the
// magnitude stops growing at `limit`.
inline uint64_t ReadDecimal(const WChar* text, uint64_t limit, bool& negative) {
  while (IsNumberSpace(*text))
    ++text;
  negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    if (value >= limit) return limit;  // further digits cannot bring it back
  }
  return value;
}

// Unsigned decimal conversion: a leading '-' negates modulo 2^32; a magnitude
// above 0xFFFFFFFF gives 0xFFFFFFFF, whatever the sign.
inline uint32_t ParseUnsigned(const WChar* text) {
  if (text == nullptr) return 0;
  bool negative;
  const uint64_t value = ReadDecimal(text, 0x100000000ull, negative);
  if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  const uint32_t v = static_cast<uint32_t>(value);
  return negative ? 0u - v : v;
}

// Flag normalisation: the unsigned conversion, any nonzero value becomes 1.
inline int32_t ParseFlag(const WChar* text) {
  return ParseUnsigned(text) != 0 ? 1 : 0;
}

// Signed decimal conversion of the envelope's codes: the value saturates at
// the 32-bit range.
inline int32_t ParseSigned(const WChar* text) {
  if (text == nullptr) return 0;
  bool negative;
  const int64_t value = static_cast<int64_t>(ReadDecimal(text, 0x80000000ull, negative));
  if (negative) return static_cast<int32_t>(-value);
  return value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(value);
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_NUMBERS_H
