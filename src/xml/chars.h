// Character classes of the engine. Units of 0x80 and above are classified by
// comparison, never through a table indexed by their low byte.
#ifndef VARO_XML_CHARS_H
#define VARO_XML_CHARS_H

#include <cstddef>
#include <cstdint>

#include "varo/types.h"

namespace varo {
namespace detail {

// Space, tab, line feed, carriage return.
inline bool IsXmlSpace(WChar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Ends a name token: NUL, white space and < > = \ / ? ! " ' ;
inline bool EndsNameToken(WChar c) {
  switch (c) {
    case 0:
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '<':
    case '>':
    case '=':
    case '\\':
    case '/':
    case '?':
    case '!':
    case '"':
    case '\'':
    case ';':
      return true;
    default:
      return false;
  }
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

// Hash of a name token, as stored in each element's record.
inline uint32_t NameHash(const WChar* name, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; ++i)
    h = (h ^ static_cast<uint32_t>(name[i])) * 16777619u;
  return h;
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
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < l; ++i) {
      if (EndsNameToken(n[i]) || n[i] == '[' || n[i] == ']') plain = false;
      h = (h ^ static_cast<uint32_t>(n[i])) * 16777619u;
      if (i + 1 < l && !EndsRequestedName(n, l, i + 1)) continue;
      if (count == kMax) {
        overflow = true;
        continue;
      }
      hash[count] = h;
      size[count++] = static_cast<uint32_t>(i + 1);
    }
  }
};

// Length of a NUL-terminated wide text (0 for null).
inline size_t WideLength(const WChar* text) {
  size_t n = 0;
  if (text != nullptr)
    while (text[n] != 0)
      ++n;
  return n;
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_CHARS_H
