// Texts for the parser benchmarks, built once before any timing starts.
#ifndef VARO_BENCH_BENCH_TEXTS_H
#define VARO_BENCH_BENCH_TEXTS_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/catalogue.h"
#include "varo/types.h"

namespace varo_bench {

inline void Append(varo::WString& out, const char* ascii) {
  while (*ascii != '\0')
    out += static_cast<varo::WChar>(static_cast<unsigned char>(*ascii++));
}

inline void Append(varo::WString& out, int value) {
  Append(out, std::to_string(value).c_str());
}

// One parameter line as the protocol layer writes it: <key type="s">value</key> CR LF.
inline void AppendParam(varo::WString& out, const varo::WString& key, char type,
                        const varo::WString& value) {
  Append(out, "<");
  out += key;
  Append(out, " type=\"");
  out += static_cast<varo::WChar>(type);
  Append(out, "\">");
  out += value;
  Append(out, "</");
  out += key;
  Append(out, ">\r\n");
}

inline varo::WString Wide(const char* ascii) {
  varo::WString out;
  Append(out, ascii);
  return out;
}

// The library's browser-policy block in its catalogue: the section and the
// key table that the messages below are written from.
inline const varo::detail::Block& PolicyBlock() {
  const varo::detail::Message* policy = varo::detail::FindMessage("browser_policy");
  if (policy == nullptr || policy->blockCount != 1 || policy->blocks[0].table == nullptr) {
    std::fprintf(stderr, "no browser-policy key table in the catalogue\n");
    std::exit(2);
  }
  return policy->blocks[0];
}

// A browser-policy message of 30 items, each with every key of the library's
// table in wire order, as the console sends it: about 40,000 characters.
// Texts by key (a generic one for a text key not named here), flags 0 or 1,
// codes 0 to 3.
inline varo::WString TypicalMessage() {
  static const varo::WChar* const kUsers[] = {
      VARO_W("administrator"), VARO_W("张伟"),  VARO_W("operator01"), VARO_W("李娜"),
      VARO_W("finance-03"),    VARO_W("guest"), VARO_W("王芳"),       VARO_W("kiosk.hall2")};
  const varo::detail::Block& policy = PolicyBlock();
  const varo::WString section = policy.section;
  varo::WString text;
  Append(text,
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>7</cmd>\r\n"
         "<data>\r\n<param>\r\n<");
  text += section;
  Append(text, " type=\"r\">\r\n");
  for (int item = 1; item <= 30; ++item) {
    Append(text, "<item");
    Append(text, item);
    Append(text, " type=\"r\">\r\n");
    size_t flag = 0, code = 0;
    for (const varo::detail::Field& f : *policy.table) {
      const varo::WString key = f.key;
      varo::WString value;
      if (f.store == varo::detail::Store::Flag) {
        value = Wide((item + flag++) % 3 == 0 ? "0" : "1");
      } else if (f.store != varo::detail::Store::Text) {
        Append(value, static_cast<int>((item * 3 + code++) % 4));
      } else if (key == Wide("user")) {
        value = kUsers[item % 8];
        Append(value, item);
      } else if (key == Wide("home_page")) {
        value = Wide("http://portal.corp.example.cn/index.jsp?dept=");
        Append(value, item);
        Append(value, "&amp;lang=zh-CN&amp;view=home");
      } else if (key == Wide("trust_site")) {
        for (int site = 0; site < 4; ++site) {
          Append(value, "http://app");
          Append(value, site + item);
          Append(value, ".corp.example.cn;https://10.12.");
          Append(value, item);
          Append(value, ".");
          Append(value, site * 7 + 1);
          Append(value, "/oa/;");
        }
        Append(value, "*.gov.example.cn");
      } else if (key == Wide("proxyServer")) {
        value = Wide("proxy");
        Append(value, item % 4);
        Append(value, ".corp.example.cn:8080");
      } else {
        value = key;
        Append(value, item);
      }
      AppendParam(text, key, "rsifbo"[f.WrittenType() % 6], value);
    }
    Append(text, "</item");
    Append(text, item);
    Append(text, ">\r\n");
  }
  Append(text, "</");
  text += section;
  Append(text, ">\r\n</param>\r\n</data>\r\n</boot>\r\n");
  return text;
}

// <r><a/><a/>...</r> with `count` empty siblings.
inline varo::WString SiblingsText(size_t count) {
  varo::WString text = Wide("<r>");
  text.reserve(count * 4 + 8);
  for (size_t i = 0; i < count; ++i)
    Append(text, "<a/>");
  Append(text, "</r>");
  return text;
}

// <a><a><a>... with `count` start tags and no end tag.
inline varo::WString UnclosedText(size_t count) {
  varo::WString text;
  text.reserve(count * 3);
  for (size_t i = 0; i < count; ++i)
    Append(text, "<a>");
  return text;
}

}  // namespace varo_bench

#endif  // VARO_BENCH_BENCH_TEXTS_H
