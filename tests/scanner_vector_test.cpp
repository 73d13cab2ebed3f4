// The parser's vector steps give exactly what their scalar twins give, on
// random and hostile texts at every length and alignment, and read nothing
// past the end they are given (each text sits in a heap block of exactly its
// size, so the sanitizer builds catch an overread).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "xml/scanner_simd.h"

namespace {

using varo::WChar;
namespace scan = varo::detail::scan;

// Units that look like the targets in one byte only, the targets, NUL and
// plain text: where a byte-wise or sign-confused compare would go wrong.
const WChar kPool[] = {'<',    0,      'a',    '>',    0x3C00, 0x003D,
                       0x3C3C, 0xFF3C, 0x8000, 0xFFFF, 0x4E2D, 'x'};

std::unique_ptr<WChar[]> RandomText(std::mt19937& random, size_t n, size_t kinds) {
  std::unique_ptr<WChar[]> text(new WChar[n]);  // exactly n units
  for (size_t i = 0; i < n; ++i)
    text[i] = kPool[random() % kinds];
  return text;
}

TEST(ScannerVector, FindEitherMatchesScalar) {
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    const size_t n = random() % 48;
    // Few kinds make long runs without a hit; all kinds make hits everywhere.
    const size_t kinds = round % 3 == 0 ? 3 : sizeof kPool / sizeof kPool[0];
    auto text = RandomText(random, n, kinds);
    for (int shift = 0; shift < 3; ++shift) {
      for (size_t from = 0; from <= n; from += 1 + random() % 5) {
        const WChar a = shift == 0 ? WChar('<') : kPool[random() % 12];
        const WChar b = shift == 1 ? WChar(0) : kPool[random() % 12];
        ASSERT_EQ(scan::FindEither(text.get() + from, text.get() + n, a, b),
                  scan::scalar::FindEither(text.get() + from, text.get() + n, a, b))
            << "round " << round << " from " << from << " of " << n;
      }
    }
  }
}

TEST(ScannerVector, CommonPrefixMatchesScalar) {
  std::mt19937 random(11);
  for (int round = 0; round < 4000; ++round) {
    const size_t n = random() % 40;
    auto x = RandomText(random, n, 4);
    std::unique_ptr<WChar[]> y(new WChar[n]);
    for (size_t i = 0; i < n; ++i)
      y[i] = x[i];
    // One difference (or none) at any place, sometimes in the high byte only.
    if (n > 0 && round % 4 != 0) {
      const size_t at = random() % n;
      y[at] = static_cast<WChar>(y[at] ^ (round % 2 ? 0x0100 : 0x0001));
    }
    for (size_t take = 0; take <= n; ++take)
      ASSERT_EQ(scan::CommonPrefix(x.get(), y.get(), take),
                scan::scalar::CommonPrefix(x.get(), y.get(), take))
          << "round " << round << " take " << take << " of " << n;
  }
}

}  // namespace

// The first terminator is found at every place and every alignment of the
// text, the NUL the only unit that ends it (units with a zero byte do not);
// the text sits at the very end of its heap block, the last NUL its last unit.
TEST(ScannerVector, TerminatedLengthMatchesScalar) {
  std::mt19937 random(13);
  const WChar notEnds[] = {'a', 0x0100, 0xFF00, 0x0001, 0x8000, 0x4E2D};
  for (int round = 0; round < 3000; ++round) {
    const size_t n = random() % 70;
    for (size_t from = 0; from < 9 && from <= n; ++from) {
      std::unique_ptr<WChar[]> text(new WChar[n + 1]);
      for (size_t i = 0; i < n; ++i)
        text[i] = notEnds[random() % (sizeof notEnds / sizeof notEnds[0])];
      text[n] = 0;
      size_t end = n;  // sometimes an earlier NUL, with more text behind it
      if (round % 3 == 0) text[end = from + random() % (n - from + 1)] = 0;
      ASSERT_EQ(scan::TerminatedLength(text.get() + from), end - from)
          << "round " << round << " from " << from << " of " << n;
      ASSERT_EQ(scan::scalar::TerminatedLength(text.get() + from), end - from);
    }
  }
}

// Newlines are counted and the last one found at every length and offset,
// with units that hold a newline byte in the other half; a long text of
// nothing but newlines takes each 16-bit lane past its limit but for the
// flushes.
TEST(ScannerVector, CountNewlinesMatchesScalar) {
  std::mt19937 random(17);
  const WChar lines[] = {'\n', 'a', 0x0A00, 0x0A0A, '\r', 0x8000};
  const auto expectSame = [](const WChar* p, const WChar* end) {
    const WChar* last = p;
    const WChar* scalarLast = p;
    const uint32_t count = scan::CountNewlines(p, end, last);
    EXPECT_EQ(count, scan::scalar::CountNewlines(p, end, scalarLast));
    EXPECT_EQ(last, scalarLast);
  };
  for (int round = 0; round < 3000; ++round) {
    const size_t n = random() % 120;
    const size_t kinds = round % 4 == 0 ? 2 : sizeof lines / sizeof lines[0];
    std::unique_ptr<WChar[]> text(new WChar[n]);  // exactly n units
    for (size_t i = 0; i < n; ++i)
      text[i] = lines[random() % kinds];
    for (size_t from = 0; from <= n; from += 1 + random() % 7) {
      SCOPED_TRACE(testing::Message() << "round " << round << " from " << from << " of " << n);
      expectSame(text.get() + from, text.get() + n);
    }
  }
  const std::vector<WChar> newlines(600001, '\n');
  expectSame(newlines.data(), newlines.data() + newlines.size());
}

// ---- The block steps of the parser's fast path (xml/vector_ops.h) ----

#include "xml/vector_ops.h"

namespace {

namespace vec = varo::detail::vec;

// What one set of block steps answers on the block at p (and b for Equal).
struct BlockAnswers {
  uint32_t stops, ltOrNul, equal;
  bool operator==(const BlockAnswers& o) const {
    return stops == o.stops && ltOrNul == o.ltOrNul && equal == o.equal;
  }
};

template <class Ops>
BlockAnswers Answer(const WChar* p, const WChar* b) {
  const Ops ops;
  return {ops.Stops(p), ops.LtOrNul(p), Ops::Equal(p, b)};
}

// The scalar twin, over blocks of another width: the answers of its blocks
// side by side.
[[maybe_unused]] BlockAnswers ScalarAnswer(const WChar* p, const WChar* b, int units) {
  BlockAnswers all{0, 0, 0};
  for (int k = 0; k < units; k += vec::ScalarOps::kUnits) {
    const BlockAnswers part = Answer<vec::ScalarOps>(p + k, b + k);
    all.stops |= part.stops << (2 * k);
    all.ltOrNul |= part.ltOrNul << (2 * k);
    all.equal |= part.equal << (2 * k);
  }
  return all;
}

}  // namespace

#if VARO_SCAN_AVX2
VARO_AVX2_BEGIN
namespace {
BlockAnswers Avx2Answer(const WChar* p, const WChar* b) {
  return Answer<vec::Avx2Ops>(p, b);
}
void Avx2Copy(WChar* to, const WChar* from, size_t n) {
  vec::Avx2Ops::Copy(to, from, n);
}
}  // namespace
VARO_AVX2_END
#endif

namespace {

// Units around every one the steps look for, in one byte or the other, and
// the boundary of "up to a space".
const WChar kBlockPool[] = {'<',    '>',    '/',    ' ',    0,      0x21, 0x1F,   0x3C00,
                            0x3E00, 0x2F00, 0x2000, 0xFF3E, 0x8020, 'a',  0x4E2D, '\t'};

// Every set of block steps this build and machine have gives the scalar
// twin's answers, on blocks read exactly where they end (heap blocks of
// exactly their size), and copies alike.
TEST(ScannerVector, BlockStepsMatchScalar) {
  std::mt19937 random(19);
  const bool avx2 = vec::CpuHasAvx2();
  for (int round = 0; round < 20000; ++round) {
    std::unique_ptr<WChar[]> a(new WChar[16]), b(new WChar[16]);
    for (int i = 0; i < 16; ++i) {
      a[i] = kBlockPool[random() % (sizeof kBlockPool / sizeof kBlockPool[0])];
      b[i] = random() % 3 == 0 ? kBlockPool[random() % 16] : a[i];
    }
#if VARO_SCAN_SSE2
    ASSERT_TRUE(Answer<vec::Sse2Ops>(a.get() + 8, b.get() + 8) ==
                ScalarAnswer(a.get() + 8, b.get() + 8, 8))
        << "round " << round;
#endif
#if VARO_SCAN_AVX2
    if (avx2) {
      ASSERT_TRUE(Avx2Answer(a.get(), b.get()) == ScalarAnswer(a.get(), b.get(), 16));
    }
#endif
  }
  (void)avx2;
  for (size_t n = 0; n < 80; ++n) {
    std::unique_ptr<WChar[]> from(new WChar[n + 1]), to(new WChar[n + 1]), want(new WChar[n + 1]);
    for (size_t i = 0; i <= n; ++i)
      from[i] = static_cast<WChar>(random());
    std::fill(to.get(), to.get() + n + 1, WChar(0x5A5A));
    std::fill(want.get(), want.get() + n + 1, WChar(0x5A5A));
    vec::ScalarOps::Copy(want.get(), from.get(), n);
#if VARO_SCAN_SSE2
    vec::Sse2Ops::Copy(to.get(), from.get(), n);
    ASSERT_EQ(std::memcmp(to.get(), want.get(), (n + 1) * sizeof(WChar)), 0) << n;
#endif
#if VARO_SCAN_AVX2
    if (avx2) {
      std::fill(to.get(), to.get() + n + 1, WChar(0x5A5A));
      Avx2Copy(to.get(), from.get(), n);
      ASSERT_EQ(std::memcmp(to.get(), want.get(), (n + 1) * sizeof(WChar)), 0) << n;
    }
#endif
  }
}

}  // namespace
