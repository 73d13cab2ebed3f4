// Text escaping for element text and attribute values, and integer formatting.

#include "xml/chars.h"
#include "xml/document.h"

namespace varo {
namespace detail {

// A null value yields an empty string. An ampersand is escaped even where it already begins a
// reference, so text that has been escaped once must not be passed in again.
WString XmlDocument::EscapeText(const WChar* value, uint32_t options) {
  WString out;
  if (value == nullptr) return out;
  const size_t length = WideLength(value);
  // Room for about a tenth of growth: 100 units reserve 117. Text with more to escape still fits,
  // as push_back grows the string.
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

// Writes no terminator and returns the place after the last digit; `out` needs room for a sign and
// ten digits.
WChar* XmlDocument::WriteInt(int32_t value, WChar* out) {
  // The magnitude as unsigned, so that INT32_MIN needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (value < 0) *out++ = '-';
  // Digits come out lowest first, so their count fixes the end and the loop fills backwards: 120
  // counts 3 and stores 0, 2, 1. Zero counts as one digit.
  size_t digits = 1;
  for (uint32_t rest = magnitude; rest >= 10; rest /= 10)
    ++digits;
  WChar* const end = out + digits;
  for (WChar* p = end; p != out; magnitude /= 10)
    *--p = static_cast<WChar>('0' + magnitude % 10);
  return end;
}

void XmlDocument::AppendInt(int32_t value, WString& out) {
  WChar digits[kMaxIntUnits];
  out.append(digits, WriteInt(value, digits));
}

WString XmlDocument::FormatInt(int32_t value) {
  WString out;
  AppendInt(value, out);
  return out;
}

}  // namespace detail
}  // namespace varo
