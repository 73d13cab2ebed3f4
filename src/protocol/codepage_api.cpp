// The exported face of the platform's code-page conversion.
#include "platform/platform.h"
#include "varo/codepage.h"

namespace varo {

// An allocation that fails gives the empty text: nothing throws out. The
// library itself converts with the platform's functions, which throw, so that
// an operation reports PTC_ERR_MEMORY instead of working on an emptied text.
WString AnsiToWide(const char* bytes, size_t length) {
  if (bytes == nullptr) return WString();
  try {
    return platform::AnsiToWideString(bytes, length);
  } catch (...) {
    return WString();
  }
}

std::string WideToAnsi(const WChar* text, size_t length) {
  if (text == nullptr) return std::string();
  try {
    return platform::WideToAnsiString(text, length);
  } catch (...) {
    return std::string();
  }
}

}  // namespace varo
