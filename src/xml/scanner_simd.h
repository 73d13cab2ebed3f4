// The parser's vector steps: searches and compares that take eight UTF-16
// units a step with SSE2 (the x86-64 baseline; 32-bit x86 builds with SSE2
// enabled), and a scalar path that gives identical results everywhere else.
// Each function has its scalar twin in namespace `scalar`, which the vector
// path must match on every input (a test compares them on random and hostile
// texts); neither reads at or past the end it is given.
#ifndef VARO_XML_SCANNER_SIMD_H
#define VARO_XML_SCANNER_SIMD_H

#include <cstddef>
#include <cstdint>

#include "varo/types.h"
#include "xml/chars.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VARO_SCAN_SSE2 1
#else
#define VARO_SCAN_SSE2 0
#endif

namespace varo {
namespace detail {
namespace scan {

namespace scalar {

// The first unit in [p, end) that is `a` or `b`, or `end`.
inline const WChar* FindEither(const WChar* p, const WChar* end, WChar a, WChar b) {
  while (p < end && *p != a && *p != b)
    ++p;
  return p;
}

// How many of the first `n` units of `x` and `y` are equal before the first
// that differs (n when all are).
inline size_t CommonPrefix(const WChar* x, const WChar* y, size_t n) {
  size_t k = 0;
  while (k < n && x[k] == y[k])
    ++k;
  return k;
}

// The units of a NUL-terminated text before its terminator.
inline size_t TerminatedLength(const WChar* text) {
  const WChar* p = text;
  while (*p != 0)
    ++p;
  return static_cast<size_t>(p - text);
}

// The newlines of [p, end): their count, and where the last one stands
// (null when there is none).
inline uint32_t CountNewlines(const WChar* p, const WChar* end, const WChar*& last) {
  uint32_t count = 0;
  last = nullptr;
  for (; p < end; ++p)
    if (*p == '\n') {
      ++count;
      last = p;
    }
  return count;
}

}  // namespace scalar

// The index of the lowest set bit of a nonzero mask.
inline unsigned LowestBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long index;
  _BitScanForward(&index, mask);
  return static_cast<unsigned>(index);
#else
  return static_cast<unsigned>(__builtin_ctz(mask));
#endif
}

// The index of the lowest set bit of a nonzero 64-bit mask.
inline unsigned LowestBit64(uint64_t mask) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(mask));
#else
  const uint32_t low = static_cast<uint32_t>(mask);
  return low != 0 ? LowestBit(low) : 32 + LowestBit(static_cast<uint32_t>(mask >> 32));
#endif
}

// The index of the highest set bit of a nonzero mask.
inline unsigned HighestBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long index;
  _BitScanReverse(&index, mask);
  return static_cast<unsigned>(index);
#else
  return 31u - static_cast<unsigned>(__builtin_clz(mask));
#endif
}

#if VARO_SCAN_SSE2
inline __m128i Load8(const WChar* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The sum of the eight 16-bit lanes (each at most 0x7FFF).
inline uint32_t LaneSum(__m128i lanes) {
  const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1));  // four 32-bit sums
  const __m128i two = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m128i one = _mm_add_epi32(two, _mm_shuffle_epi32(two, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(one));
}
#endif

// As scalar::FindEither, eight units a step.
inline const WChar* FindEither(const WChar* p, const WChar* end, WChar a, WChar b) {
#if VARO_SCAN_SSE2
  const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
  const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
  for (; end - p >= 8; p += 8) {
    const __m128i units = Load8(p);
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB))));
    if (hits != 0) return p + LowestBit(hits) / 2;
  }
#endif
  return scalar::FindEither(p, end, a, b);
}

// As scalar::CommonPrefix, eight units a step.
inline size_t CommonPrefix(const WChar* x, const WChar* y, size_t n) {
  size_t k = 0;
#if VARO_SCAN_SSE2
  for (; n - k >= 8; k += 8) {
    const unsigned differ =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(Load8(x + k), Load8(y + k)))) ^
        0xFFFFu;
    if (differ != 0) return k + LowestBit(differ) / 2;
  }
#endif
  return k + scalar::CommonPrefix(x + k, y + k, n - k);
}

// As scalar::CountNewlines. The last newline is looked for first, backwards
// eight units a step (in a diagnostic's text it is usually a line away), then
// the newlines up to it are counted thirty-two units a step in 16-bit lanes.
inline uint32_t CountNewlines(const WChar* p, const WChar* end, const WChar*& last) {
#if VARO_SCAN_SSE2
  last = nullptr;
  const __m128i newline = _mm_set1_epi16('\n');
  const WChar* q = end;
  while (q - p >= 8 && last == nullptr) {
    q -= 8;
    const unsigned hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(Load8(q), newline)));
    if (hits != 0) last = q + HighestBit(hits) / 2;
  }
  while (q > p && last == nullptr)
    // p and end bound a text, never null (the analyzer takes a string's data
    // for a pointer that may be).
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
    if (*--q == '\n') last = q;
  if (last == nullptr) return 0;
  end = last + 1;  // no newline after it
  // Each compare gives -1 in the lane of a newline; at most four a step are
  // taken from each lane, so 8,000 steps stay below 0x7FFF.
  uint32_t count = 0;
  __m128i lanes = _mm_setzero_si128();
  for (int steps = 0; end - p >= 32; p += 32) {
    const __m128i a =
        _mm_add_epi16(_mm_cmpeq_epi16(Load8(p), newline), _mm_cmpeq_epi16(Load8(p + 8), newline));
    const __m128i b = _mm_add_epi16(_mm_cmpeq_epi16(Load8(p + 16), newline),
                                    _mm_cmpeq_epi16(Load8(p + 24), newline));
    lanes = _mm_sub_epi16(lanes, _mm_add_epi16(a, b));
    if (++steps == 8000) {
      count += LaneSum(lanes);
      lanes = _mm_setzero_si128();
      steps = 0;
    }
  }
  count += LaneSum(lanes);
  const WChar* lastInTail;  // `last` itself, when the tail holds it
  return count + scalar::CountNewlines(p, end, lastInTail);
#else
  return scalar::CountNewlines(p, end, last);
#endif
}

// The terminator of a text of unknown length. The units are read one at a
// time, each only once the one before it is known not to be NUL, sixteen a
// round: a vector read would take units past the terminator, outside the
// caller's text, which no C++ program may read.
inline size_t TerminatedLength(const WChar* text) {
  for (size_t n = 0;; n += 16) {
    const WChar* p = text + n;
#if defined(__GNUC__)
#pragma GCC unroll 16
#endif
    for (size_t k = 0; k < 16; ++k)
      if (p[k] == 0) return n + k;
  }
}

}  // namespace scan
}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_SCANNER_SIMD_H
