// The exported face of the platform's code-page conversion.
#include "platform/platform.h"
#include "varo/codepage.h"

namespace varo {

WString AnsiToWide(const char* bytes, size_t length) {
  if (bytes == nullptr) return WString();
  return platform::AnsiToWideString(bytes, length);
}

std::string WideToAnsi(const WChar* text, size_t length) {
  if (text == nullptr) return std::string();
  return platform::WideToAnsiString(text, length);
}

}  // namespace varo
