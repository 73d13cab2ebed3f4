// varo::Utf8ToWide and varo::WideToUtf8: valid text both ways, and U+FFFD
// for each byte or unit that is not part of a valid form.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "protocol/utf8.h"
#include "varo/codepage.h"

namespace {

using varo::WChar;
using varo::WString;

constexpr WChar kBad = static_cast<WChar>(0xFFFD);

// Each number becomes one unit, so a character past U+FFFF is listed as its two surrogates:
// U+1F600 is 0xD83D, 0xDE00.
WString Units(std::initializer_list<unsigned> units) {
  WString out;
  for (unsigned u : units)
    out.push_back(static_cast<WChar>(u));
  return out;
}

// The number of kBad units shows how much input one error takes. E4 B8 before x gives two: the
// lead alone, then B8 as a stray continuation. E0 80 AF has all its continuations but a forbidden
// value, so the whole form gives one.
TEST(Utf8, ToWide) {
  const struct {
    const char* name;
    // A std::string carries its own length, which the case with a NUL inside needs.
    std::string bytes;
    WString wide;
  } cases[] = {
      {"ASCII, two and three bytes", "a\xC3\xA9\xE4\xB8\xAD", Units({'a', 0xE9, 0x4E2D})},
      {"four bytes: a surrogate pair", "\xF0\x9F\x98\x80!", Units({0xD83D, 0xDE00, '!'})},
      {"the last code point", "\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},
      {"NUL inside", std::string("a\0b", 3), Units({'a', 0, 'b'})},
      {"lone continuation bytes", "\x80\xBFx", Units({kBad, kBad, 'x'})},
      {"invalid lead bytes", "\xC0\xC1\xF5\xFF", Units({kBad, kBad, kBad, kBad})},
      // A lead without its continuations: the lead alone is replaced, the
      // byte after it starts again.
      {"lead before ASCII", "\xE4\xB8x", Units({kBad, kBad, 'x'})},
      {"lead at the end", "a\xE4", Units({'a', kBad})},
      {"overlong three bytes", "\xE0\x80\xAF", Units({kBad})},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", Units({kBad})},
      {"surrogate form", "\xED\xA0\x80z", Units({kBad, 'z'})},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", Units({kBad})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(varo::Utf8ToWide(c.bytes.data(), c.bytes.size()), c.wide);
  }
  // A null pointer gives an empty result whatever the length says.
  EXPECT_EQ(varo::Utf8ToWide(nullptr, 5), WString());
}

TEST(Utf8, FromWide) {
  const struct {
    const char* name;
    WString wide;
    std::string bytes;
  } cases[] = {
      {"ASCII, two and three bytes", Units({'a', 0xE9, 0x4E2D, 0xFFFF}),
       "a\xC3\xA9\xE4\xB8\xAD\xEF\xBF\xBF"},
      {"a surrogate pair", Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {"the last pair", Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
      {"lone high surrogate", Units({'a', 0xD800, 'b'}),
       "a\xEF\xBF\xBD"
       "b"},
      {"high surrogate at the end", Units({0xDBFF}), "\xEF\xBF\xBD"},
      {"lone low surrogate", Units({0xDC00, 'c'}),
       "\xEF\xBF\xBD"
       "c"},
      {"reversed pair", Units({0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high before a pair", Units({0xD800, 0xD800, 0xDC00}), "\xEF\xBF\xBD\xF0\x90\x80\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(varo::WideToUtf8(c.wide.data(), c.wide.size()), c.bytes);
  }
  EXPECT_EQ(varo::WideToUtf8(nullptr, 5), std::string());
  // Long texts are converted a stretch at a time: a pair at every place
  // across a stretch's end is one character still.
  for (size_t before = 60; before < 70; ++before) {
    SCOPED_TRACE(before);
    WString wide(before, 'a');
    wide += Units({0xD83D, 0xDE00, 'z'});
    EXPECT_EQ(varo::WideToUtf8(wide.data(), wide.size()),
              std::string(before, 'a') + "\xF0\x9F\x98\x80z");
  }
}

// Units of ASCII are written eight at a time: at every length, start and
// place of a unit that is not ASCII (the first beyond it, one whose low byte
// looks like ASCII, a surrogate pair), the bytes are those of the text
// written a unit (a pair) at a time, which never takes that path.
TEST(Utf8, AsciiRunsAsUnitByUnit) {
  const std::initializer_list<unsigned> kOthers[] = {{0x80}, {0x141}, {0xFF41}, {0xD83D, 0xDE00}};
  WString buffer(64, 'x');
  for (size_t length = 0; length <= 40; ++length)
    for (size_t at = 0; at <= length; ++at)  // `at == length`: ASCII only
      for (const auto& other : kOthers) {
        WString text;
        for (size_t i = 0; i < length; ++i)
          text.push_back(static_cast<WChar>(i == at ? 0 : 'a' + i % 26));
        std::string expected;
        for (size_t i = 0; i < length; ++i) {
          const WString unit = i == at ? Units(other) : WString(1, text[i]);
          expected += varo::WideToUtf8(unit.data(), unit.size());
        }
        if (at < length) text.replace(at, 1, Units(other));
        EXPECT_EQ(varo::WideToUtf8(text.data(), text.size()), expected);
        for (size_t start = 0; start < 8; ++start) {
          SCOPED_TRACE(testing::Message() << "length " << length << ", other at " << at << ", unit "
                                          << *other.begin() << ", start " << start);
          buffer.replace(start, text.size(), text);
          // Nothing written around the text's bytes.
          std::string out(3 * 64 + 16, '#');
          char* end = varo::detail::WriteUtf8(buffer.data() + start, text.size(), &out[start]);
          EXPECT_EQ(std::string(&out[start], end), expected);
          EXPECT_EQ(out.find_first_not_of('#', static_cast<size_t>(end - out.data())),
                    std::string::npos);
          EXPECT_EQ(out.find_first_not_of('#'), expected.empty() ? std::string::npos : start);
        }
      }
}

}  // namespace
