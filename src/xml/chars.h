// Character classes of the engine. Units of 0x80 and above are classified by
// comparison, never through a table indexed by their low byte.
#ifndef VARO_XML_CHARS_H
#define VARO_XML_CHARS_H

#include <cstddef>
#include <cstdint>

#include "varo/types.h"

// For the few steps of the parser's loop that are functions of their own for
// reading's sake, but must cost no call.
#if defined(_MSC_VER)
#define VARO_ALWAYS_INLINE __forceinline
#else
#define VARO_ALWAYS_INLINE inline __attribute__((always_inline))
#endif

namespace varo {
namespace detail {

// Space, tab, line feed, carriage return.
inline bool IsXmlSpace(WChar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Ends a name token: NUL, white space and < > = \\ / ? ! " ' ;
// (a table of the ASCII units; no unit of 0x80 or above ends one).
struct NameEndTable {
  bool ends[128];
  constexpr NameEndTable() : ends() {
    for (char c : {'\0', ' ', '\t', '\n', '\r', '<', '>', '=', '\\', '/', '?', '!', '"', '\'', ';'})
      ends[static_cast<unsigned char>(c)] = true;
  }
};
constexpr NameEndTable kNameEnd{};
inline bool EndsNameToken(WChar c) {
  return static_cast<uint32_t>(c) < 128 && kNameEnd.ends[static_cast<uint32_t>(c)];
}

// May follow a requested name that matched: NUL (end) or one of " =/[]".
inline bool EndsRequestedName(const WChar* name, size_t length, size_t at) {
  if (at >= length) return true;
  const WChar c = name[at];
  return c == 0 || c == ' ' || c == '=' || c == '/' || c == '[' || c == ']';
}

// The name token of a start tag whose '<' precedes `tag`: white space
// skipped, then the longest run of units that EndsNameToken accepts, or one
// delimiter. Returns its start; `length` receives its length.
inline const WChar* NameTokenAt(const WChar* tag, size_t& length) {
  while (IsXmlSpace(*tag))
    ++tag;
  if (EndsNameToken(*tag)) {
    length = *tag == 0 ? 0 : 1;
    return tag;
  }
  size_t n = 0;
  while (!EndsNameToken(tag[n]))
    ++n;
  length = n;
  return tag;
}

// The hash of a name token that element records keep once a lookup asked for
// it (0 until then, so it is never 0): a rotate-xor over its units and one
// multiply to spread the bits. It only tells names apart quickly; anything
// whose cost must not depend on names a peer chooses uses the keyed hash of
// name_index.h instead.
constexpr uint32_t kNameHashSeed = 0x9E3779B9u;
constexpr uint32_t NameHashStep(uint32_t h, WChar c) {
  return ((h << 5) | (h >> 27)) ^ static_cast<uint32_t>(c);
}
constexpr uint32_t NameHashFinish(uint32_t h) {
  h *= 0x85EBCA6Bu;
  h ^= h >> 15;
  return h != 0 ? h : 1;
}
constexpr uint32_t NameHash(const WChar* name, size_t length) {
  uint32_t h = kNameHashSeed;
  for (size_t i = 0; i < length; ++i)
    h = NameHashStep(h, name[i]);
  return NameHashFinish(h);
}

// Hash of the name token of a start tag whose '<' precedes `tag`.
inline uint32_t TagNameHash(const WChar* tag) {
  size_t length = 0;
  const WChar* token = NameTokenAt(tag, length);
  return NameHash(token, length);
}

// A requested name and the name tokens it matches: the request itself and
// each prefix of it that ends before one of " =/[]" (the engine's rule).
struct NameRequest {
  static constexpr int kMax = 4;
  const WChar* name;
  size_t length;
  int count = 0;          // prefixes held in hash/size
  bool overflow = false;  // more than kMax: compare the slow way
  uint32_t hash[kMax];
  uint32_t size[kMax];

  bool plain = false;  // no unit of the name ends a name token, nor is [ or ]

  // A plain name with its hash.
  NameRequest(const WChar* n, size_t l, uint32_t h) : name(n), length(l), count(1), plain(true) {
    hash[0] = h;
    size[0] = static_cast<uint32_t>(l);
  }

  NameRequest(const WChar* n, size_t l) : name(n), length(l), plain(l > 0) {
    uint32_t h = kNameHashSeed;
    for (size_t i = 0; i < l; ++i) {
      if (EndsNameToken(n[i]) || n[i] == '[' || n[i] == ']') plain = false;
      h = NameHashStep(h, n[i]);
      if (i + 1 < l && !EndsRequestedName(n, l, i + 1)) continue;
      if (count == kMax) {
        overflow = true;
        continue;
      }
      hash[count] = NameHashFinish(h);
      size[count++] = static_cast<uint32_t>(i + 1);
    }
  }
};

// Length of a NUL-terminated wide text (0 for null).
inline size_t WideLength(const WChar* text) {
  if (text == nullptr) return 0;
  // Four units a round, each read only once the one before it is not NUL.
  const WChar* p = text;
  for (;; p += 4) {
    if (p[0] == 0) return static_cast<size_t>(p - text);
    if (p[1] == 0) return static_cast<size_t>(p - text) + 1;
    if (p[2] == 0) return static_cast<size_t>(p - text) + 2;
    if (p[3] == 0) return static_cast<size_t>(p - text) + 3;
  }
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_CHARS_H
