// The block steps of the parser's fast path, one set per instruction set:
// masks over a block of UTF-16 units (eight with SSE2 and in the scalar
// twin, sixteen with AVX2), two bits a unit (bits 2i and 2i + 1 for unit i,
// as a byte compare gives them), so that every set answers alike and the
// first unit that matters is LowestBit(mask) / 2.
//
// A set is an object that holds its constants, so that a loop keeps them in
// registers. Each block read takes kUnits units from the pointer it is given: callers
// pass only pointers whose whole block lies inside the text. The scalar set
// is the reference that the vector sets must match on every input (a test
// compares them); the 32-bit x86 build, which has no SSE2 by default, uses
// it. AVX2 is chosen at run time where the processor and the system allow
// it (CpuHasAvx2), its code compiled for AVX2 inside VARO_AVX2_BEGIN and
// VARO_AVX2_END only.
#ifndef VARO_XML_VECTOR_OPS_H
#define VARO_XML_VECTOR_OPS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "varo/types.h"
#include "xml/scanner_simd.h"

#if VARO_SCAN_SSE2 && (defined(__x86_64__) || defined(_M_X64))
#include <immintrin.h>
#define VARO_SCAN_AVX2 1
#if defined(__clang__)
#define VARO_AVX2_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define VARO_AVX2_END _Pragma("clang attribute pop")
#elif defined(__GNUC__)
#define VARO_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define VARO_AVX2_END _Pragma("GCC pop_options")
#else  // MSVC: the intrinsics need no target of their own
#define VARO_AVX2_BEGIN
#define VARO_AVX2_END
#endif
#else
#define VARO_SCAN_AVX2 0
#endif

namespace varo {
namespace detail {
namespace vec {

// Whether the processor has AVX2 and the system saves its registers.
bool CpuHasAvx2();

// The unit that stops the name of a start tag as the fast path reads it:
// '>', '/', or any unit up to ' ' (white space, NUL, and control units that
// the general steps then take).
inline bool StopsName(WChar c) {
  return c == '>' || c == '/' || static_cast<uint32_t>(c) <= ' ';
}

struct ScalarOps {
  static constexpr int kUnits = 8;
  static constexpr uint32_t kAllUnits = 0xFFFF;  // the mask of a whole block
  static uint32_t Pair(bool hit, int i) { return hit ? 3u << (2 * i) : 0u; }
  // Units that StopsName.
  uint32_t Stops(const WChar* p) const {
    uint32_t mask = 0;
    for (int i = 0; i < kUnits; ++i)
      mask |= Pair(StopsName(p[i]), i);
    return mask;
  }
  // Units that are '<' or NUL.
  uint32_t LtOrNul(const WChar* p) const {
    uint32_t mask = 0;
    for (int i = 0; i < kUnits; ++i)
      mask |= Pair(p[i] == '<' || p[i] == 0, i);
    return mask;
  }
  // Units equal in both blocks.
  static uint32_t Equal(const WChar* a, const WChar* b) {
    uint32_t mask = 0;
    for (int i = 0; i < kUnits; ++i)
      mask |= Pair(a[i] == b[i], i);
    return mask;
  }
  // Units that are x, y or z.
  static uint32_t AnyOf(const WChar* p, WChar x, WChar y, WChar z) {
    uint32_t mask = 0;
    for (int i = 0; i < kUnits; ++i)
      mask |= Pair(p[i] == x || p[i] == y || p[i] == z, i);
    return mask;
  }
  // Copies n units (the buffers do not overlap).
  static void Copy(WChar* to, const WChar* from, size_t n) {
    if (n != 0) std::memcpy(to, from, n * sizeof(WChar));
  }
};

#if VARO_SCAN_SSE2
struct Sse2Ops {
  static constexpr int kUnits = 8;
  static constexpr uint32_t kAllUnits = 0xFFFF;
  // The constants, made once and kept in registers while a loop runs.
  const __m128i space = _mm_set1_epi16(' ');
  const __m128i gt = _mm_set1_epi16('>');
  const __m128i slash = _mm_set1_epi16('/');
  const __m128i lt = _mm_set1_epi16('<');
  const __m128i zero = _mm_setzero_si128();

  uint32_t Stops(const WChar* p) const {
    const __m128i v = scan::Load8(p);
    const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, space), zero);
    const __m128i marks = _mm_or_si128(_mm_cmpeq_epi16(v, gt), _mm_cmpeq_epi16(v, slash));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(low, marks)));
  }
  uint32_t LtOrNul(const WChar* p) const {
    const __m128i v = scan::Load8(p);
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, zero))));
  }
  static uint32_t Equal(const WChar* a, const WChar* b) {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(scan::Load8(a), scan::Load8(b))));
  }
  static uint32_t AnyOf(const WChar* p, WChar x, WChar y, WChar z) {
    const __m128i v = scan::Load8(p);
    const __m128i xy = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(x))),
                                    _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(y))));
    return static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_or_si128(xy, _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(z))))));
  }
  static void Copy(WChar* to, const WChar* from, size_t n) {
    size_t i = 0;
    for (; n - i >= 16; i += 16) {
      const __m128i a = scan::Load8(from + i), b = scan::Load8(from + i + 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), b);
    }
    ScalarOps::Copy(to + i, from + i, n - i);
  }
};
#endif

}  // namespace vec
}  // namespace detail
}  // namespace varo

#if VARO_SCAN_AVX2
VARO_AVX2_BEGIN
namespace varo {
namespace detail {
namespace vec {

struct Avx2Ops {
  static constexpr int kUnits = 16;
  static constexpr uint32_t kAllUnits = 0xFFFFFFFF;
  // Made here, for the constructor to be compiled for AVX2 too.
  Avx2Ops()
      : space(_mm256_set1_epi16(' ')),
        gt(_mm256_set1_epi16('>')),
        slash(_mm256_set1_epi16('/')),
        lt(_mm256_set1_epi16('<')),
        zero(_mm256_setzero_si256()) {}
  const __m256i space, gt, slash, lt, zero;

  static __m256i Load16(const WChar* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  uint32_t Stops(const WChar* p) const {
    const __m256i v = Load16(p);
    const __m256i low = _mm256_cmpeq_epi16(_mm256_subs_epu16(v, space), zero);
    const __m256i marks = _mm256_or_si256(_mm256_cmpeq_epi16(v, gt), _mm256_cmpeq_epi16(v, slash));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(low, marks)));
  }
  uint32_t LtOrNul(const WChar* p) const {
    const __m256i v = Load16(p);
    return static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi16(v, lt), _mm256_cmpeq_epi16(v, zero))));
  }
  static uint32_t Equal(const WChar* a, const WChar* b) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(Load16(a), Load16(b))));
  }
  static uint32_t AnyOf(const WChar* p, WChar x, WChar y, WChar z) {
    const __m256i v = Load16(p);
    const __m256i xy =
        _mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(x))),
                        _mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(y))));
    return static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(xy, _mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(z))))));
  }
  static void Copy(WChar* to, const WChar* from, size_t n) {
    size_t i = 0;
    for (; n - i >= 32; i += 32) {
      const __m256i a = Load16(from + i), b = Load16(from + i + 16);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), a);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 16), b);
    }
    ScalarOps::Copy(to + i, from + i, n - i);
  }
};

}  // namespace vec
}  // namespace detail
}  // namespace varo
VARO_AVX2_END
#endif

#endif  // VARO_XML_VECTOR_OPS_H
