// The conversion of long texts (which takes runs of ASCII several units at a
// time) gives exactly the concatenation of its units' conversions.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/platform.h"
#include "varo/codepage.h"

namespace {

TEST(CodePageRuns, WholeTextEqualsItsUnits) {
  std::mt19937 random(1);
  const varo::WChar pool[] = {'a',    '<',    0x4E2D, 0x6587, 0x00E9, 0xD800,
                              0xDC00, 0xE000, 0x00B2, '9',    0x3000, 0xFFFF};
  for (int round = 0; round < 20000; ++round) {
    varo::WString text;
    const size_t length = random() % 40;
    for (size_t i = 0; i < length; ++i)
      text.push_back(pool[random() % 12]);
    // Long ASCII runs between the others.
    if (random() % 2) text.insert(random() % (text.size() + 1), varo::WString(random() % 30, 'x'));
    std::string units;
    for (varo::WChar c : text)
      units += varo::WideToAnsi(&c, 1);
    ASSERT_EQ(varo::WideToAnsi(text.data(), text.size()), units) << round;
    // Exactly the size it reports is written, in a buffer of exactly that size.
    std::string exact(units.size(), '\0');
    ASSERT_EQ(varo::platform::WideToAnsi(text.data(), text.size(), exact.data(), exact.size()),
              units.size());
    ASSERT_EQ(exact, units);
  }
}

}  // namespace
