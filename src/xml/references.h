// Character data with its references resolved: one pass over the text, a
// block at a time up to each '&', into any sink (a string, a buffer, the
// protocol layer's second unescaping).
//
// A reference is '&', a name of at most 9 ASCII units, ';'. A name "#n" or
// "#xh" is a character number (the C library's signed long conversion), any
// other name one of the entities of entities.h; a reference whose value is
// 0 stays as it is written. A code point above U+FFFF becomes a surrogate
// pair.
#ifndef VARO_XML_REFERENCES_H
#define VARO_XML_REFERENCES_H

#include <cstddef>
#include <cstdint>

#include "varo/types.h"
#include "xml/entities.h"
#include "xml/numbers.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {

// The C library's long conversion over [p, end), saturating like a 32-bit
// long; no digits give 0. Names are at most 9 units, so the 32-bit range is
// never left in practice.
inline int32_t ReferenceNumber(const WChar* p, const WChar* end, int base) {
  return ToSigned32(base == 16 ? ScanNumber<16, true>(p, end, 0x80000000ull)
                               : ScanNumber<10, true>(p, end, 0x80000000ull));
}

// Value of the reference whose name is [name, name + length), or 0.
inline uint32_t ReferenceValue(const WChar* name, size_t length) {
  if (length > 0 && name[0] == '#') {
    if (length > 1 && (name[1] == 'x' || name[1] == 'X'))
      return static_cast<uint32_t>(ReferenceNumber(name + 2, name + length, 16));
    return static_cast<uint32_t>(ReferenceNumber(name + 1, name + length, 10));
  }
  return LookupEntity(name, length);
}

constexpr size_t kMaxReferenceName = 9;

// Whether a unit may stand in the name of a reference as a diagnostic tells
// it ("&x;", "&#;", "&AElig;"): letters, digits and '#' of the ASCII range.
inline bool ReferenceNameUnit(WChar unit) {
  static constexpr uint64_t kLow = 0x03FF000800000000ull;   // '#', '0'-'9'
  static constexpr uint64_t kHigh = 0x07FFFFFE07FFFFFEull;  // 'A'-'Z', 'a'-'z'
  const uint32_t c = static_cast<uint32_t>(unit);
  return c < 128 && (((c < 64 ? kLow : kHigh) >> (c & 63)) & 1) != 0;
}

// Whether the n units of a name collected for a reference are of its shape.
inline bool ReferenceShaped(const WChar* name, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (!ReferenceNameUnit(name[k])) return false;
  return true;
}

// A reference of the shape of one (ReferenceShaped) whose name resolves to
// nothing ("&x;"), kept as text: told to a sink that asks (a member
// Unresolved(at)); nothing for the others.
template <typename Sink>
auto NoteUnresolved(Sink& out, const WChar* at, int) -> decltype(out.Unresolved(at), void()) {
  out.Unresolved(at);
}
template <typename Sink>
void NoteUnresolved(Sink&, const WChar*, long) {}

// Decodes the `length` units of `text` into `out`, which takes
// Reserve(units), Append(from, to) for a run of units as they stand and
// Push(unit) for one unit. With kStopAtMarkup a '<' ends the decoding at once
// and the result is false (the text is not plain character data); else
// always true.
template <bool kStopAtMarkup = false, typename Sink>
bool DecodeReferences(const WChar* text, size_t length, Sink& out) {
  out.Reserve(length);
  size_t i = 0;
  // The first unit at or after `stop` that ends a reference name (';' or a
  // unit of 0x80 or above), found once for every '&' before it, so that a run
  // of '&' costs one pass.
  size_t stop = 0;
  while (i < length) {
    const WChar* amp = scan::FindEither(text + i, text + length, '&', kStopAtMarkup ? '<' : '&');
    out.Append(text + i, amp);
    i = static_cast<size_t>(amp - text);
    if (i >= length) break;
    if (kStopAtMarkup && *amp == '<') return false;
    // The name runs up to ';': ASCII only, at most 9 units, inside the range.
    if (stop <= i) {
      stop = i + 1;
      while (stop < length && text[stop] != ';' && text[stop] < 0x80)
        ++stop;
    }
    const size_t n = stop - i - 1;
    const bool collected = stop < length && text[stop] == ';' && n <= kMaxReferenceName;
    const uint32_t value = collected ? ReferenceValue(text + i + 1, n) : 0;
    if (value == 0) {
      if (collected && ReferenceShaped(text + i + 1, n)) NoteUnresolved(out, text + i, 0);
      out.Push('&');
      ++i;
      continue;
    }
    if (value < 0x10000) {
      out.Push(static_cast<WChar>(value));
    } else {
      const uint32_t v = value - 0x10000;
      out.Push(static_cast<WChar>(0xD800 | ((v >> 10) & 0x3FF)));
      out.Push(static_cast<WChar>(0xDC00 | (value & 0x3FF)));
    }
    i += n + 2;
  }
  return true;
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_REFERENCES_H
