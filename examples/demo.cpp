// varo_demo: a tour of one exchange between console, relay server and terminal.
#include "demo.h"

#include <cstdint>

namespace demo {

// Takes one code point per turn, from one UTF-16 unit or a surrogate pair, and picks the byte
// count by its size. A high surrogate that is the last unit has no partner and goes through the
// three-byte branch.
std::string Utf8(const varo::WString& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The mask keeps exactly 16 bits, so a signed unit type cannot bring sign-extended bits into
    // the range tests below.
    uint32_t cp = static_cast<uint32_t>(text[i]) & 0xFFFF;
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) {
      // The ++i consumes the low half, so the loop does not visit it again. D83D DE00 gives
      // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + ((static_cast<uint32_t>(text[++i]) & 0x3FF));
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // U+5F20 becomes E5 BC A0: the top 4 bits, then two groups of 6.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Decodes up to the NUL. The bytes are read as unsigned, because the comparisons with 0xC0 and
// above would fail for a signed char.
varo::WString Wide(const char* utf8) {
  varo::WString out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    uint32_t cp = *p;
    // The lead byte tells how many continuation bytes follow, and the next line strips its length
    // bits: 0xE5 announces two and leaves 5.
    int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    cp &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
    ++p;
    // A sequence cut short ends at the first byte that is not a continuation. The NUL is such a
    // byte, so the loop cannot run past the end of the text.
    for (; more > 0 && (*p & 0xC0) == 0x80; --more)
      cp = (cp << 6) | (*p++ & 0x3F);
    if (cp >= 0x10000) {
      // What remains fits in 20 bits, ten for each surrogate: 0x1F600 leaves 0xF600, which gives
      // D83D and DE00.
      cp -= 0x10000;
      out += static_cast<varo::WChar>(0xD800 | (cp >> 10));
      out += static_cast<varo::WChar>(0xDC00 | (cp & 0x3FF));
    } else {
      out += static_cast<varo::WChar>(cp);
    }
  }
  return out;
}

// Callers add !Check(...) to their count, so a mismatch adds 1 and an expected error status adds
// nothing.
bool Check(const char* step, int32_t status, int32_t expected) {
  std::printf("  %-58s %s\n", step, varo::DescribeStatus(status));
  if (status != expected) std::printf("  !! expected: %s\n", varo::DescribeStatus(expected));
  return status == expected;
}

int ReadAndBuild() {
  std::printf("== Reading a message\n");
  const varo::WString received = Wide(
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>16</cmd>\r\n"
      "<result>0</result>\r\n<data>\r\n<param>\r\n<prm_base type=\"r\"></prm_base>\r\n"
      "</param>\r\n</data>\r\n</boot>\r\n");
  CCltProtocol terminal;
  int failures = 0;
  failures += !Check("ParseInit of the received text", terminal.ParseInit(received.c_str(), 1));
  // The cursor goes back to the start first, so that FindElement lands on the root element.
  terminal.ResetPos();
  terminal.FindElement();
  std::printf("  root element: <%s>\n", Utf8(terminal.GetNodeName()).c_str());
  int32_t cmd = 0;
  failures += !Check("GetCmd", terminal.GetCmd(cmd));
  std::printf("  cmd element: %d\n", cmd);
  // This text is well formed but has no cmd. It gets the same status as the malformed text in the
  // next step, so the status alone does not tell the two apart.
  failures +=
      !Check("ParseInit of a text without cmd",
             terminal.ParseInit(Wide("<boot><ver>1.0</ver></boot>").c_str(), 1), PTC_ERR_NODE);
  failures += !Check("ParseInit of a text that is not well formed",
                     terminal.ParseInit(Wide("<boot><cmd>1</cmd>").c_str(), 1), PTC_ERR_NODE);

  std::printf("== Building a message with parameters\n");
  CCltProtocol console;
  console.StartMessage(7);
  // The temporaries from Wide live until the call returns, which keeps both c_str() pointers
  // valid. The angle brackets in the value have to survive as text, not as markup.
  console.SetParamString(Wide("prm_demo\\item1\\user").c_str(), Wide("张三 <admin>").c_str());
  console.SetParamInt(Wide("prm_demo\\item1\\quota").c_str(), -1);
  console.SetParamBool(Wide("prm_demo\\item1\\enabled").c_str(), true);
  char bytes[2048];
  // Goes in as the capacity of the buffer and comes back as the bytes written. The NUL is counted,
  // hence length - 1 in the conversions below.
  uint32_t length = sizeof bytes;
  failures +=
      !Check("GetProtocolBuf (ANSI bytes, NUL included)", console.GetProtocolBuf(bytes, length));
  std::printf("  %u bytes (shown as UTF-8):\n%s", length,
              Utf8(varo::AnsiToWide(bytes, length - 1)).c_str());

  std::printf("== Reading it back\n");
  const varo::WString wide = varo::AnsiToWide(bytes, length - 1);
  CCltProtocol reader;
  failures += !Check("ParseInit of the bytes, converted to wide text",
                     reader.ParseInit(wide.c_str(), static_cast<uint32_t>(wide.size())));
  varo::WChar value[256];
  uint8_t type = 0;
  failures += !Check("GetParam prm_demo\\item1\\user",
                     reader.GetParam(Wide("prm_demo\\item1\\user").c_str(), type, value, 256));
  std::printf("  user = \"%s\" (type %u)\n", Utf8(value).c_str(), type);
  failures += !Check("GetParam prm_demo\\item1\\quota",
                     reader.GetParam(Wide("prm_demo\\item1\\quota").c_str(), type, value, 256));
  std::printf("  quota = %s (type %u)\n", Utf8(value).c_str(), type);
  varo::WStringArray items;
  failures +=
      !Check("GetParamItems prm_demo", reader.GetParamItems(Wide("prm_demo").c_str(), &items));
  std::printf("  items: %zu\n", items.size());
  return failures;
}

// A browser policy that a terminal would take only in part, and a message
// cut short: the diagnostics say which value, where, and why.
int Diagnostics() {
  std::printf("== Diagnostics: what a read replaced, and where\n");
  CCltProtocol console;
  IEParamInfo policy{};
  const varo::WString user = Wide("张三");
  // copy writes no NUL; the field ends properly because the record was zeroed by its braces.
  user.copy(policy.user, user.size());
  console.SetIEItemParam(7, 1, &policy);  // every key, then two of them spoilt
  console.SetParamString(Wide("prm_ie\\item1\\home_page").c_str(),
                         varo::WString(1100, 'h').c_str());  // the read takes 1023 units
  console.SetParamString(Wide("prm_ie\\item1\\ActxHint").c_str(), Wide("7x").c_str());
  CCltProtocol terminal;
  terminal.ParseInit(console.GetDocText().c_str(), 1);
  IEParamInfo info{};
  // The read is expected to succeed in spite of the two spoilt values; only the diagnostic shows
  // what was replaced. It is printed before the terminal parses again.
  int failures = !Check("GetIEParam of item 1", terminal.GetIEParam(1, &info));
  PrintDiagnostic(terminal.LastDiagnostic());
  failures += !Check("ParseInit of a message cut short",
                     terminal.ParseInit(Wide("<boot>\r\n<cmd>7</cmd>\r\n<data><param><prm_ie>"
                                             "<item1><user>a</us")
                                            .c_str(),
                                        1),
                     PTC_ERR_NODE);
  PrintDiagnostic(terminal.LastDiagnostic());
  return failures;
}

// One entry per line, as varo::FormatDiagnosticEntry words it.
void PrintDiagnostic(const varo::Diagnostic& diagnostic) {
  for (const varo::DiagnosticEntry& entry : diagnostic.entries)
    std::printf("    %s\n", varo::FormatDiagnosticEntry(entry).c_str());
}

}  // namespace demo

// The parts run in turn even when an earlier one failed. The exit code is reduced to 0 or 1, since
// a raw count could be truncated by the system.
int main() {
  int failures = demo::ReadAndBuild();
  failures += demo::Diagnostics();
  failures += demo::ServerRouting();
  failures += demo::Policies();
  failures += demo::RemoteOperations();
  std::printf("== %s\n", failures == 0 ? "every step as expected" : "some steps failed");
  return failures == 0 ? 0 : 1;
}
