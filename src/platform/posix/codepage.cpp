// ANSI code page <-> UTF-16 on systems without a system code page.
//
// The code page is the one named by VARO_ANSI_CODEPAGE_NAME (an iconv name).
// It must be a single- or double-byte code page, as every Windows ANSI code
// page is: each character is one byte, or a lead byte and a trail byte in
// 0x40-0xFE, and each maps to one UTF-16 unit. Characters that need more bytes
// or a surrogate pair are treated as absent from the code page.
//
// iconv is asked once, on first use, about every byte, every lead/trail pair
// and every BMP unit; the answers go into lookup tables that stay immutable
// afterwards, so a conversion is table lookups only and safe from any thread.
// Text that is pure ASCII is copied unit by unit without table lookups
// when the code page maps ASCII to itself.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

#ifndef VARO_ANSI_CODEPAGE_NAME
#define VARO_ANSI_CODEPAGE_NAME "CP936"
#endif

namespace varo {
namespace platform {
namespace {

constexpr WChar kReplacementUnit = u'?';
constexpr unsigned char kReplacementByte = '?';

// Trail bytes of a double-byte character.
constexpr unsigned kTrailFirst = 0x40;
constexpr unsigned kTrailLast = 0xFE;
constexpr unsigned kTrailCount = kTrailLast - kTrailFirst + 1;

// An entry of the pair table for a pair that is no character. No pair of a
// double-byte code page decodes to U+0000.
constexpr uint16_t kNoPair = 0;
// An entry of the reverse table for a unit the code page lacks. Other entries
// hold one byte (a value below 0x100) or a lead and a trail byte (lead << 8 |
// trail, lead nonzero); no code page encodes a character as FF FF.
constexpr uint16_t kUnmappable = 0xFFFF;

bool IsHighSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

template <typename Unit>
bool IsAscii(const Unit* text, size_t length) {
  // No early exit, so that the compiler can vectorise the loop.
  uint32_t bits = 0;
  for (size_t i = 0; i < length; ++i)
    bits |= static_cast<uint32_t>(text[i]);
  return bits < 0x80;
}

// One conversion descriptor of iconv, reset before each conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all `length` bytes of `in`; the number of bytes written to
  // `out`, or -1 when iconv rejects the input or the output exceeds capacity.
  int Convert(const unsigned char* in, size_t length, unsigned char* out, size_t capacity) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_pos = const_cast<char*>(reinterpret_cast<const char*>(in));
    char* out_pos = reinterpret_cast<char*>(out);
    size_t in_left = length;
    size_t out_left = capacity;
    if (iconv(cd_, &in_pos, &in_left, &out_pos, &out_left) == static_cast<size_t>(-1) ||
        in_left != 0 ||
        iconv(cd_, nullptr, nullptr, &out_pos, &out_left) == static_cast<size_t>(-1))
      return -1;
    return static_cast<int>(capacity - out_left);
  }

  // Converts bytes to exactly one UTF-16 unit; false for anything else.
  bool ToUnit(const unsigned char* in, size_t length, uint16_t& unit) {
    unsigned char out[8];
    if (Convert(in, length, out, sizeof out) != 2) return false;
    unit = static_cast<uint16_t>(out[0] | out[1] << 8);
    return !IsHighSurrogate(unit) && !IsLowSurrogate(unit);
  }

 private:
  iconv_t cd_;
};

class CodePage {
 public:
  static const CodePage& Get() {
    static const CodePage code_page(VARO_ANSI_CODEPAGE_NAME);
    return code_page;
  }

  // Whether ASCII text converts to itself in both directions, so that it can
  // skip the tables.
  bool ascii_identity() const { return ascii_identity_; }

  // Converts `length` bytes; counts only when `out` is null. Never produces
  // more units than it reads bytes.
  size_t Decode(const unsigned char* text, size_t length, WChar* out) const {
    size_t produced = 0;
    for (size_t i = 0; i < length; ++produced) {
      const ByteInfo& info = bytes_[text[i]];
      WChar unit = kReplacementUnit;
      if (info.kind == kSingle) {
        unit = info.unit;
        ++i;
      } else if (info.kind == kLead && i + 1 < length) {
        const unsigned trail = text[i + 1];
        const uint16_t pair = trail >= kTrailFirst && trail <= kTrailLast
                                  ? pairs_[info.row * kTrailCount + (trail - kTrailFirst)]
                                  : kNoPair;
        if (pair != kNoPair) {
          unit = pair;
          i += 2;
        } else {
          // An invalid pair takes its second byte along unless that byte can
          // stand on its own (ASCII) or is no trail at all (0xFF).
          i += trail >= 0x80 && trail <= kTrailLast ? 2 : 1;
        }
      } else {
        ++i;
      }
      if (out) out[produced] = unit;
    }
    return produced;
  }

  // Converts `length` units; counts only when `out` is null.
  size_t Encode(const WChar* text, size_t length, unsigned char* out) const {
    size_t produced = 0;
    for (size_t i = 0; i < length; ++i) {
      const uint32_t unit = static_cast<uint16_t>(text[i]);
      uint16_t entry = kUnmappable;
      if (IsHighSurrogate(unit)) {
        // A character outside the BMP is in no code page: one "?" for the pair.
        if (i + 1 < length && IsLowSurrogate(static_cast<uint16_t>(text[i + 1]))) ++i;
      } else {
        entry = reverse_[unit];
      }
      if (entry == kUnmappable) {
        if (out) out[produced] = kReplacementByte;
        ++produced;
      } else if (entry > 0xFF) {
        if (out) {
          out[produced] = static_cast<unsigned char>(entry >> 8);
          out[produced + 1] = static_cast<unsigned char>(entry);
        }
        produced += 2;
      } else {
        if (out) out[produced] = static_cast<unsigned char>(entry);
        ++produced;
      }
    }
    return produced;
  }

 private:
  enum Kind : uint8_t { kInvalid, kSingle, kLead };
  struct ByteInfo {
    uint16_t unit = 0;  // the character of a single byte
    Kind kind = kInvalid;
    uint8_t row = 0;  // a lead byte's row in pairs_
  };

  explicit CodePage(const char* name) : reverse_(0x10000, kUnmappable) {
    Converter decoder("UTF-16LE", name);
    Converter encoder(name, "UTF-16LE");
    if (decoder.ok() && encoder.ok()) {
      BuildDecoding(decoder);
      BuildEncoding(encoder);
    } else {
      // Without iconv support for the code page only ASCII survives.
      for (unsigned b = 0; b < 0x80; ++b) {
        bytes_[b] = ByteInfo{static_cast<uint16_t>(b), kSingle, 0};
        reverse_[b] = static_cast<uint16_t>(b);
      }
    }
    ascii_identity_ = true;
    for (unsigned b = 0; b < 0x80; ++b)
      ascii_identity_ =
          ascii_identity_ && bytes_[b].kind == kSingle && bytes_[b].unit == b && reverse_[b] == b;
  }

  void BuildDecoding(Converter& decoder) {
    uint16_t row[kTrailCount];
    uint8_t lead_rows = 0;
    for (unsigned b = 0; b < 0x100; ++b) {
      unsigned char in[2] = {static_cast<unsigned char>(b), 0};
      ByteInfo& info = bytes_[b];
      if (decoder.ToUnit(in, 1, info.unit)) {
        info.kind = kSingle;
        continue;
      }
      bool lead = false;
      for (unsigned t = kTrailFirst; t <= kTrailLast; ++t) {
        in[1] = static_cast<unsigned char>(t);
        uint16_t& unit = row[t - kTrailFirst];
        if (!decoder.ToUnit(in, 2, unit) || unit == kNoPair) unit = kNoPair;
        lead = lead || unit != kNoPair;
      }
      if (!lead) continue;
      info.kind = kLead;
      info.row = lead_rows++;
      pairs_.insert(pairs_.end(), row, row + kTrailCount);
    }
  }

  void BuildEncoding(Converter& encoder) {
    for (uint32_t unit = 0; unit < 0x10000; ++unit) {
      if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) continue;
      const unsigned char in[2] = {static_cast<unsigned char>(unit),
                                   static_cast<unsigned char>(unit >> 8)};
      unsigned char out[8];
      const int n = encoder.Convert(in, 2, out, sizeof out);
      if (n == 1)
        reverse_[unit] = out[0];
      else if (n == 2 && out[0] != 0)
        reverse_[unit] = static_cast<uint16_t>(out[0] << 8 | out[1]);
    }
  }

  ByteInfo bytes_[0x100];
  std::vector<uint16_t> pairs_;    // kTrailCount entries per lead byte
  std::vector<uint16_t> reverse_;  // one entry per BMP unit
  bool ascii_identity_ = false;
};

}  // namespace

size_t AnsiToWide(const char* text, size_t length, WChar* out, size_t capacity) {
  if (!text || length == 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const CodePage& code_page = CodePage::Get();
  if (code_page.ascii_identity() && IsAscii(bytes, length)) {
    if (out && length <= capacity) {
      for (size_t i = 0; i < length; ++i)
        out[i] = bytes[i];
    }
    return length;
  }
  // The output is never longer than the input, so with that much room a
  // single pass suffices.
  if (out && length <= capacity) return code_page.Decode(bytes, length, out);
  const size_t needed = code_page.Decode(bytes, length, nullptr);
  if (out && needed <= capacity) code_page.Decode(bytes, length, out);
  return needed;
}

size_t WideToAnsi(const WChar* text, size_t length, char* out, size_t capacity) {
  if (!text || length == 0) return 0;
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  const CodePage& code_page = CodePage::Get();
  if (code_page.ascii_identity() && IsAscii(text, length)) {
    if (bytes && length <= capacity) {
      for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(text[i]);
    }
    return length;
  }
  // At most two bytes per unit.
  if (bytes && length <= capacity / 2) return code_page.Encode(text, length, bytes);
  const size_t needed = code_page.Encode(text, length, nullptr);
  if (bytes && needed <= capacity) code_page.Encode(text, length, bytes);
  return needed;
}

}  // namespace platform
}  // namespace varo
