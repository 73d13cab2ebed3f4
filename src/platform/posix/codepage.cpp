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
// When the code page maps ASCII to itself, runs of ASCII go sixteen units a
// step without table lookups, inside the same pass as the rest.
//
// For CP936 the tables then get what the Windows conversion calls have beyond
// glibc's table, so that both systems give the same units and bytes:
//  - the user-defined areas, which Windows maps to the Private Use Area in a
//    regular layout (AAA1-AFFE to U+E000, F8A1-FEFE to U+E234, A140-A7A0 to
//    U+E4C6), and the further codes that it maps there (0xFF to U+F8F5, the
//    empty places of the symbol rows from U+E766 on);
//  - the best-fit pairs, units that Windows writes as the bytes of a similar
//    character (U+00B2 as "2").
// The last two are data generated from the Windows calls: cp936_windows.inc.
#include <iconv.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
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

bool IsSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// What Windows' code page 936 has beyond glibc's CP936 (see the top).
struct Cp936Run {
  uint16_t code;   // a byte (below 0x100) or lead << 8 | trail
  uint16_t unit;   // the unit of `code`
  uint16_t count;  // consecutive codes to consecutive units
};
struct Cp936BestFit {
  uint16_t unit;
  uint16_t code;  // what Windows writes for it: a byte or lead << 8 | trail
};
#include "platform/posix/cp936_windows.inc"

// A user-defined area: the pairs of `lead_first`-`lead_last` with
// `trail_first`-`trail_last` but 0x7F, row by row, to units from `first_unit`.
struct UserDefinedArea {
  unsigned lead_first, lead_last, trail_first, trail_last;
  uint16_t first_unit;
};
constexpr UserDefinedArea kCp936UserDefinedAreas[] = {
    {0xAA, 0xAF, 0xA1, 0xFE, 0xE000},
    {0xF8, 0xFE, 0xA1, 0xFE, 0xE234},
    {0xA1, 0xA7, 0x40, 0xA0, 0xE4C6},
};

// Whether `name` is an iconv name of Windows' code page 936 (GBK is a name of
// the plain GBK standard and keeps glibc's table).
bool IsWindows936(const char* name) {
  for (const char* alias : {"CP936", "MS936", "WINDOWS-936"})
    if (strcasecmp(name, alias) == 0) return true;
  return false;
}

template <typename Unit>
bool IsAscii(const Unit* text, size_t length) {
  // No early exit, so that the compiler can vectorise the loop.
  uint32_t bits = 0;
  for (size_t i = 0; i < length; ++i)
    bits |= static_cast<uint32_t>(text[i]);
  return bits < 0x80;
}

namespace scalar {

// The units of [text, text + length) that are not ASCII.
inline size_t NonAsciiUnits(const WChar* text, size_t length) {
  size_t count = 0;
  for (size_t i = 0; i < length; ++i)
    count += text[i] >= 0x80 ? 1 : 0;
  return count;
}

}  // namespace scalar

#if defined(__SSE2__)
// Two mask bits for each of the eight units that is ASCII.
unsigned AsciiLanes(__m128i units) {
  const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())));
}

// The set bits of a 16-bit mask.
unsigned SetBits(unsigned m) {
  m = m - ((m >> 1) & 0x5555u);
  m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
  m = (m + (m >> 4)) & 0x0F0Fu;
  return (m + (m >> 8)) & 0x1Fu;
}
#endif

// As scalar::NonAsciiUnits, thirty-two units a step: a block of ASCII (the
// usual one) costs one test, any other is counted lane by lane.
size_t NonAsciiUnits(const WChar* text, size_t length) {
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 32 <= length; i += 32) {
    __m128i units[4];
    for (size_t k = 0; k < 4; ++k)
      units[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8 * k));
    const __m128i any =
        _mm_or_si128(_mm_or_si128(units[0], units[1]), _mm_or_si128(units[2], units[3]));
    if (AsciiLanes(any) == 0xFFFF) continue;
    unsigned ascii = 0;
    for (int k = 0; k < 4; ++k)
      ascii += SetBits(AsciiLanes(units[k]));
    count += 32 - ascii / 2;
  }
#endif
  return count + scalar::NonAsciiUnits(text + i, length - i);
}

// One conversion descriptor of iconv, reset before each conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(Open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // False when iconv does not know the code page.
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
    return !IsSurrogate(unit);
  }

 private:
  // iconv_open fails with EINVAL for a conversion it does not know; any other
  // failure is a want of memory (or of descriptors), which throws: the tables
  // are built once for the whole program and must not be built without the
  // code page for a failure of the moment. The next conversion tries again.
  static iconv_t Open(const char* to, const char* from) {
    errno = 0;
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1) && errno != EINVAL) throw std::bad_alloc();
    return cd;
  }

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
    return out != nullptr ? DecodeInto<true>(text, length, out)
                          : DecodeInto<false>(text, length, nullptr);
  }

  template <bool kWrite>
  size_t DecodeInto(const unsigned char* text, size_t length, WChar* out) const {
    size_t produced = 0;
    for (size_t i = 0; i < length; ++produced) {
#if defined(__SSE2__)
      // Runs of ASCII sixteen bytes a step, widened in two stores.
      if (ascii_identity_) {
        while (i + 16 <= length) {
          const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
          if (_mm_movemask_epi8(block) != 0) break;
          if (kWrite) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + produced),
                             _mm_unpacklo_epi8(block, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + produced + 8),
                             _mm_unpackhi_epi8(block, _mm_setzero_si128()));
          }
          i += 16;
          produced += 16;
        }
        if (i == length) break;
      }
#endif
      const unsigned byte = text[i];
      if (byte < 0x80 && ascii_identity_) {  // the common case, without the tables
        if (kWrite) out[produced] = static_cast<WChar>(byte);
        ++i;
        continue;
      }
      const ByteInfo& info = bytes_[byte];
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
          // An invalid pair takes its second byte along, as the Windows calls
          // do, unless that byte is ASCII: it may be markup.
          i += trail >= 0x80 ? 2 : 1;
        }
      } else {
        ++i;
      }
      if (kWrite) out[produced] = unit;
    }
    return produced;
  }

  // Converts `length` units; counts only when `out` is null. A surrogate is
  // in no code page: a character outside the BMP gives "??", one "?" per
  // unit, as the Windows calls give it.
  size_t Encode(const WChar* text, size_t length, unsigned char* out) const {
    return out != nullptr ? EncodeInto(text, length, out) : CountEncoded(text, length);
  }

#if defined(__SSE2__)
  // Whether the sixteen units at p are all ASCII: one test for both halves.
  static bool AsciiBlock(const WChar* p) {
    const __m128i units = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128())) ==
           0xFFFF;
  }
  // Writes the sixteen ASCII units at p as sixteen bytes.
  static void CopyAsciiBlock(const WChar* p, unsigned char* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8))));
  }
  // Writes the thirty-two units at p as thirty-two bytes when all are ASCII
  // (one test for the four blocks); false, with nothing written, otherwise.
  static bool CopyAsciiPair(const WChar* p, unsigned char* out) {
    __m128i units[4];
    for (size_t k = 0; k < 4; ++k)
      units[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * k));
    const __m128i any =
        _mm_or_si128(_mm_or_si128(units[0], units[1]), _mm_or_si128(units[2], units[3]));
    if (AsciiLanes(any) != 0xFFFF) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units[0], units[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_packus_epi16(units[2], units[3]));
    return true;
  }
#endif

  // The bytes that `length` units take; ASCII runs sixteen units at a time.
  size_t CountEncoded(const WChar* text, size_t length) const {
    const uint16_t* table = reverse_.data();  // final bytes: "?" where unmappable
    size_t produced = 0;
    size_t i = 0;
#if defined(__SSE2__)
    if (ascii_identity_) {
      for (; i + 16 <= length; i += 16) {
        if (AsciiBlock(text + i)) {
          produced += 16;
          continue;
        }
        for (size_t k = i; k < i + 16; ++k)
          produced += table[static_cast<uint16_t>(text[k])] > 0xFF ? 2 : 1;
      }
    }
#endif
    for (; i < length; ++i)
      produced += table[static_cast<uint16_t>(text[i])] > 0xFF ? 2 : 1;
    return produced;
  }

  // Writes the bytes of `length` units into `out`, which has room for them.
  size_t EncodeInto(const WChar* text, size_t length, unsigned char* out) const {
    const uint16_t* table = reverse_.data();  // final bytes: "?" where unmappable
    size_t produced = 0;
    if (length == 0) return 0;
    size_t i = 0;
    // The last unit is left to the exact code below.
    while (i + 1 < length) {
#if defined(__SSE2__)
      // Runs of ASCII go thirty-two units at a time when ASCII is its own
      // code, then sixteen.
      if (ascii_identity_) {
        while (i + 32 < length && CopyAsciiPair(text + i, out + produced)) {
          i += 32;
          produced += 32;
        }
        for (; i + 16 < length && AsciiBlock(text + i); i += 16, produced += 16)
          CopyAsciiBlock(text + i, out + produced);
      }
#endif
      // Then up to sixteen units through the table, without branches on the
      // kind of unit: every unit but the last writes two bytes and keeps one
      // or both. Its second byte always lies before the bytes of the units
      // after it, inside what the whole conversion writes.
      const size_t stop = length - 1 < i + 16 ? length - 1 : i + 16;
      for (; i < stop; ++i) {
        const uint16_t entry = table[static_cast<uint16_t>(text[i])];
        const bool pair = entry > 0xFF;
        out[produced] = static_cast<unsigned char>(pair ? entry >> 8 : entry);
        out[produced + 1] = static_cast<unsigned char>(entry);
        produced += pair ? 2 : 1;
      }
    }
    const uint16_t entry = table[static_cast<uint16_t>(text[length - 1])];
    if (entry > 0xFF) {
      out[produced] = static_cast<unsigned char>(entry >> 8);
      out[produced + 1] = static_cast<unsigned char>(entry);
      return produced + 2;
    }
    out[produced] = static_cast<unsigned char>(entry);
    return produced + 1;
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
      if (IsWindows936(name)) AddWindows936();
    } else {
      // Without iconv support for the code page only ASCII survives.
      for (unsigned b = 0; b < 0x80; ++b) {
        bytes_[b] = ByteInfo{static_cast<uint16_t>(b), kSingle, 0};
        reverse_[b] = static_cast<uint16_t>(b);
      }
    }
    for (uint16_t& entry : reverse_)  // the conversion writes "?" for these
      if (entry == kUnmappable) entry = kReplacementByte;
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
      if (IsSurrogate(unit)) continue;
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

  // Fills in what Windows' code page 936 has and glibc's lacks. Only empty
  // places are filled: where both have a code or a unit, they agree.
  void AddWindows936() {
    for (const UserDefinedArea& area : kCp936UserDefinedAreas) {
      uint16_t unit = area.first_unit;
      for (unsigned lead = area.lead_first; lead <= area.lead_last; ++lead) {
        for (unsigned trail = area.trail_first; trail <= area.trail_last; ++trail) {
          if (trail != 0x7F) AddCharacter(lead << 8 | trail, unit++);
        }
      }
    }
    for (const Cp936Run& run : kCp936PrivateUseRuns) {
      for (unsigned k = 0; k < run.count; ++k)
        AddCharacter(run.code + k, static_cast<uint16_t>(run.unit + k));
    }
    for (const Cp936BestFit& fit : kCp936BestFit) {
      if (reverse_[fit.unit] == kUnmappable) reverse_[fit.unit] = fit.code;
    }
  }

  // Adds the character `code` (a byte, or lead << 8 | trail with a trail in
  // 0x40-0xFE) for `unit`, in both directions where the place is empty.
  void AddCharacter(unsigned code, uint16_t unit) {
    if (code < 0x100) {
      ByteInfo& info = bytes_[code];
      if (info.kind == kInvalid) info = ByteInfo{unit, kSingle, 0};
    } else {
      ByteInfo& info = bytes_[code >> 8];
      if (info.kind == kInvalid && pairs_.size() / kTrailCount < 0x100) {
        info.kind = kLead;
        info.row = static_cast<uint8_t>(pairs_.size() / kTrailCount);
        pairs_.resize(pairs_.size() + kTrailCount, kNoPair);
      }
      if (info.kind != kLead) return;
      uint16_t& pair = pairs_[info.row * kTrailCount + ((code & 0xFF) - kTrailFirst)];
      if (pair == kNoPair) pair = unit;
    }
    if (reverse_[unit] == kUnmappable) reverse_[unit] = static_cast<uint16_t>(code);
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
  // The output is never longer than the input, so with that much room one
  // pass converts (ASCII runs included) and sizes as it writes.
  if (out && length <= capacity) return code_page.Decode(bytes, length, out);
  if (code_page.ascii_identity() && IsAscii(bytes, length)) return length;
  const size_t needed = code_page.Decode(bytes, length, nullptr);
  if (out && needed <= capacity) code_page.Decode(bytes, length, out);
  return needed;
}

size_t WideToAnsi(const WChar* text, size_t length, char* out, size_t capacity) {
  if (!text || length == 0) return 0;
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  const CodePage& code_page = CodePage::Get();
  // At most two bytes per unit: with that much room one pass converts (ASCII
  // runs included) and sizes as it writes.
  if (bytes && length <= capacity / 2) return code_page.Encode(text, length, bytes);
  // Where ASCII is its own code, only the other units can take two bytes: a
  // count of those (a cheap scan) tells whether the bytes surely fit, and
  // then one pass converts too.
  if (bytes && code_page.ascii_identity() && length <= capacity &&
      NonAsciiUnits(text, length) <= capacity - length)
    return code_page.Encode(text, length, bytes);
  // Otherwise the size first, so that nothing is written when it does not fit.
  const size_t needed = code_page.ascii_identity() && IsAscii(text, length)
                            ? length
                            : code_page.Encode(text, length, nullptr);
  if (bytes && needed <= capacity) code_page.Encode(text, length, bytes);
  return needed;
}

}  // namespace platform
}  // namespace varo
