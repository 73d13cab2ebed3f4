// UTF-8 <-> UTF-16, for callers that keep text as UTF-8 (files, logs, JSON).
//
// Lenient like the code-page conversion: what is not valid becomes U+FFFD
// (each byte of an invalid UTF-8 sequence that cannot start a character, an
// overlong or out-of-range form, a lone surrogate), nothing is dropped and
// nothing fails but an allocation.
#include "protocol/utf8.h"

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// Writes the UTF-8 bytes of `cp` at `out` (at most 4); returns their count.
size_t WriteBytes(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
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

namespace {

// Writes 8 units of ASCII as their 8 bytes at `out`; false (nothing
// written) when one of them is not ASCII.
bool WriteAscii8(const WChar* text, char* out) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
  return true;
#else
  for (int k = 0; k < 8; ++k)
    if ((static_cast<uint32_t>(text[k]) & 0xFFFF) >= 0x80) return false;
  for (int k = 0; k < 8; ++k)
    out[k] = static_cast<char>(text[k]);
  return true;
#endif
}

}  // namespace

char* WriteUtf8(const WChar* text, size_t length, char* out) {
  // Text of ASCII eight units a step; the last step, when it would run past
  // the end, is the last eight units again (their bytes are the same).
  if (length >= 8) {
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
      if (!WriteAscii8(text + i, out + i)) break;
    if (i == length || (i + 8 > length && WriteAscii8(text + length - 8, out + length - 8)))
      return out + length;
    out += i;
    text += i;
    length -= i;
  }
  for (size_t i = 0; i < length; ++i) {
    uint32_t cp = static_cast<uint32_t>(text[i]) & 0xFFFF;
    if (cp < 0x80) {
      *out++ = static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < length &&
        (static_cast<uint32_t>(text[i + 1]) & 0xFC00) == 0xDC00) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + ((static_cast<uint32_t>(text[++i]) & 0x3FF));
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = kReplacement;
    }
    out += WriteBytes(cp, out);
  }
  return out;
}

void AppendUtf8(const WChar* text, size_t length, std::string& out) {
  if (text == nullptr) return;
  // Written into a block on the stack and appended a block at a time: one
  // append for most texts instead of one per byte.
  char block[3 * 64];
  while (length > 0) {
    size_t n = length < 64 ? length : 64;
    // A surrogate pair is written in one step.
    if (n < length && (static_cast<uint32_t>(text[n - 1]) & 0xFC00) == 0xD800) --n;
    out.append(block, static_cast<size_t>(WriteUtf8(text, n, block) - block));
    text += n;
    length -= n;
  }
}

}  // namespace detail
}  // namespace varo
