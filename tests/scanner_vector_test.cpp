// The parser's vector steps give exactly what their scalar twins give, on
// random and hostile texts at every length and alignment, and read nothing
// past the end they are given (each text sits in a heap block of exactly its
// size, so the sanitizer builds catch an overread).
#include <gtest/gtest.h>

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
