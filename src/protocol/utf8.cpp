// UTF-8 <-> UTF-16, for callers that keep text as UTF-8 (files, logs, JSON).
//
// Lenient like the code-page conversion: what is not valid becomes U+FFFD
// (each byte of an invalid UTF-8 sequence that cannot start a character, an
// overlong or out-of-range form, a lone surrogate), nothing is dropped and
// nothing fails but an allocation.
#include "protocol/utf8.h"

#include <cstdint>

#include "varo/codepage.h"

namespace varo {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

void AppendUnits(uint32_t cp, WString& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<WChar>(cp));
    return;
  }
  cp -= 0x10000;
  out.push_back(static_cast<WChar>(0xD800 | (cp >> 10)));
  out.push_back(static_cast<WChar>(0xDC00 | (cp & 0x3FF)));
}

void AppendBytes(uint32_t cp, std::string& out) {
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

// The character at bytes[i], which is not ASCII: its code point and the
// bytes it takes, or U+FFFD for one byte when it is not valid UTF-8.
uint32_t DecodeSequence(const unsigned char* bytes, size_t length, size_t i, size_t& taken) {
  const unsigned char lead = bytes[i];
  size_t n;
  uint32_t cp;
  uint32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    taken = 1;
    return kReplacement;
  }
  if (length - i < n) {
    taken = 1;
    return kReplacement;
  }
  for (size_t k = 1; k < n; ++k) {
    if ((bytes[i + k] & 0xC0) != 0x80) {
      taken = 1;
      return kReplacement;
    }
    cp = (cp << 6) | (bytes[i + k] & 0x3F);
  }
  taken = n;
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return kReplacement;
  return cp;
}

}  // namespace

// The exported conversions cannot throw: an allocation that fails gives the
// empty text, which no input of nonzero length gives otherwise.
WString Utf8ToWide(const char* bytes, size_t length) {
  try {
    return detail::DecodeUtf8(bytes, length);
  } catch (...) {
    return WString();
  }
}

std::string WideToUtf8(const WChar* text, size_t length) {
  try {
    return detail::EncodeUtf8(text, length);
  } catch (...) {
    return std::string();
  }
}

namespace detail {

WString DecodeUtf8(const char* bytes, size_t length) {
  WString out;
  if (bytes == nullptr) return out;
  out.reserve(length);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < length;) {
    if (p[i] < 0x80) {
      out.push_back(static_cast<WChar>(p[i++]));
      continue;
    }
    size_t taken = 1;
    AppendUnits(DecodeSequence(p, length, i, taken), out);
    i += taken;
  }
  return out;
}

std::string EncodeUtf8(const WChar* text, size_t length) {
  std::string out;
  if (text == nullptr) return out;
  out.reserve(length);
  AppendUtf8(text, length, out);
  return out;
}

void AppendUtf8(const WChar* text, size_t length, std::string& out) {
  if (text == nullptr) return;
  for (size_t i = 0; i < length; ++i) {
    uint32_t cp = static_cast<uint32_t>(text[i]) & 0xFFFF;
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < length &&
        (static_cast<uint32_t>(text[i + 1]) & 0xFC00) == 0xDC00) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + ((static_cast<uint32_t>(text[++i]) & 0x3FF));
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = kReplacement;
    }
    AppendBytes(cp, out);
  }
}

}  // namespace detail
}  // namespace varo
