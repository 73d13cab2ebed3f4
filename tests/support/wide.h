// Wide-text helpers for tests: UTF-8 literals in, UTF-16 out, and back, by
// the library's own conversions (invalid input becomes U+FFFD).
#ifndef VARO_TESTS_SUPPORT_WIDE_H
#define VARO_TESTS_SUPPORT_WIDE_H

#include <string>

#include "varo/codepage.h"
#include "varo/types.h"

namespace testwide {

// UTF-8 to UTF-16 (the test sources are UTF-8).
inline varo::WString W(const std::string& utf8) {
  return varo::Utf8ToWide(utf8.data(), utf8.size());
}

// UTF-16 to UTF-8, for messages.
inline std::string U8(const varo::WString& wide) {
  return varo::WideToUtf8(wide.data(), wide.size());
}

}  // namespace testwide

#endif  // VARO_TESTS_SUPPORT_WIDE_H
