// Text escaping for element text and attribute values, and integer formatting.

#include "xml/chars.h"
#include "xml/document.h"

namespace varo {
namespace detail {

WString XmlDocument::EscapeText(const WChar* value, uint32_t options) {
  WString out;
  if (value == nullptr) return out;
  const size_t length = WideLength(value);
  // The spare tenth plus seven lets a few replacements fit without reallocating: 100 units reserve
  // 117, and each "&lt;" adds three. Text with more of them still works, as the string grows by
  // itself.
  out.reserve(length + length / 10 + 7);
  const bool quotes = (options & ESCAPE_QUOTES) != 0;
  auto append = [&out](const char* entity) {
    while (*entity != '\0')
      out.push_back(static_cast<WChar>(*entity++));
  };
  // One pass over the source only, so the '&' of a reference just written is not escaped again. An
  // '&' already in the value is, so "&lt;" comes out as "&amp;lt;".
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

void XmlDocument::AppendInt(int32_t value, WString& out) {
  // INT32_MIN needs 11 units, a sign and ten digits.
  WChar digits[12];
  WChar* end = digits + sizeof digits / sizeof digits[0];
  WChar* p = end;
  // The magnitude as unsigned, so that INT32_MIN needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Digits come lowest first, so the buffer fills backwards; testing last gives zero its one
  // digit.
  do {
    *--p = static_cast<WChar>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  out.append(p, end);
}

WString XmlDocument::FormatInt(int32_t value) {
  WString out;
  AppendInt(value, out);
  return out;
}

}  // namespace detail
}  // namespace varo
