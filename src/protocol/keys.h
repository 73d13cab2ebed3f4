// Names known when the library is built: their length and name hash computed
// at compile time, so that a search for them skips analysing the request.
#ifndef VARO_PROTOCOL_KEYS_H
#define VARO_PROTOCOL_KEYS_H

#include <cstddef>
#include <cstdint>

#include "xml/chars.h"
#include "xml/document.h"

namespace varo {
namespace detail {

// The hash that element records keep of a name (NameHash of xml/chars.h), and
// whether a key is a plain name (no unit after the first among " =/[]"), for
// which it is the only name a search matches.
constexpr uint32_t KeyHash(const WChar* key) {
  uint32_t h = kNameHashSeed;
  for (size_t i = 0; key[i] != 0; ++i)
    h = NameHashStep(h, key[i]);
  return NameHashFinish(h);
}
constexpr uint16_t PlainKeyLength(const WChar* key) {
  size_t n = 0;
  for (; key[n] != 0; ++n) {
    const WChar c = key[n];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '<' || c == '>' || c == '=' ||
        c == '\\' || c == '/' || c == '?' || c == '!' || c == '"' || c == '\'' || c == ';' ||
        c == '[' || c == ']')
      return 0;
  }
  return static_cast<uint16_t>(n);
}

// A plain name with its length and hash, for FindChildElementHashed.
struct PlainName {
  const WChar* name;
  uint16_t length;
  uint32_t hash;
};

constexpr PlainName Plain(const WChar* name) {
  return {name, PlainKeyLength(name), KeyHash(name)};
}

// FindChildElement of a plain name.
inline bool FindChild(XmlDocument& doc, const PlainName& n) {
  return doc.FindChildElementHashed(n.name, n.length, n.hash);
}

constexpr PlainName kDataName = Plain(VARO_W("data"));
constexpr PlainName kParamName = Plain(VARO_W("param"));
constexpr PlainName kCmdName = Plain(VARO_W("cmd"));
constexpr PlainName kResultName = Plain(VARO_W("result"));
static_assert(kDataName.length == 4 && kParamName.length == 5, "plain names");

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_KEYS_H
