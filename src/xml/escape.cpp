// Text escaping for element text and attribute values, and integer formatting.
#include <cstdio>

#include "varo/ptc_xml.h"
#include "xml/chars.h"

CPtcXml::WString CPtcXml::EscapeText(const WChar* value, uint32_t options) {
  WString out;
  if (value == nullptr) return out;
  const size_t length = varo::detail::WideLength(value);
  out.reserve(length + length / 10 + 7);
  const bool quotes = (options & ESCAPE_QUOTES) != 0;
  auto append = [&out](const char* entity) {
    while (*entity != '\0')
      out.push_back(static_cast<WChar>(*entity++));
  };
  for (size_t i = 0; i < length; ++i) {
    const WChar c = value[i];
    switch (c) {
      case '<':
        append("&lt;");
        break;
      case '&':
        append("&amp;");
        break;
      case '>':
        append("&gt;");
        break;
      case '\'':
        if (quotes)
          append("&apos;");
        else
          out.push_back(c);
        break;
      case '"':
        if (quotes)
          append("&quot;");
        else
          out.push_back(c);
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

CPtcXml::WString CPtcXml::FormatInt(int32_t value) {
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  return WString(digits, digits + (n > 0 ? n : 0));
}
