// The one reader of numbers in text: references (&#65; &#x41;), the
// envelope's codes, parameter values and the destination type.
//
// Every conversion is the C library's, done without it: leading white space
// skipped, an optional sign, for base 16 an optional "0x" before a digit,
// digits up to the first other character (none gives 0). What differs is
// only how the magnitude and the sign become the result: ToUnsigned32 as a
// 32-bit strtoul, ToSigned32 as a saturating 32-bit strtol.
#ifndef VARO_XML_NUMBERS_H
#define VARO_XML_NUMBERS_H

#include <cstdint>

#include "varo/types.h"

namespace varo {
namespace detail {

inline bool IsNumberSpace(WChar c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a digit in base 10 or 16, or -1.
template <int kBase>
inline int DigitValue(WChar c) {
  const uint32_t decimal = static_cast<uint32_t>(c) - '0';
  if (decimal < 10) return static_cast<int>(decimal);
  if (kBase == 16) {
    const uint32_t letter = (static_cast<uint32_t>(c) | 0x20) - 'a';  // either case
    if (letter < 6) return static_cast<int>(letter) + 10;
  }
  return -1;
}

// What a number's text holds, its magnitude held at `limit`.
struct NumberText {
  uint64_t magnitude = 0;
  bool negative = false;
  bool hasDigits = false;
  const WChar* end = nullptr;  // the first unit after the digits (or the sign)
};

// Reads the number at [p, end); without kBounded `end` is not looked at and
// the number ends at the first unit that cannot continue it, which a
// NUL-terminated text always has.
template <int kBase, bool kBounded>
inline NumberText ScanNumber(const WChar* p, const WChar* end, uint64_t limit) {
  static_assert(kBase == 10 || kBase == 16, "decimal or hexadecimal");
  auto more = [&](int n) { return !kBounded || end - p >= n; };
  NumberText number;
  while (more(1) && IsNumberSpace(*p))
    ++p;
  if (more(1) && (*p == '+' || *p == '-')) number.negative = *p++ == '-';
  if (kBase == 16 && more(3) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      DigitValue<16>(p[2]) >= 0)
    p += 2;
  const WChar* first = p;
  uint64_t value = 0;
  for (int d; more(1) && (d = DigitValue<kBase>(*p)) >= 0; ++p) {
    value = value * kBase + static_cast<uint64_t>(d);
    if (value >= limit) {  // more digits cannot bring it back: skip them
      value = limit;
      while (more(2) && DigitValue<kBase>(p[1]) >= 0)
        ++p;
    }
  }
  number.magnitude = value;
  number.hasDigits = p != first;
  number.end = p;
  return number;
}

// As a 32-bit strtoul: a magnitude above 0xFFFFFFFF gives 0xFFFFFFFF
// whatever the sign, otherwise a leading '-' negates modulo 2^32.
inline uint32_t ToUnsigned32(const NumberText& number) {
  if (number.magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  const uint32_t v = static_cast<uint32_t>(number.magnitude);
  return number.negative ? 0u - v : v;
}

// As a saturating 32-bit strtol.
inline int32_t ToSigned32(const NumberText& number) {
  if (number.negative)
    return number.magnitude >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(number.magnitude);
  return number.magnitude > 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(number.magnitude);
}

// Unsigned decimal conversion of a NUL-terminated text (null gives 0).
inline uint32_t ParseUnsigned(const WChar* text) {
  if (text == nullptr) return 0;
  return ToUnsigned32(ScanNumber<10, false>(text, nullptr, 0x100000000ull));
}

// Flag normalisation: the unsigned conversion, any nonzero value becomes 1.
inline int32_t ParseFlag(const WChar* text) {
  return ParseUnsigned(text) != 0 ? 1 : 0;
}

// Signed decimal conversion of the envelope's codes (null gives 0).
inline int32_t ParseSigned(const WChar* text) {
  if (text == nullptr) return 0;
  return ToSigned32(ScanNumber<10, false>(text, nullptr, 0x80000000ull));
}

// Unsigned hexadecimal conversion of a NUL-terminated text.
inline uint32_t ParseHex(const WChar* text) {
  return ToUnsigned32(ScanNumber<16, false>(text, nullptr, 0x100000000ull));
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_NUMBERS_H
