// Wide-text helpers for tests: UTF-8 literals in, UTF-16 out, and back.
#ifndef VARO_TESTS_SUPPORT_WIDE_H
#define VARO_TESTS_SUPPORT_WIDE_H

#include <string>

#include "varo/types.h"

namespace testwide {

// UTF-8 to UTF-16 (the test sources are UTF-8).
inline varo::WString W(const std::string& utf8) {
  varo::WString out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<varo::WChar>(0xD800 | (cp >> 10)));
      out.push_back(static_cast<varo::WChar>(0xDC00 | (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<varo::WChar>(cp));
    }
  }
  return out;
}

// UTF-16 to UTF-8, lone surrogates written as U+FFFD, for messages.
inline std::string U8(const varo::WString& wide) {
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t cp = static_cast<uint32_t>(wide[i]) & 0xFFFF;
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < wide.size() &&
        (static_cast<uint32_t>(wide[i + 1]) & 0xFC00) == 0xDC00) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + ((static_cast<uint32_t>(wide[++i]) & 0xFFFF) - 0xDC00);
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace testwide

#endif  // VARO_TESTS_SUPPORT_WIDE_H
