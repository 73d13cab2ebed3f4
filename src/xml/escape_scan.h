// The escapers' copy: the units before the first that markup must escape
// (< > & ' "), eight UTF-16 units a step with SSE2, and a scalar twin that
// gives the same answer everywhere (a test compares them at every length and
// offset).
// Neither reads at or past the end it is given.
#ifndef VARO_XML_ESCAPE_SCAN_H
#define VARO_XML_ESCAPE_SCAN_H

#include <cstddef>

#include "varo/types.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {
namespace scan {

// Whether the unit is one that an escaper may replace.
inline bool Escapable(WChar c) {
  return c <= '>' && (c == '<' || c == '>' || c == '&' || c == '\'' || c == '"');
}

#if VARO_SCAN_SSE2
// Two mask bits for each of the eight units that Escapable accepts.
inline unsigned EscapableMask(__m128i units) {
  const __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('<')),
                                _mm_cmpeq_epi16(units, _mm_set1_epi16('>'))),
                   _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('&')),
                                _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('\'')),
                                             _mm_cmpeq_epi16(units, _mm_set1_epi16('"')))));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

namespace scalar {

// Copies the units of [p, end) up to the first that Escapable accepts to
// `out`; returns that unit's place (or `end`), and advances `out` past the
// copy.
inline const WChar* CopyUntilEscapable(const WChar* p, const WChar* end, WChar*& out) {
  for (; p < end && !Escapable(*p); ++p)
    *out++ = *p;
  return p;
}

}  // namespace scalar

// As scalar::CopyUntilEscapable, eight units a step. Each block is stored
// whole, so up to eight units past the copy may be written too, to be
// overwritten by what follows: `out` needs room for eight more units than
// the copy takes.
inline const WChar* CopyUntilEscapable(const WChar* p, const WChar* end, WChar*& out) {
#if VARO_SCAN_SSE2
  for (; end - p >= 8; p += 8, out += 8) {
    const __m128i units = Load8(p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
    const unsigned mask = EscapableMask(units);
    if (mask != 0) {
      const unsigned k = LowestBit(mask) / 2;
      out += k;
      return p + k;
    }
  }
#endif
  return scalar::CopyUntilEscapable(p, end, out);
}

// Zeroes `n` units at p (a wipe of what may be a password), eight units a
// store. The empty asm statement, where the compiler has it, tells it that
// the stores are needed as they are: a wipe is neither dropped nor merged
// into a call.
inline void ZeroUnits(WChar* p, size_t n) {
#if VARO_SCAN_SSE2
  for (; n >= 8; n -= 8, p += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_setzero_si128());
#if defined(__GNUC__)
    __asm__ __volatile__("" : : "r"(p) : "memory");
#endif
  }
#endif
  for (; n > 0; --n)
    *p++ = 0;
}

}  // namespace scan
}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_ESCAPE_SCAN_H
