// The console's write path: the escaper's block copy against its scalar
// twin, the escaped form written in place against the appended one, the
// wipe, and the integers written in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "protocol/document.h"
#include "xml/escape_scan.h"

namespace {

using varo::WChar;
using varo::WString;
namespace scan = varo::detail::scan;
using varo::detail::ParamTree;
using varo::detail::ProtocolDocument;
using varo::detail::XmlDocument;

// The five units to escape, units that equal one of them in one byte only,
// and plain text.
const WChar kPool[] = {'<', '>', '&', '\'', '"', 'a', 0x3C00, 0x263C, 0x0026, 0x2200, 0x4E2D, '='};

WString RandomText(std::mt19937& random, size_t n) {
  WString text;
  const size_t kinds = random() % 3 == 0 ? 6 : sizeof kPool / sizeof kPool[0];
  for (size_t i = 0; i < n; ++i)
    text.push_back(kPool[random() % kinds]);
  return text;
}

// Each text sits in a heap block of exactly its size, and the output in one of
// exactly the room promised, so the sanitizer builds catch a read or a write
// past either.
TEST(WritePath, CopyUntilEscapableMatchesScalar) {
  std::mt19937 random(3);
  for (int round = 0; round < 4000; ++round) {
    const WString text = RandomText(random, random() % 48);
    std::unique_ptr<WChar[]> in(new WChar[text.size() + 1]);
    std::copy(text.begin(), text.end(), in.get());
    const WChar* end = in.get() + text.size();
    for (size_t from = 0; from <= text.size(); from += 1 + random() % 4) {
      const size_t room = text.size() - from + 8;
      std::unique_ptr<WChar[]> vector(new WChar[room]), scalar(new WChar[room]);
      WChar* v = vector.get();
      WChar* s = scalar.get();
      const WChar* stopV = scan::CopyUntilEscapable(in.get() + from, end, v);
      const WChar* stopS = scan::scalar::CopyUntilEscapable(in.get() + from, end, s);
      ASSERT_EQ(stopV, stopS) << round << " from " << from;
      ASSERT_EQ(v - vector.get(), s - scalar.get());
      ASSERT_EQ(WString(vector.get(), v), WString(scalar.get(), s));
      ASSERT_EQ(WString(static_cast<const WChar*>(in.get()) + from, stopS),
                WString(scalar.get(), s));
    }
  }
}

TEST(WritePath, EscapedInPlaceEqualsAppended) {
  std::mt19937 random(5);
  for (int round = 0; round < 4000; ++round) {
    const WString text = RandomText(random, random() % 40);
    WString appended;
    ParamTree::AppendEscapedValue(text.data(), text.size(), appended);
    const size_t room = text.size() * ParamTree::kEscapedUnitsPerUnit + 8;
    std::unique_ptr<WChar[]> out(new WChar[room]);
    WChar* end = ParamTree::WriteEscapedValue(text.data(), text.size(), out.get());
    ASSERT_EQ(WString(out.get(), end), appended) << round;
  }
}

TEST(WritePath, ZeroUnitsWipesExactlyTheUnits) {
  for (size_t n = 0; n < 40; ++n) {
    WString text(n + 2, 'x');
    scan::ZeroUnits(&text[1], n);
    EXPECT_EQ(text, WString(1, 'x') + WString(n, 0) + WString(1, 'x')) << n;
  }
}

TEST(WritePath, IntegersWrittenAsSignedDecimals) {
  for (const int32_t value : {0, 1, 9, 10, 99, 100, -1, -9, -10, 123456789, 1000000000, INT32_MAX,
                              INT32_MIN, INT32_MIN + 1}) {
    WChar out[XmlDocument::kMaxIntUnits + 1];
    WChar* end = XmlDocument::WriteInt(value, out);
    const std::string expected = std::to_string(value);
    EXPECT_EQ(WString(out, end), WString(expected.begin(), expected.end())) << value;
  }
}

}  // namespace
