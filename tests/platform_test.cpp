// The platform layer: code-page conversion, IPv4 parsing and the lock.
//
// The conversion cases are written for the ANSI code page CP936 (the default
// of the build); on Windows they run only where that is the system code page.
#include "platform/platform.h"
#include "varo/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <thread>
#endif

namespace varo {
namespace platform {
namespace {

using Bytes = std::string;

bool AnsiCodePageIs936() {
#if defined(_WIN32)
  return GetACP() == 936;
#else
  return true;
#endif
}

// Skips where the system's code page is another; VARO_EXPECT_ACP=936 (set by
// the scripts that run the Windows build under Wine) makes that a failure.
class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AnsiCodePageIs936()) return;
    const char* expected = std::getenv("VARO_EXPECT_ACP");
    if (expected && std::string(expected) == "936") FAIL() << "the ANSI code page is not 936";
    GTEST_SKIP() << "the ANSI code page is not 936";
  }
};

// Checks one conversion against its expected output and the size contract:
// the size alone with a null buffer; an exact fit and a roomy buffer, written
// up to the size only; a buffer one unit too small, which must stay untouched.
// The input sits in a buffer of its exact size, so that the address sanitizer
// catches a read beyond its end.
template <typename In, typename Out, typename Convert>
void ExpectConversion(Convert convert, const In& text, const Out& expected) {
  using Unit = typename Out::value_type;
  const std::vector<typename In::value_type> input(text.begin(), text.end());
  const Unit sentinel = static_cast<Unit>(0x5A);
  EXPECT_EQ(convert(input.data(), input.size(), nullptr, 0), expected.size());

  for (size_t capacity : {expected.size(), 2 * input.size() + 1}) {
    SCOPED_TRACE(capacity);
    std::vector<Unit> buffer(capacity + 1, sentinel);
    ASSERT_EQ(convert(input.data(), input.size(), buffer.data(), capacity), expected.size());
    EXPECT_EQ(Out(buffer.data(), expected.size()), expected);
    EXPECT_EQ(std::count(buffer.begin() + expected.size(), buffer.end(), sentinel),
              static_cast<std::ptrdiff_t>(buffer.size() - expected.size()))
        << "wrote past the converted units";
  }

  if (expected.empty()) return;
  std::vector<Unit> small(expected.size(), sentinel);
  EXPECT_EQ(convert(input.data(), input.size(), small.data(), expected.size() - 1),
            expected.size());
  EXPECT_EQ(std::count(small.begin(), small.end(), sentinel),
            static_cast<std::ptrdiff_t>(small.size()))
      << "wrote into a buffer that was too small";
}

struct AnsiCase {
  const char* name;
  Bytes ansi;
  WString wide;
};

void ExpectAnsiToWide(const AnsiCase& c) {
  ExpectConversion(AnsiToWide, c.ansi, c.wide);
  EXPECT_EQ(AnsiToWideString(c.ansi.data(), c.ansi.size()), c.wide);
}

void ExpectWideToAnsi(const AnsiCase& c) {
  ExpectConversion(WideToAnsi, c.wide, c.ansi);
  EXPECT_EQ(WideToAnsiString(c.wide.data(), c.wide.size()), c.ansi);
}

TEST_F(CodePageTest, ConvertsBothWays) {
  const AnsiCase cases[] = {
      {"empty", "", VARO_W("")},
      {"ascii", "<cmd>9</cmd>", VARO_W("<cmd>9</cmd>")},
      {"nul is a character", Bytes("a\0b", 3), WString(VARO_W("a\0b"), 3)},
      {"nul among chinese", Bytes("\xD6\xD0\0a", 4), WString(VARO_W("中\0a"), 3)},
      {"chinese", "\xD6\xD0\xCE\xC4", VARO_W("中文")},
      {"chinese 2", "\xB7\xC7\xB9\xDC\xC0\xED\xD4\xB1", VARO_W("非管理员")},
      {"mixed", Bytes("abc\xD6\xD0") + "def", VARO_W("abc中def")},
      {"trail byte in the ascii range", "\x81\x40", VARO_W("丂")},
      {"latin letter of the code page", "\xA8\xA6", VARO_W("é")},
      {"single byte 0x80 is the euro sign", "\x80", VARO_W("€")},
      // What Windows maps into the Private Use Area: the user-defined areas
      // in their regular layout, 0xFF, and the empty places of symbol rows.
      {"first user-defined code", "\xAA\xA1", WString(1, WChar(0xE000))},
      {"last code of the second area", "\xFE\xFE", WString(1, WChar(0xE4C5))},
      {"third area, trail byte after 0x7F", "\xA1\x80", WString(1, WChar(0xE505))},
      {"third area, ascii trail byte", Bytes("\xA7\x40") + "<", WString{WChar(0xE706), '<'}},
      {"single byte 0xFF", "\xFF", WString(1, WChar(0xF8F5))},
      {"empty place of a symbol row", "\xA2\xAB", WString(1, WChar(0xE766))},
      {"last private use code", "\xFE\xA0", WString(1, WChar(0xE864))},
  };
  for (const AnsiCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAnsiToWide(c);
    ExpectWideToAnsi(c);
  }
}

TEST_F(CodePageTest, AnsiToWideReplacesInvalidBytes) {
  const AnsiCase cases[] = {
      {"lead byte last", "a\xD6", VARO_W("a?")},
      {"lead byte alone", "\xD6", VARO_W("?")},
      // The Windows calls let these pairs swallow the ASCII byte; the library
      // keeps it on both systems.
      {"lead before ascii", "\x81\x3C", VARO_W("?<")},
      {"lead before a quote", Bytes("\xFE\x22") + "a", VARO_W("?\"a")},
      {"lead before DEL", "\x81\x7F", VARO_W("?\x7F")},
      {"lead before NUL", Bytes("\x81\0", 2), WString(VARO_W("?\0"), 2)},
      {"two invalid pairs", "\x81\xFF\x81\x3C", VARO_W("?\?<")},
      // An invalid pair with a second byte above ASCII is one "?", as on Windows.
      {"lead before 0xFF", Bytes("\x81\xFF") + "a", VARO_W("?a")},
  };
  for (const AnsiCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAnsiToWide(c);
  }
}

TEST_F(CodePageTest, WideToAnsiReplacesWhatTheCodePageLacks) {
  const WString a = VARO_W("a");
  const AnsiCase cases[] = {
      {"hangul", "a?b", VARO_W("a가b")},
      // One "?" for each unit of a surrogate pair, as the Windows calls give.
      {"pair outside the BMP", "a??b", VARO_W("a\U0001F600b")},
      {"lone high surrogate", "a?b", a + WChar(0xD800) + VARO_W("b")},
      {"lone high surrogate last", "a?", a + WChar(0xDBFF)},
      {"lone low surrogate", "?", WString(1, WChar(0xDC00))},
      {"reversed pair", "??", WString{WChar(0xDC00), WChar(0xD800)}},
      {"high before a pair", "???", WString{WChar(0xD800), WChar(0xD800), WChar(0xDC00)}},
      {"unit beyond the Private Use Area of the code page", "?", WString(1, WChar(0xE865))},
      // Best fit: a similar character of the code page.
      {"superscript two", "2", WString(1, WChar(0x00B2))},
      {"cent sign", "\xA1\xE9", WString(1, WChar(0x00A2))},
      {"broken bar", "|", WString(1, WChar(0x00A6))},
  };
  for (const AnsiCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectWideToAnsi(c);
  }
}

// Every double-byte sequence decodes to one unit; every one that is a
// character encodes back to the same two bytes.
TEST_F(CodePageTest, EveryPairRoundTrips) {
  int characters = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      WChar unit = 0;
      if (trail < 0x80) {
        // An invalid pair leaves the ASCII byte to itself.
        WChar units[2];
        const size_t n = AnsiToWide(pair, 2, units, 2);
        if (n == 2) {
          EXPECT_EQ(units[0], WChar('?'));
          EXPECT_EQ(units[1], static_cast<WChar>(trail));
          continue;
        }
        ASSERT_EQ(n, 1u) << std::hex << lead << ' ' << trail;
        unit = units[0];
      } else {
        ASSERT_EQ(AnsiToWide(pair, 2, &unit, 1), 1u) << std::hex << lead << ' ' << trail;
      }
      if (unit == WChar('?')) continue;
      ++characters;
      char back[2] = {};
      ASSERT_EQ(WideToAnsi(&unit, 1, back, 2), 2u) << std::hex << lead << ' ' << trail;
      EXPECT_EQ(std::memcmp(back, pair, 2), 0) << std::hex << lead << ' ' << trail;
    }
  }
  EXPECT_GT(characters, 20000);  // GBK has some 21,000 double-byte characters
}

// Every BMP unit the code page has decodes back to itself, but for the
// units that Windows writes as a similar character (its best fit), which
// must decode to another unit. Their number is a fact of Windows' code page
// 936, which the Linux build takes from a table.
TEST_F(CodePageTest, EveryMappedUnitRoundTripsButTheBestFits) {
  int best_fits = 0;
  for (uint32_t u = 0; u < 0x10000; ++u) {
    if (u == WChar('?') || (u >= 0xD800 && u <= 0xDFFF)) continue;
    const WChar unit = static_cast<WChar>(u);
    char bytes[2];
    const size_t n = WideToAnsi(&unit, 1, bytes, 2);
    ASSERT_TRUE(n == 1 || n == 2) << std::hex << u;
    if (n == 1 && bytes[0] == '?') continue;
    WChar back = 0;
    ASSERT_EQ(AnsiToWide(bytes, n, &back, 1), 1u) << std::hex << u;
    if (back != unit) ++best_fits;
  }
  EXPECT_EQ(best_fits, 412);
}

// ASCII runs of every length around the conversions' vector steps (8 and
// 16 units), alone and after a double-byte character: the public calls'
// result has exactly the text's length, the same units and its terminator;
// the platform's writes exactly that many and nothing past them.
TEST(CodePage, AsciiRunsOfEveryLengthAroundTheVectorSteps) {
  for (size_t n = 0; n <= 40; ++n) {
    SCOPED_TRACE(n);
    std::string ascii;
    for (size_t i = 0; i < n; ++i)
      ascii.push_back(static_cast<char>('!' + (i * 7) % 90));
    const WString wide(ascii.begin(), ascii.end());
    const std::string bytes = varo::WideToAnsi(wide.data(), wide.size());
    ASSERT_EQ(bytes.size(), n);
    EXPECT_EQ(bytes, ascii);
    EXPECT_EQ(bytes.c_str()[n], '\0');
    const WString back = varo::AnsiToWide(ascii.data(), ascii.size());
    ASSERT_EQ(back.size(), n);
    EXPECT_EQ(back, wide);
    EXPECT_EQ(back.c_str()[n], WChar{0});
    ExpectConversion(WideToAnsi, wide, Bytes(ascii));
    ExpectConversion(AnsiToWide, Bytes(ascii), wide);
  }
}

TEST(InetAddrTest, ParsesLikeTheCLibrary) {
  struct Case {
    const char* text;
    uint8_t bytes[4];  // in memory order
  };
  const Case cases[] = {
      {"192.168.1.10", {0xC0, 0xA8, 0x01, 0x0A}},
      {"1.2.3", {1, 2, 0, 3}},          // the last part fills 16 bits
      {"1.2", {1, 0, 0, 2}},            // and 24 bits
      {"0x7f.1", {0x7F, 0, 0, 1}},      // hexadecimal
      {"010.0.0.1", {8, 0, 0, 1}},      // octal
      {"0x7f000001", {0x7F, 0, 0, 1}},  // one 32-bit number
      {"", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"abc", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"1.2.3.4.5", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"256.1.1.1", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"1.2.3.4x", {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    const uint32_t address = InetAddr(c.text);
    EXPECT_EQ(std::memcmp(&address, c.bytes, 4), 0)
        << '"' << c.text << '"' << std::hex << " gave " << address;
  }
}

#if defined(_WIN32)
template <typename Work>
DWORD WINAPI RunWork(LPVOID work) {
  (*static_cast<Work*>(work))();
  return 0;
}
#endif

// Runs `work` on two threads at once. Windows threads are used there, since
// MinGW's win32 thread model has no std::thread.
template <typename Work>
void RunOnTwoThreads(Work& work) {
#if defined(_WIN32)
  HANDLE threads[2];
  for (HANDLE& thread : threads)
    thread = CreateThread(nullptr, 0, RunWork<Work>, &work, 0, nullptr);
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (HANDLE thread : threads)
    CloseHandle(thread);
#else
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
#endif
}

TEST(CriticalSectionTest, SerialisesTwoThreads) {
  CriticalSection section;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 100000; ++i) {
      section.Enter();
      ++counter;
      section.Leave();
    }
  };
  RunOnTwoThreads(work);
  EXPECT_EQ(counter, 200000);
}

}  // namespace
}  // namespace platform
}  // namespace varo
