// A value's unescaping gives what five replacement passes in their order give
// ("&lt;", "&gt;", "&amp;", "&apos;", "&quot;"), on random compositions of
// the pieces that can chain ("&amp;apos;" gives an apostrophe).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "protocol/document.h"
#include "support/wide.h"

namespace {

void ReplaceAll(varo::WString& text, const char* from, varo::WChar to) {
  const size_t n = std::strlen(from);
  size_t write = 0;
  for (size_t read = 0; read < text.size();) {
    bool hit = read + n <= text.size();
    for (size_t k = 0; hit && k < n; ++k)
      hit = text[read + k] == static_cast<varo::WChar>(from[k]);
    if (hit) {
      text[write++] = to;
      read += n;
    } else {
      text[write++] = text[read++];
    }
  }
  text.resize(write);
}

TEST(Unescape, OnePassEqualsFivePasses) {
  const char* const pieces[] = {"&", "amp;",  "lt;",  "gt;", "apos;", "quot;",
                                "a", "&amp;", "&lt;", "x",   ";"};
  std::mt19937 random(5);
  for (int round = 0; round < 50000; ++round) {
    std::string text;
    for (int k = static_cast<int>(random() % 8); k > 0; --k)
      text += pieces[random() % 11];
    varo::WString expected = testwide::W(text);
    ReplaceAll(expected, "&lt;", '<');
    ReplaceAll(expected, "&gt;", '>');
    ReplaceAll(expected, "&amp;", '&');
    ReplaceAll(expected, "&apos;", '\'');
    ReplaceAll(expected, "&quot;", '"');
    ASSERT_EQ(varo::detail::ProtocolDocument::EscapeValue(testwide::W(text).c_str(), false),
              expected)
        << text;
  }
}

}  // namespace
