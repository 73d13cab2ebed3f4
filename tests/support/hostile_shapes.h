// Texts of the hostile shapes, at any size: what a peer can send to make a
// naive parser, reader or server slow, deep or large. The suite in
// tests/hostile_shapes_test.cpp checks small instances; bench/hostile_bench.cpp
// times large ones per MB.
#ifndef VARO_TESTS_SUPPORT_HOSTILE_SHAPES_H
#define VARO_TESTS_SUPPORT_HOSTILE_SHAPES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "varo/types.h"

namespace varo_hostile {

using varo::WString;

inline void Append(WString& out, const char* ascii) {
  while (*ascii != '\0')
    out.push_back(static_cast<varo::WChar>(static_cast<unsigned char>(*ascii++)));
}

inline void Append(WString& out, const std::string& ascii) {
  Append(out, ascii.c_str());
}

inline WString Repeat(const char* piece, size_t n) {
  WString out;
  for (size_t i = 0; i < n; ++i)
    Append(out, piece);
  return out;
}

// "<a>" n times: every element left open.
inline WString UnclosedTags(size_t n) {
  return Repeat("<a>", n);
}

// n open elements, then n end tags that match none of them.
inline WString StrayEndTags(size_t n) {
  return Repeat("<a>", n) + Repeat("</b>", n);
}

// A root holding "<!--" n times, none of them terminated.
inline WString UnterminatedComments(size_t n) {
  WString out;
  Append(out, "<r>");
  return out + Repeat("<!--", n);
}

// A root with n empty children.
inline WString Siblings(size_t n) {
  WString out;
  Append(out, "<r>");
  out += Repeat("<a/>", n);
  Append(out, "</r>");
  return out;
}

// One start tag with n attributes a0="0", a1="1", ...
inline WString Attributes(size_t n) {
  WString out;
  Append(out, "<r");
  for (size_t i = 0; i < n; ++i)
    Append(out, " a" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"");
  Append(out, ">t</r>");
  return out;
}

// An element whose name has n characters.
inline WString LongName(size_t n) {
  const std::string name(n, 'n');
  WString out;
  Append(out, "<" + name + ">v</" + name + ">");
  return out;
}

// A root whose text is n '&' characters.
inline WString Ampersands(size_t n) {
  WString out;
  Append(out, "<r>");
  out += WString(n, varo::WChar('&'));
  Append(out, "</r>");
  return out;
}

// The numeric references that are out of the ordinary: to 0, to a surrogate,
// above U+10FFFF and with 30 digits, each n times in a root's text.
inline const char* OddReferences() {
  return "&#0;&#xD800;&#x110000;&#000000000000000000000000000065;";
}
inline WString NumericReferences(size_t n) {
  WString out;
  Append(out, "<r>");
  out += Repeat(OddReferences(), n);
  Append(out, "</r>");
  return out;
}

// A message of at least `units` characters: browser-policy items of the wire
// form, each with a user, a home page and a list of trusted sites.
inline WString LargeMessage(size_t units) {
  WString out;
  Append(out,
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>7</cmd>\r\n"
         "<data>\r\n<param>\r\n<prm_ie type=\"r\">\r\n");
  for (size_t item = 1; out.size() < units; ++item) {
    const std::string n = std::to_string(item);
    Append(out, "<item" + n + " type=\"r\">\r\n<user type=\"s\">operator" + n +
                    "</user>\r\n<home_page type=\"s\">http://portal.example.cn/?id=" + n +
                    "&amp;amp;lang=zh</home_page>\r\n<trust_site type=\"s\">http://a" + n +
                    ".example.cn;https://10.1." + n +
                    ".1/oa/</trust_site>\r\n<b_addr_bar "
                    "type=\"i\">1</b_addr_bar>\r\n</item" +
                    n + ">\r\n");
  }
  Append(out, "</prm_ie>\r\n</param>\r\n</data>\r\n</boot>\r\n");
  return out;
}

// A console message for the relay server with n numeric destinations.
inline WString DestinationList(size_t n) {
  WString out;
  Append(out,
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>3</cmd>\r\n"
         "<data>\r\n<param>\r\n<dbid type=\"i\">7</dbid>\r\n</param>\r\n<dest type=\"1\">\r\n");
  for (size_t i = 0; i < n; ++i)
    Append(out, "<d>" + std::to_string(1000000 + i) + "</d>\r\n");
  Append(out, "</dest>\r\n</data>\r\n</boot>\r\n");
  return out;
}

// A message whose parameter section holds n items (item1 ... itemn).
inline WString ItemList(size_t n) {
  WString out;
  Append(out,
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>7</cmd>\r\n"
         "<data>\r\n<param>\r\n<prm_emul type=\"r\">\r\n");
  for (size_t i = 1; i <= n; ++i)
    Append(out, "<item" + std::to_string(i) + " type=\"r\"><name type=\"s\">h" + std::to_string(i) +
                    "</name></item" + std::to_string(i) + ">\r\n");
  Append(out, "</prm_emul>\r\n</param>\r\n</data>\r\n</boot>\r\n");
  return out;
}

// ANSI bytes with a double-byte lead byte (0x81) before every ASCII '<' and
// as the last byte.
inline std::string LeadBytes(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    out += "\x81<";
  out += '\x81';
  return out;
}

// Names that the element records' quick name hash cannot tell apart from
// `name`: bit 0 of one letter and bit 5 of the letter after it flipped
// ("item5" and "iuEm5" share the rotate-xor). A peer can make as many as it
// likes; every one that stays a name of letters is given.
inline std::vector<std::string> QuickHashTwins(const std::string& name) {
  std::vector<std::string> twins;
  const auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    std::string twin = name;
    twin[i] = static_cast<char>(twin[i] ^ 0x01);
    twin[i + 1] = static_cast<char>(twin[i + 1] ^ 0x20);
    if (letter(name[i]) && letter(name[i + 1]) && letter(twin[i]) && letter(twin[i + 1]))
      twins.push_back(twin);
  }
  return twins;
}

}  // namespace varo_hostile

#endif  // VARO_TESTS_SUPPORT_HOSTILE_SHAPES_H
