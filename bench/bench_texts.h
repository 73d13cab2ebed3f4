// Texts for the parser benchmarks, built once before any timing starts.
#ifndef VARO_BENCH_BENCH_TEXTS_H
#define VARO_BENCH_BENCH_TEXTS_H

#include <cstddef>
#include <string>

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
inline void AppendParam(varo::WString& out, const char* key, char type,
                        const varo::WString& value) {
  Append(out, "<");
  Append(out, key);
  Append(out, " type=\"");
  out += static_cast<varo::WChar>(type);
  Append(out, "\">");
  out += value;
  Append(out, "</");
  Append(out, key);
  Append(out, ">\r\n");
}

inline varo::WString Wide(const char* ascii) {
  varo::WString out;
  Append(out, ascii);
  return out;
}

// A browser-policy message of 30 items, each with its 31 keys in wire order,
// as the console sends it: about 40,000 characters.
inline varo::WString TypicalMessage() {
  static const varo::WChar* const kUsers[] = {
      VARO_W("administrator"), VARO_W("张伟"),  VARO_W("operator01"), VARO_W("李娜"),
      VARO_W("finance-03"),    VARO_W("guest"), VARO_W("王芳"),       VARO_W("kiosk.hall2")};
  static const char* const kFlags[] = {"b_addr_bar", "b_r_mouse",  "b_key",      "b_new",
                                       "b_open",     "b_frm_save", "b_saveas",   "b_source",
                                       "b_pwd_save", "b_favorite", "b_clr_tmp",  "b_opt",
                                       "b_debug",    "b_proxy",    "proxyEnable"};
  static const char* const kCodes[] = {"ActxHint",  "ActxExec", "NoActxExec", "bin_scrpt",
                                       "dnNoActx",  "dnActx",   "runActx",    "dnFile",
                                       "javaScrpt", "loadApp",  "JavaRight",  "dnHint"};
  varo::WString text;
  Append(text,
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>7</cmd>\r\n"
         "<data>\r\n<param>\r\n<prm_ie type=\"r\">\r\n");
  for (int item = 1; item <= 30; ++item) {
    Append(text, "<item");
    Append(text, item);
    Append(text, " type=\"r\">\r\n");
    varo::WString user = kUsers[item % 8];
    Append(user, item);
    AppendParam(text, "user", 's', user);
    varo::WString home = Wide("http://portal.corp.example.cn/index.jsp?dept=");
    Append(home, item);
    Append(home, "&amp;lang=zh-CN&amp;view=home");
    AppendParam(text, "home_page", 's', home);
    varo::WString trust;
    for (int site = 0; site < 4; ++site) {
      Append(trust, "http://app");
      Append(trust, site + item);
      Append(trust, ".corp.example.cn;https://10.12.");
      Append(trust, item);
      Append(trust, ".");
      Append(trust, site * 7 + 1);
      Append(trust, "/oa/;");
    }
    Append(trust, "*.gov.example.cn");
    AppendParam(text, "trust_site", 's', trust);
    for (size_t k = 0; k < sizeof kFlags / sizeof kFlags[0]; ++k)
      AppendParam(text, kFlags[k], 'i', Wide((item + k) % 3 == 0 ? "0" : "1"));
    varo::WString proxy = Wide("proxy");
    Append(proxy, item % 4);
    Append(proxy, ".corp.example.cn:8080");
    AppendParam(text, "proxyServer", 's', proxy);
    for (size_t k = 0; k < sizeof kCodes / sizeof kCodes[0]; ++k) {
      varo::WString code;
      Append(code, static_cast<int>((item * 3 + k) % 4));
      AppendParam(text, kCodes[k], 'i', code);
    }
    Append(text, "</item");
    Append(text, item);
    Append(text, ">\r\n");
  }
  Append(text, "</prm_ie>\r\n</param>\r\n</data>\r\n</boot>\r\n");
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
