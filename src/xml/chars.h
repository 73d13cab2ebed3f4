// Character classes of the engine. Units of 0x80 and above are classified by
// comparison, never through a table indexed by their low byte.
#ifndef VARO_XML_CHARS_H
#define VARO_XML_CHARS_H

#include <cstddef>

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
