// The conversion of long texts (which takes runs of ASCII several units at a
// time) gives exactly the concatenation of its units' conversions, and into a
// buffer of any capacity it writes all of them or nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// Every capacity from none to twice the units: the bytes are written whole
// when they fit (and not a byte past them), else nothing at all, around the
// bound of the one-pass test of the room (ASCII one byte, the rest at most
// two) and past the blocks of the vector count.
TEST(CodePageRuns, AnyCapacityTakesAllOrNothing) {
  std::mt19937 random(2);
  // ASCII and units of two bytes only (where the room's bound is exact), then
  // with units of one byte beyond ASCII, then everything.
  const std::vector<varo::WChar> pools[] = {
      {'a', 0x4E2D, 0x00D7, 'x', 0x3000},
      {'a', 0x4E2D, 0x00B2, 0x00D7},
      {'a', 0x4E2D, 0x00B2, 0x00D7, 'x', 0x3000, 0xD800, 0xFFFF, '<'}};
  for (int round = 0; round < 3000; ++round) {
    const std::vector<varo::WChar>& pool = pools[round % 3];
    varo::WString text;
    const size_t length = 1 + random() % 80;
    for (size_t i = 0; i < length; ++i)
      text.push_back(pool[random() % pool.size()]);
    const std::string whole = varo::WideToAnsi(text.data(), text.size());
    for (size_t capacity = 0; capacity <= 2 * length; ++capacity) {
      std::string buffer(capacity + 16, '\x55');
      const size_t needed =
          varo::platform::WideToAnsi(text.data(), text.size(), &buffer[0], capacity);
      ASSERT_EQ(needed, whole.size()) << round << " capacity " << capacity;
      const size_t written = needed <= capacity ? needed : 0;
      ASSERT_EQ(buffer.substr(0, written), whole.substr(0, written)) << round;
      ASSERT_EQ(buffer.substr(written), std::string(buffer.size() - written, '\x55'))
          << round << " capacity " << capacity;
    }
  }
}

}  // namespace
