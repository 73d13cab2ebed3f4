// A value's unescaping gives what five replacement passes in their order give
// ("&lt;", "&gt;", "&amp;", "&apos;", "&quot;"), on random compositions of
// the pieces that can chain ("&amp;apos;" gives an apostrophe).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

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
    ASSERT_EQ(varo::detail::ParamTree::EscapeValue(testwide::W(text).c_str(), false), expected)
        << text;
  }
}

// A value read from the text (references resolved and the wire's escapes
// undone in one pass, straight into the caller's buffer) is what the two
// passes give, the element's data and then its unescaping, at every
// capacity around its length; the buffer holds the value and its NUL and
// nothing else is written (PTC_ERR_BUFFER leaves it untouched).
TEST(Unescape, ValueReadInOnePassEqualsTheTwoPasses) {
  const char* const pieces[] = {"&amp;",
                                "&lt;",
                                "&amp;lt;",
                                "&amp;amp;apos;",
                                "&#38;",
                                "&#x26;lt;",
                                "&#60;",
                                "&#128512;",
                                "&bogus;",
                                "&",
                                ";",
                                "a",
                                "\xE4\xB8\xAD",
                                "&AMP;",
                                "&nbsp;",
                                "&amp;quot;",
                                "&#0;",
                                "amp;",
                                "&amp;&amp;",
                                " ",
                                "<!--c-->",
                                "<![CDATA[&amp;]]>"};
  constexpr size_t kPieces = sizeof pieces / sizeof pieces[0];
  std::mt19937 random(23);
  varo::detail::ProtocolDocument doc;
  constexpr varo::WChar kUntouched = 0x7E57;
  for (int round = 0; round < 20000; ++round) {
    std::string content;
    // Mostly plain character data; a comment or CDATA section now and then.
    const size_t kinds = round % 8 == 0 ? kPieces : kPieces - 2;
    for (int k = static_cast<int>(random() % 7); k > 0; --k)
      content += pieces[random() % kinds];
    ASSERT_TRUE(doc.xml.SetDocText(testwide::W("<r><v>" + content + "</v></r>").c_str()));
    const varo::WString raw = doc.xml.GetElementData(2);
    const varo::WString expected = varo::detail::ParamTree::EscapeValue(raw.c_str(), false);
    for (int capacity = static_cast<int>(expected.size()) - 1;
         capacity <= static_cast<int>(expected.size()) + 2; ++capacity) {
      if (capacity < 1) continue;
      std::vector<varo::WChar> buffer(static_cast<size_t>(capacity) + 8, kUntouched);
      const int32_t status = doc.params.ReadElementValue(2, buffer.data(), capacity);
      SCOPED_TRACE(content + " capacity " + std::to_string(capacity));
      if (expected.size() >= static_cast<size_t>(capacity)) {
        ASSERT_EQ(status, PTC_ERR_BUFFER);
        for (varo::WChar c : buffer)
          ASSERT_EQ(c, kUntouched);
        continue;
      }
      ASSERT_EQ(status, PTC_OK);
      ASSERT_EQ(varo::WString(buffer.data()), expected);
      for (size_t k = expected.size() + 1; k < buffer.size(); ++k)
        ASSERT_EQ(buffer[k], kUntouched) << "unit " << k;
    }
  }
}

}  // namespace
