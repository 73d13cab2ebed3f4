// What the fuzz targets share: reading the fuzz input, turning bytes into wide
// text, checks that stop the run with a message, caller buffers of exactly the
// sizes the API gives, and one driver per area of the library. Each target is
// LLVMFuzzerTestOneInput calling one driver.
//
// Input layout. A driver first takes a few control bytes from the front of
// the input (edit scripts, item numbers, record counts, capacities; missing
// bytes read as 0), then turns the rest into wide text: ASCII bytes stand for
// themselves, so markup tokens and wire keys from the dictionaries work as
// they are; a byte 0xC0-0xF7 starts a UTF-8-style sequence whose following
// bytes are taken as continuation bytes whatever they are (a 3-byte sequence
// gives any 16-bit unit, surrogates included; a 4-byte one a surrogate pair);
// every other byte, and the lead of a cut-off sequence, is the unit of its own
// value. Every sequence of UTF-16 units can be written this way (EncodeText).
#ifndef VARO_FUZZ_FUZZ_SUPPORT_H
#define VARO_FUZZ_FUZZ_SUPPORT_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "client/discovery.h"
#include "platform/platform.h"
#include "protocol/document.h"
#include "protocol/statuses.h"
#include "support/index_check.h"
#include "support/object_state.h"
#include "varo/protocol.h"
#include "xml/numbers.h"

namespace varo_fuzz {

using varo::WChar;
using varo::WString;

// ---- Failing ----

[[noreturn]] inline void Fail(const char* what, const std::string& detail = std::string()) {
  std::fprintf(stderr, "\n==== fuzz check failed: %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Check(bool ok, const char* what, const std::string& detail = std::string()) {
  if (!ok) Fail(what, detail);
}

inline void CheckIndex(const CPtcXml& doc, const char* when) {
  const ::testing::AssertionResult result = varo_test::CheckIndex(doc);
  if (!result) Fail(when, result.message());
}

inline void CheckSameIndex(const CPtcXml& a, const CPtcXml& b, const char* when) {
  const ::testing::AssertionResult result = varo_test::SameIndex(a, b);
  if (!result) Fail(when, result.message());
}

// Every status the library returns is one of its codes.
inline bool KnownStatus(int32_t status) {
  return varo::detail::FindStatus(status) != nullptr;
}

inline int32_t Known(int32_t status, const char* operation) {
  if (!KnownStatus(status))
    Fail("unknown status code", operation + (": " + std::to_string(status)));
  return status;
}

// ---- The input ----

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t U16() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | static_cast<uint32_t>(U16()) << 16;
  }
  // Everything not read yet.
  const uint8_t* Rest() const { return data_ + pos_; }
  size_t Left() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Wide text from bytes (see the top of the file).
inline WString DecodeText(const uint8_t* data, size_t size) {
  WString out;
  out.reserve(size);
  for (size_t i = 0; i < size;) {
    const uint8_t b = data[i];
    const size_t follow = b >= 0xC0 && b <= 0xDF   ? 1
                          : b >= 0xE0 && b <= 0xEF ? 2
                          : b >= 0xF0 && b <= 0xF7 ? 3
                                                   : 0;
    if (follow == 0 || i + follow >= size) {  // a unit of its own value
      out.push_back(static_cast<WChar>(b));
      ++i;
      continue;
    }
    uint32_t cp = b & (0x3Fu >> follow);
    for (size_t k = 1; k <= follow; ++k)
      cp = cp << 6 | (data[i + k] & 0x3Fu);
    varo::detail::XmlDocument::AppendCodePoint(cp, out);
    i += follow + 1;
  }
  return out;
}

// The bytes that DecodeText turns into `text`.
inline std::string EncodeText(const WString& text) {
  std::string out;
  for (const WChar w : text) {
    const uint32_t u = static_cast<uint32_t>(w) & 0xFFFFu;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

inline WString Wide(const char* ascii) {
  WString out;
  while (*ascii != '\0')
    out.push_back(static_cast<WChar>(static_cast<unsigned char>(*ascii++)));
  return out;
}

inline std::string Narrow(const WString& text) {
  return varo_test::ToUtf8(text);
}

// ---- Caller memory of exactly the size the API is told ----

// `count` records (or units, or bytes) on the heap, filled with `fill` bytes,
// so that AddressSanitizer reports the first access beyond them. A count of 0
// is a valid, non-null pointer to nothing.
template <class T>
class Exact {
 public:
  explicit Exact(size_t count, unsigned char fill = 0xA5)
      : count_(count), data_(static_cast<T*>(std::malloc(count * sizeof(T) + (count == 0)))) {
    if (data_ == nullptr) Fail("out of memory");
    std::memset(static_cast<void*>(data_), fill, count * sizeof(T));
  }
  ~Exact() { std::free(data_); }
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;
  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }
  size_t size() const { return count_; }

 private:
  size_t count_;
  T* data_;
};

// Whether `units` holds a NUL within its first `capacity` units.
inline bool Terminated(const WChar* units, size_t capacity) {
  for (size_t i = 0; i < capacity; ++i)
    if (units[i] == 0) return true;
  return false;
}

// ---- The catalogue ----

// Whether a message's record is one item of its section, chosen by the
// operation's item number (else the record is the whole message).
inline bool ItemAddressed(const varo::detail::Message& m) {
  const varo::detail::Block& first = *m.begin();
  return (first.layout == varo::detail::Layout::ItemsFromOne ||
          first.layout == varo::detail::Layout::ItemsFromZero) &&
         first.maxItems == 0;
}

// ---- Reading a whole document ----

// Element positions in document order, from the index links.
inline std::vector<varo::ElementPos> Elements(const CPtcXml& doc) {
  std::vector<varo::ElementPos> out;
  varo_test::WalkIndex(varo::detail::Own(doc).xml, [&](varo::ElementPos pos, size_t) {
    if (pos != 0) out.push_back(pos);
    return true;
  });
  return out;
}

// Up to four attribute names written in the start tag, plus a few fixed ones.
inline std::vector<WString> AttributeNames(const CPtcXml& doc, varo::ElementPos pos) {
  std::vector<WString> names = {Wide("type"), Wide("id"), Wide("x"), WString()};
  const CPtcXml::ElementRecord& r = doc.GetRecord(pos);
  const WString& text = doc.GetDocText();
  WString word;
  bool ownName = true;
  const size_t end = std::min<size_t>(text.size(), size_t{r.offset} + r.startTagLength);
  for (size_t i = r.offset + 1; i <= end && names.size() < 8; ++i) {
    const WChar c = i < end ? text[i] : WChar(' ');
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=' || c == '>' || c == '"' ||
        c == '\'' || c == '/') {
      if (!word.empty() && !ownName) names.push_back(word);
      if (!word.empty()) ownName = false;
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  return names;
}

// Reads everything the readers offer about every element. Leaves the
// navigation on the first top-level element (attribute reads need a current
// element).
inline void ReadEverything(CPtcXml& doc) {
  doc.ResetPos();
  doc.FindElement();
  for (const varo::ElementPos pos : Elements(doc)) {
    Check(doc.IsLivePos(pos), "a linked element is not live");
    const CPtcXml::ElementRecord& r = doc.GetRecord(pos);
    const WString data = doc.GetElementData(pos);
    // References never lengthen text, and only content is read.
    Check(data.size() <= static_cast<size_t>(r.length), "element data longer than the element",
          Narrow(doc.GetElementName(pos)));
    const WString name = doc.GetElementName(pos);
    Check(name.size() < r.startTagLength, "element name longer than its start tag");
    for (const WString& attribute : AttributeNames(doc, pos)) {
      const WString value = doc.GetElementAttribute(pos, attribute.c_str());
      Check(value.size() < r.startTagLength, "attribute value longer than its start tag");
    }
  }
  doc.GetNodeName();
}

// ---- The engine: parse, read, edit, check ----

namespace engine {

// Element names an edit may use; the first kValidNames ones keep the text
// well formed, the others may not.
constexpr int kValidNames = 9;
inline const WChar* EditName(uint8_t selector) {
  static const WChar* const kNames[] = {
      VARO_W("a"), VARO_W("b"), VARO_W("item1"), VARO_W("item"), VARO_W("data"), VARO_W("x_y"),
      VARO_W("数据"), VARO_W("é:n"), VARO_W("A.b-c"),
      // not well formed as a name, or a request with extra syntax
      VARO_W("a\tb"), VARO_W("a b"), VARO_W("<"), VARO_W("a>"), VARO_W("a/"), VARO_W("&"),
      VARO_W("item[2]"), VARO_W("a=x"), VARO_W("\"")};
  return kNames[selector % (sizeof kNames / sizeof kNames[0])];
}

inline bool ValidName(uint8_t selector) {
  return selector % 18 < kValidNames;
}

inline WString EditValue(uint8_t selector) {
  static const char* const kValues[] = {"",     "v",        "a<b",  "&",    "&amp;",
                                        "]]>",  "\"'",      "-->",  "<!--", "\r\n\t",
                                        "&#0;", "&#xD800;", "</a>", "1 2 3"};
  const size_t n = sizeof kValues / sizeof kValues[0];
  switch (selector % (n + 3)) {
    case n:
      return VARO_W("数据\U0001F600é");
    case n + 1:
      return WString(1000, WChar('&'));
    case n + 2:
      return WString(300, WChar('x'));
    default:
      return Wide(kValues[selector % (n + 3)]);
  }
}

inline WString EditFragment(uint8_t selector) {
  static const char* const kFragments[] = {
      // well formed
      "", "x", "<b/>", "<b>t</b>\r\n<c x=\"1\"/>", "a&lt;b", "<![CDATA[<x>]]>", "<!-- c -->",
      "<?pi x?>", "<b><c><d/></c></b>", "t<b x='&amp;'>u</b>v",
      // not well formed
      "<b>", "</b>", "<", "<!--", "a</x>b", "<b><c></b>", "<b x=\"1>", "<1/>", "<![CDATA[x"};
  return Wide(kFragments[selector % (sizeof kFragments / sizeof kFragments[0])]);
}

inline const WChar* AttributeName(uint8_t selector, bool& valid) {
  static const WChar* const kNames[] = {VARO_W("type"), VARO_W("id"), VARO_W("x"),
                                        VARO_W("名"),   VARO_W("t"),  VARO_W(""),
                                        VARO_W("="),    VARO_W(">"),  VARO_W("a b")};
  const size_t n = selector % (sizeof kNames / sizeof kNames[0]);
  valid = n < 5;
  return kNames[n];
}

// Makes `target` the current element through the navigation operations
// alone, and checks that they get there.
inline void GoTo(CPtcXml& doc, varo::ElementPos target) {
  std::vector<varo::ElementPos> chain;
  for (varo::ElementPos p = target; p != 0; p = doc.GetRecord(p).parent)
    chain.push_back(p);
  doc.ResetPos();
  size_t steps = 0;
  const size_t limit = static_cast<size_t>(doc.GetUsedRecords()) + 2;
  while (doc.GetCurrentPos() != chain.back()) {
    Check(doc.FindElement() && ++steps < limit, "FindElement does not reach a top-level element");
  }
  for (size_t k = chain.size() - 1; k-- > 0;) {
    while (doc.GetChildPos() != chain[k])
      Check(doc.FindChildElement() && ++steps < limit, "FindChildElement does not reach a child");
    Check(doc.IntoElement(), "IntoElement fails on a current child");
  }
  Check(doc.GetCurrentPos() == target, "navigation did not reach the element");
}

// Applies one edit; false when the edit may leave text that re-parses into
// another index (names or fragments that are not well formed).
inline bool ApplyEdit(CPtcXml& doc, const uint8_t (&edit)[4]) {
  const std::vector<varo::ElementPos> elements = Elements(doc);
  const varo::ElementPos target =
      elements.empty() || edit[1] == 0xFF ? 0 : elements[edit[1] % elements.size()];
  const WString value = EditValue(edit[3]);
  const uint32_t options = (edit[3] & 0x80) ? ADD_AS_CHILD : 0;
  bool valid = true;
  switch (edit[0] % 15) {
    case 0:
      if (target != 0) GoTo(doc, target);
      break;
    case 1:
      doc.FindElement(EditName(edit[2]));
      break;
    case 2:
      doc.FindChildElement(EditName(edit[2]));
      break;
    case 3:
      doc.IntoElement();
      break;
    case 4:
      doc.OutOfElement();
      break;
    case 5:
      doc.ResetPos();
      break;
    case 6:
    case 7:
      doc.AddElement(EditName(edit[2]), value.c_str(), edit[0] % 15 == 7 ? ADD_AS_CHILD : options);
      valid = ValidName(edit[2]);
      break;
    case 8:
      doc.AddElementInt(EditName(edit[2]), static_cast<int32_t>(edit[3]) * -4099, options);
      valid = ValidName(edit[2]);
      break;
    case 9:
      doc.SetElementData(target, value.c_str());
      break;
    case 10:
      doc.SetElementDataInt(target, edit[3] * 65599);
      break;
    case 11: {
      const bool current = doc.GetCurrentPos() != 0;
      const bool wellFormed = doc.SetElementContent(EditFragment(edit[2]).c_str());
      valid = wellFormed || !current;
      break;
    }
    case 12: {
      const WChar* name = AttributeName(edit[2], valid);
      doc.SetElementAttribute(target, name, value.c_str());
      break;
    }
    case 13:
      doc.RemoveElement();
      break;
    default: {  // a copy of the document takes over
      CPtcXml copy(doc);
      CheckSameIndex(copy, doc, "a copy has another index");
      doc = copy;
      break;
    }
  }
  return valid;
}

}  // namespace engine

// Parses text built from the input, reads every element, applies up to 15
// edits decoded from the input's first bytes, checks the index after each,
// and, while the text stays well formed, that re-parsing it gives the same
// index. Layout: one byte (edit count, low 4 bits), 4 bytes per edit, text.
inline void FuzzEngine(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const int edits = in.Byte() % 16;
  std::vector<std::array<uint8_t, 4>> script(static_cast<size_t>(edits));
  for (auto& edit : script)
    for (uint8_t& b : edit)
      b = in.Byte();
  const WString text = DecodeText(in.Rest(), in.Left());

  CPtcXml doc;
  const bool wellFormed = doc.SetDocText(text.c_str());
  CheckIndex(doc, "index broken after the parse");
  Check(wellFormed == doc.GetParseError().empty(), "well-formedness and the parse error disagree",
        Narrow(doc.GetParseError()));
  ReadEverything(doc);
  CheckIndex(doc, "index broken by reading");

  bool exact = wellFormed;
  for (const auto& edit : script) {
    uint8_t e[4] = {edit[0], edit[1], edit[2], edit[3]};
    exact = engine::ApplyEdit(doc, e) && exact;
    CheckIndex(doc, "index broken by an edit");
  }
  ReadEverything(doc);
  if (exact) {
    CPtcXml again;
    again.SetDocText(doc.GetDocText().c_str());
    CheckSameIndex(doc, again, "the edited text re-parses into another index");
  }
}

// ---- The parameter tree: writes read back, on a received and a fresh message ----

namespace params {

inline WString Path(uint8_t selector, bool& valid) {
  static const char* const kPaths[] = {"a", "a\\b", "a\\b\\c", "prm_ie\\item1\\user", "prm_ie",
                                       "item1\\x", "term_type", "time", "dbid", "manu", "mac",
                                       "数据\\é",
                                       // paths outside the rules: empty segments, markup in names
                                       "", "\\a", "a\\", "a\\\\b", "a b", "<x>"};
  const size_t n = selector % (sizeof kPaths / sizeof kPaths[0]);
  valid = n < 12;
  WString path;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(kPaths[n]); *c != 0;) {
    // The paths are UTF-8 source text; DecodeText reads it the same way.
    const unsigned char* start = c;
    size_t length = 1;
    if (*c >= 0xC0) length = *c >= 0xE0 ? 3 : 2;
    c += length;
    path += DecodeText(start, length);
  }
  return path;
}

// What GetParam gives back for a value written with SetParam: the engine
// decodes the references that EscapeValue wrote, which leaves '<' and '>' as
// "&lt;" and "&gt;"; the read's unescaping then turns the five entity texts
// back, in its fixed order, also where the caller's value itself held them.
inline WString ReadBack(const WString& value) {
  WString text;
  for (const WChar c : value) {
    if (c == '<')
      text += Wide("&lt;");
    else if (c == '>')
      text += Wide("&gt;");
    else
      text.push_back(c);
  }
  static const char* const kEntities[][2] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&apos;", "'"}, {"&quot;", "\""}};
  for (const auto& entity : kEntities) {
    const WString from = Wide(entity[0]);
    WString out;
    for (size_t i = 0; i < text.size();) {
      if (text.compare(i, from.size(), from) == 0) {
        out.push_back(static_cast<WChar>(entity[1][0]));
        i += from.size();
      } else {
        out.push_back(text[i++]);
      }
    }
    text.swap(out);
  }
  return text;
}

// Reads `path` into a buffer of exactly `capacity` units.
inline int32_t Read(CPtcParse& doc, const WString& path, int32_t capacity, WString& value) {
  Exact<WChar> buffer(static_cast<size_t>(capacity));
  uint8_t type = 0xEE;
  const int32_t status =
      Known(doc.GetParam(path.c_str(), type, buffer.get(), capacity), "GetParam");
  if (status == PTC_OK) {
    Check(Terminated(buffer.get(), buffer.size()), "GetParam left the buffer unterminated");
    value = buffer.get();
  }
  return status;
}

struct Write {
  WString path;
  bool validPath;
  uint8_t type;
  WString value;
};

// A write: path, type and the value's length in bytes, then the value.
inline Write TakeWrite(Reader& in) {
  Write w;
  w.path = Path(in.Byte(), w.validPath);
  w.type = static_cast<uint8_t>(in.Byte() % 7);
  if (w.type == 6) w.type = 9;  // no type letter
  size_t length = in.Byte() % 64;
  if (length > in.Left()) length = in.Left();
  w.value = DecodeText(in.Rest(), length);
  for (size_t i = 0; i < length; ++i)
    in.Byte();
  const size_t nul = w.value.find(WChar(0));
  if (nul != WString::npos) w.value.resize(nul);  // values are NUL-terminated
  return w;
}

// Applies the write, reads it back and checks the value (strictly: the read
// must find it; otherwise a read that finds it must give it back).
inline void WriteAndRead(CPtcParse& doc, const Write& w, bool strict) {
  Known(doc.SetParam(w.path.c_str(), w.type, w.value.c_str()), "SetParam");
  CheckIndex(doc, "index broken by SetParam");
  if (!w.validPath || w.type == PARAM_OPTION) return;
  const WString expected = ReadBack(w.value);
  const int32_t fits = static_cast<int32_t>(expected.size()) + 1;
  WString value;
  const int32_t status = Read(doc, w.path, fits, value);
  if (strict) Check(status == PTC_OK, "a value written is not found", Narrow(w.path));
  if (status == PTC_OK)
    Check(value == expected, "a value written reads back otherwise",
          Narrow(w.path) + ": wrote \"" + Narrow(w.value) + "\", read \"" + Narrow(value) + "\"");
  if (status == PTC_OK)
    Check(Read(doc, w.path, fits - 1, value) == PTC_ERR_BUFFER,
          "a value read into a buffer one unit short");
}

// SerializeAnsi by its size contract: too small (with and without room for
// the size), exactly right, and one more. Returns the bytes.
inline std::string Serialize(CPtcParse& doc) {
  Exact<char> small(3);
  uint32_t length = 3;
  const int32_t tooSmall = Known(doc.SerializeAnsi(small.get(), length), "SerializeAnsi");
  if (tooSmall == PTC_ERR_BUFFER) {  // nothing written, not even the size
    Check(length == 3, "a failed serialization changed the length");
    for (size_t i = 0; i < 3; ++i)
      Check(static_cast<unsigned char>(small[i]) == 0xA5, "a 3-byte buffer was written into");
  }
  Exact<char> four(4);
  length = 4;
  uint32_t required = 0;
  if (doc.SerializeAnsi(four.get(), length) == PTC_ERR_BUFFER)
    std::memcpy(&required, four.get(), 4);
  else
    required = length;
  Check(required >= 1, "no size for the message");
  for (const uint32_t capacity : {required, required + 1}) {
    Exact<char> buffer(capacity);
    length = capacity;
    Check(doc.SerializeAnsi(buffer.get(), length) == PTC_OK && length == required,
          "SerializeAnsi fails with the size it asked for");
    Check(buffer[required - 1] == 0, "serialized bytes without their NUL");
    if (capacity == required) return std::string(buffer.get(), required - 1);
  }
  return std::string();
}

// The parameter target's input: one byte (write count, low 3 bits), the
// writes (path, type, value length, value bytes), then the message.
struct Input {
  std::vector<Write> writes;
  size_t messageStart;  // where the message's bytes begin
};

inline Input TakeInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  Input input;
  const int count = in.Byte() % 8;
  for (int i = 0; i < count; ++i)
    input.writes.push_back(TakeWrite(in));
  input.messageStart = size - in.Left();
  return input;
}

inline size_t MessageStart(const uint8_t* data, size_t size) {
  return TakeInput(data, size).messageStart;
}

}  // namespace params

// Writes parameters decoded from the input into the message parsed from the
// rest of it and into a fresh message, reading each one back; checks the
// index, the size contract of the serialization and that the fresh message
// comes back the same from its ANSI bytes. Layout: params::TakeInput.
inline void FuzzParams(const uint8_t* data, size_t size) {
  const params::Input input = params::TakeInput(data, size);
  const std::vector<params::Write>& writes = input.writes;
  const WString text = DecodeText(data + input.messageStart, size - input.messageStart);

  CCltProtocol received;
  Known(received.ParseInit(text.c_str(), text.empty() ? 0 : 1), "ParseInit");
  for (const WChar* section : {VARO_W(""), VARO_W("prm_ie"), VARO_W("a"), VARO_W("a\\b")}) {
    WString path = Wide("data\\param");
    if (section[0] != 0) path += Wide("\\") + section;
    const uint32_t children = received.CountChildren(path.c_str());
    varo::WStringArray names(2);
    const int32_t status = Known(received.GetParamItems(section, &names), "GetParamItems");
    // Appended to what the list held, or emptied (no children, or a failure).
    Check(status == PTC_OK && children != 0 ? names.size() == 2 + children : names.empty(),
          "GetParamItems and its list", std::to_string(children) + " children");
  }
  for (const params::Write& w : writes)
    params::WriteAndRead(received, w, false);
  params::Serialize(received);

  CPtcParse fresh;
  fresh.StartMessage(static_cast<int32_t>(size));
  for (const params::Write& w : writes)
    params::WriteAndRead(fresh, w, true);
  bool validPaths = true;
  for (const params::Write& w : writes)
    validPaths = validPaths && w.validPath;
  const std::string bytes = params::Serialize(fresh);
  const WString back = varo::AnsiToWide(bytes.data(), bytes.size());
  if (validPaths && back == fresh.GetDocText()) {
    CPtcParse again;
    Check(again.ParseMessage(back.c_str()) == PTC_OK, "a built message is not well formed");
    CheckSameIndex(fresh, again, "a built message re-parses into another index");
  }
}

// ---- Every Get operation, on the own and on a designated working document ----

namespace get_ops {

struct Knobs {
  uint32_t item;          // item number of the item-level reads
  uint32_t records;       // records handed to the list reads
  uint32_t capacity;      // units handed to GetModifyTermNameParam
  varo::WString section;  // section of the listings
};

// The sections that the listings are asked for: eight chosen ones, first so
// that the committed corpus keeps its choices (sections, a nested path, a
// lone backslash, an item's name, none), then every other parameter section
// of the catalogue.
inline const std::vector<WString>& Sections() {
  static const std::vector<WString> sections = [] {
    std::vector<WString> out;
    for (const WChar* odd : {VARO_W("prm_emul"), VARO_W("prm_user"), VARO_W(""), VARO_W("prm_ie"),
                             VARO_W("a\\b"), VARO_W("\\"), VARO_W("prm_usb"), VARO_W("item1")})
      out.emplace_back(odd);
    for (const varo::detail::Message& m : varo::detail::Messages())
      for (const varo::detail::Block& b : m)
        if (b.root == varo::detail::Root::Param && b.section != nullptr && b.section[0] != 0 &&
            std::find(out.begin(), out.end(), WString(b.section)) == out.end())
          out.emplace_back(b.section);
    return out;
  }();
  return sections;
}

inline Knobs TakeKnobs(Reader& in) {
  Knobs k;
  const uint8_t item = in.Byte();
  k.item = item == 0xFF ? 4294967295u : item == 0xFE ? 0x80000000u : item % 16;
  k.records = in.Byte() % 48;
  const uint8_t capacity = in.Byte();
  k.capacity = capacity == 0xFF ? 0x80000000u : capacity;
  k.section = Sections()[in.Byte() % Sections().size()];
  return k;
}

// Where the message begins: after the knobs.
inline size_t MessageStart(const uint8_t* data, size_t size) {
  Reader in(data, size);
  TakeKnobs(in);
  return size - in.Left();
}

// One read of the catalogue through its entry's adapter, into records and
// buffers of exactly the sizes it is told: item reads at items 0 to 3 and
// `k.item`, lists into `k.records` records, the new name into `k.capacity`
// units, the listings into an array that held two entries, a destination
// range at `k.item`. `base` carries the text for the reads that take it.
inline void CallRead(varo::detail::Objects& o, const varo::detail::Operation& op,
                     const varo::detail::Call& base, const Knobs& k) {
  using varo::detail::Shape;
  const auto call = [&](varo::detail::Call c) { return Known(op.run(o, c), op.name); };
  varo::detail::Call c = base;
  switch (op.shape) {
    case Shape::None:
      call(c);
      return;
    case Shape::Record:
    case Shape::Item: {
      const auto once = [&](uint32_t item) {
        Exact<unsigned char> record(op.recordSize);
        c.item = item;
        c.records = record.get();
        call(c);
      };
      if (op.shape == Shape::Record) return once(k.item);
      for (uint32_t n = 0; n < 4; ++n)
        once(n);
      if (k.item >= 4) once(k.item);
      return;
    }
    case Shape::List: {
      Exact<unsigned char> records(size_t{k.records} * op.recordSize);
      c.records = records.get();
      c.count = k.records;
      const int32_t status = Known(op.run(o, c), op.name);
      // (A read's own status can be the result after records were filled, so
      // only the argument check is sure to leave the count alone.)
      if (status == PTC_ERR_PARAM)
        Check(c.count == k.records, "PTC_ERR_PARAM changed the count", op.name);
      Check(c.count <= k.records, "a list read reports more records than it was given", op.name);
      return;
    }
    case Shape::Values: {
      varo::WStringArray values(2, Wide("old"));
      c.records = &values;
      c.section = k.section.c_str();
      call(c);
      return;
    }
    case Shape::Units: {
      Exact<WChar> units(k.capacity == 0x80000000u ? 4096 : k.capacity);
      c.records = units.get();
      c.count = k.capacity;
      if (call(c) == PTC_OK)
        Check(Terminated(units.get(), units.size()), "an unterminated text", op.name);
      return;
    }
    case Shape::Numbers: {
      varo::DWordArray values(2, 7);
      c.records = &values;
      c.count = k.records;
      call(c);
      return;
    }
    case Shape::Pair: {
      Exact<uint32_t> pair(2);
      c.records = pair.get();
      c.item = k.item;
      call(c);
      return;
    }
  }
}

// The catalogue's reads of received text, through the entries: the reads
// that take the text in themselves and their follow-ups (the hardware
// lists, the server's destinations), and the relay server's reads of the
// message parsed into its document.
inline void TextReads(varo::detail::Objects& o, const WString& text, const Knobs& k) {
  using namespace varo::detail;
  Call base;
  base.text = text.c_str();
  base.length = text.empty() ? 0 : static_cast<uint32_t>(text.size());
  for (const Message& m : Messages())
    for (size_t i = 0; i < m.operationCount; ++i) {
      const Operation& op = m.operations[i];
      if (op.role == Role::Build || op.input == Input::None) continue;
      if (op.input == Input::Document && op.side == Side::Client) continue;  // WorkingReads
      if (op.input == Input::Document)
        Known(o.server.ParseInit(base.text, base.length), "ParseInit");
      CallRead(o, op, base, k);
    }
}

// Every read of the catalogue that fills one record of the working document
// (RecordOps::get), into a record of exactly the entry's size: items 0 to 3,
// and `item` too, when the read takes an item number; once otherwise.
inline void RecordReads(CCltProtocol& clt, uint32_t item) {
  for (const varo::detail::Message& m : varo::detail::Messages()) {
    if (m.ops.get == nullptr) continue;
    const auto read = [&](uint32_t n) {
      Exact<unsigned char> record(m.recordSize);
      Known(m.ops.get(clt, n, record.get()), m.name);
    };
    if (!ItemAddressed(m)) {
      read(item);
      continue;
    }
    for (uint32_t n = 0; n < 4; ++n)
      read(n);
    if (item >= 4) read(item);
  }
}

// The reads of the working document: the catalogue's record reads
// (RecordOps), then every other read of the working document that an entry
// names, through its adapter, and the generic calls that read it.
inline void WorkingReads(CCltProtocol& clt, const Knobs& k) {
  using namespace varo::detail;
  RecordReads(clt, k.item);
  CSrvProtocol unused;
  Objects o{clt, unused};
  for (const Message& m : Messages())
    for (size_t i = 0; i < m.operationCount; ++i) {
      const Operation& op = m.operations[i];
      if (op.role == Role::Build || op.input != Input::Document || op.side != Side::Client)
        continue;
      if (m.ops.get != nullptr && &op == m.Read()) continue;  // read by RecordReads
      CallRead(o, op, Call(), k);
    }
  {
    // The lists go into caller buffers of 4096 bytes each.
    Exact<char> files(4096);
    Exact<char> dirs(4096);
    uint8_t memList = 0xEE;
    bool control = false;
    const int32_t status = Known(
        clt.GetProgCtlParam(k.item, memList, control, files.get(), dirs.get()), "GetProgCtlParam");
    if (status == PTC_OK)
      Check(std::memchr(files.get(), 0, 4096) != nullptr && std::memchr(dirs.get(), 0, 4096),
            "GetProgCtlParam left a list unterminated");
  }
  {
    // The serialized working document, into exactly the capacity given.
    const uint32_t capacity = k.capacity == 0x80000000u ? 4096 : k.capacity;
    Exact<char> bytes(capacity);
    uint32_t length = capacity;
    const int32_t status = Known(clt.GetProtocolBuf(bytes.get(), length), "GetProtocolBuf");
    if (status == PTC_OK)
      Check(length >= 1 && length <= capacity && bytes[length - 1] == 0,
            "GetProtocolBuf: the length passed back and the NUL");
  }
  varo::WStringArray names(2, Wide("old"));
  Known(clt.GetParamItems(k.section.c_str(), &names), "GetParamItems");
}

}  // namespace get_ops

// Runs every exported Get operation on the message built from the input:
// the reads that take received text in (every such read of the catalogue,
// through its entry), then the reads of the working document (every one of
// the catalogue, and the generic calls), once with the object itself as the
// working document and once with another document designated. Records and
// buffers are exactly as large as the operation is told. Layout: item
// number, record count, name capacity, section (one byte each), then the
// message.
inline void FuzzGetOperations(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const get_ops::Knobs knobs = get_ops::TakeKnobs(in);
  const WString text = DecodeText(in.Rest(), in.Left());

  CCltProtocol own;
  CSrvProtocol server;
  varo::detail::Objects objects{own, server};
  get_ops::TextReads(objects, text, knobs);
  CheckIndex(own, "index broken by the reads of received text");
  Known(own.ParseInit(text.c_str(), text.empty() ? 0 : 1), "ParseInit");
  get_ops::WorkingReads(own, knobs);
  CheckIndex(own, "index broken by the reads of the working document");

  CCltProtocol redirected;
  CPtcParse other;
  other.ParseMessage(text.c_str());
  redirected.SetPtcParse(&other);
  get_ops::WorkingReads(redirected, knobs);
  Check(redirected.GetDocText().empty(), "a working-document read touched the own document");
  CheckIndex(other, "index broken by the reads of a designated document");
}

// ---- The heartbeat, from raw ANSI bytes ----

// GetHeartBeatInfo on the bytes as they are (invalid and cut-off double-byte
// sequences included): the status, the values' limits, the caller's strings
// untouched on failure, the lock released on every way out.
inline void FuzzHeartBeat(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const uint32_t length = static_cast<uint32_t>(size);
  CCltProtocol clt;
  const WString before = Wide("unchanged");
  WString manu = before, type = before, sn = before, mac = before;
  const int32_t status =
      Known(clt.GetHeartBeatInfo(bytes, length, manu, type, sn, mac), "GetHeartBeatInfo");
  Check(varo_test::State(clt).locked == 0, "GetHeartBeatInfo left the object marked locked");
  if (size > 0) {
    const size_t units = varo::platform::AnsiToWide(bytes, size, nullptr, 0);
    Check((units > 511) == (status == PTC_ERR_CONVERT), "PTC_ERR_CONVERT and the text's length");
  }
  if (status == PTC_OK) {
    Check(!manu.empty() && manu.size() <= 9, "manufacturer outside 1 to 9 characters");
    Check(!type.empty() && type.size() <= 9, "terminal type outside 1 to 9 characters");
    Check(!sn.empty() && sn.size() <= 19, "serial number outside 1 to 19 characters");
    Check(mac.size() <= 17, "MAC address over 17 characters");
  } else {
    Check(manu == before && type == before && sn == before && mac == before,
          "a failed heartbeat read changed the caller's strings");
  }
  // The usual heartbeat is read in one walk of its own, any other through
  // the general reads (the command checked, then the table): the general
  // reads on the same text give the same status, values and navigation.
  if (status != PTC_ERR_PARAM && status != PTC_ERR_CONVERT && status != PTC_ERR_MEMORY) {
    using namespace varo::detail;
    CCltProtocol general;
    ProtocolDocument& doc = Own(general);
    const WString text = varo::platform::AnsiToWideString(bytes, size);
    HeartBeatValues values{};
    int32_t expected = ReceiveMessage(doc, text.c_str(), Expect(CMD_HEARTBEAT), nullptr);
    if (expected == PTC_OK) expected = ReadFields(doc, WString(), &values, kHeartBeatTable);
    Check(expected == status, "GetHeartBeatInfo and the general reads give other statuses");
    Check(status != PTC_OK ||
              (manu == values.manu && type == values.type && sn == values.sn && mac == values.mac),
          "GetHeartBeatInfo and the general reads give other values");
    Check(clt.GetParentPos() == general.GetParentPos() &&
              clt.GetCurrentPos() == general.GetCurrentPos() &&
              clt.GetChildPos() == general.GetChildPos(),
          "GetHeartBeatInfo and the general reads leave another navigation");
  }
  // A copy shares the lock: it must be free again (a leak hangs here).
  CCltProtocol copy(clt);
  WString m2, t2, s2, a2;
  Check(copy.GetHeartBeatInfo(bytes, length, m2, t2, s2, a2) == status,
        "a second heartbeat read gives another status");
  Check(status != PTC_OK || (m2 == manu && t2 == type && s2 == sn && a2 == mac),
        "a second heartbeat read gives other values");
}

// ---- The relay server's path ----

namespace server {

struct Knobs {
  uint32_t extra;  // destinations asked for beyond the head's count
  uint32_t guess;  // a capacity for the forwarded bytes
};

inline Knobs TakeKnobs(Reader& in) {
  Knobs k;
  k.extra = in.Byte() % 4;
  k.guess = in.Byte();
  return k;
}

inline size_t MessageStart(const uint8_t* data, size_t size) {
  Reader in(data, size);
  TakeKnobs(in);
  return size - in.Left();
}

}  // namespace server

// GetProtocolHeadInfo on the message, then every read of the destinations
// and the two commands, whatever the head said, and the forwarding by its
// size contract. Layout: one byte (extra destinations asked for), one byte
// (a capacity for the forwarded bytes), then the message.
inline void FuzzServer(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const server::Knobs knobs = server::TakeKnobs(in);
  const uint32_t extra = knobs.extra;
  const uint32_t guess = knobs.guess;
  const WString text = DecodeText(in.Rest(), in.Left());

  CSrvProtocol srv;
  int32_t cmd = -777;
  uint8_t destType = 0xAB;
  uint32_t destCount = 12345;
  const int32_t head =
      Known(srv.GetProtocolHeadInfo(text.c_str(), text.empty() ? 0 : 1, cmd, destType, destCount),
            "GetProtocolHeadInfo");
  if (head == PTC_ERR_MISSING) Check(destCount == 0 && destType == 0xAB, "no list, yet a count");
  if (head != PTC_OK) destCount = 0;

  for (const uint32_t count : {destCount + extra, uint32_t{1}, uint32_t{0}}) {
    varo::DWordArray values(3, 9);
    const int32_t status = Known(srv.GetAllDest(count, &values), "GetAllDest");
    if (status == PTC_OK) Check(values.size() == count, "GetAllDest: values and count");
    if (status == PTC_ERR_PARAM) Check(count == 0, "GetAllDest: PTC_ERR_PARAM for a count");
    Check(values.size() <= count || status == PTC_ERR_PARAM, "GetAllDest: more values than asked");
  }
  // GetAllDest reads each destination as GetDest of its position and the
  // server's conversion read it.
  if (destCount != 0) {
    varo::DWordArray all;
    const uint32_t count = std::min<uint32_t>(destCount + extra, 512);
    const int32_t status = srv.GetAllDest(count, &all);
    int32_t each = PTC_OK;
    for (uint32_t i = 0; i < count && each == PTC_OK; ++i) {
      WChar value[16];
      each = varo::detail::Own(srv).dests.GetDest(static_cast<int32_t>(i), value, 16);
      if (each == PTC_OK)
        Check(i < all.size() && all[i] == varo::detail::ParseUnsigned(value),
              "GetAllDest and GetDest read other values");
    }
    Check(status == each, "GetAllDest and GetDest give other statuses");
  }
  for (uint32_t index = 0; index <= destCount + extra && index < 4096; index += 2) {
    uint32_t first = 1, last = 2;
    Known(srv.GetIPSeg(index, first, last), "GetIPSeg");
    Check(srv.GetIPSeg(index + 1, first, last) == PTC_ERR_SEGMENT, "GetIPSeg of an odd index");
  }
  uint32_t last = 0;
  srv.GetIPSeg(0xFFFFFFFEu, last, last);
  uint32_t termType = 0, time = 0, dbid = 0;
  Known(srv.GetSearchCmdParam(termType, time), "GetSearchCmdParam");
  Known(srv.GetTermSyncCmdParam(&dbid), "GetTermSyncCmdParam");
  Check(srv.GetTermSyncCmdParam(nullptr) == PTC_ERR_PARAM, "GetTermSyncCmdParam(null)");
  CheckIndex(srv, "index broken by the server's reads");

  // Forwarding: a guessed capacity first, then exactly the size asked for.
  {
    Exact<char> buffer(guess);
    uint32_t length = guess;
    Known(srv.SrvProtocolToClt(guess == 0 ? nullptr : buffer.get(), length), "SrvProtocolToClt");
  }
  CheckIndex(srv, "index broken by removing the destination list");
  const std::string forwarded = params::Serialize(srv);
  varo::DWordArray values;
  if (srv.GetAllDest(1, &values) == PTC_ERR_PATH) {
    Exact<char> again(forwarded.size() + 1);
    uint32_t length = static_cast<uint32_t>(forwarded.size() + 1);
    Check(srv.SrvProtocolToClt(again.get(), length) == PTC_OK &&
              std::string(again.get(), forwarded.size()) == forwarded,
          "forwarding twice gives other bytes");
  }
}

// ---- Base64 ----

namespace base64 {

// The decoder's rules, written out: bytes outside the alphabet skipped, a
// pad in the third or fourth place of a quantum ends the text.
inline std::vector<unsigned char> Decode(const uint8_t* text, size_t length) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<unsigned char> out;
  unsigned previous = 0;
  size_t pos = 0;
  for (int place = 0;; place = (place + 1) % 4) {
    int value = -1;
    while (value < 0 && pos < length) {
      const uint8_t c = text[pos++];
      if (c == '=' && place >= 2) return out;
      const char* hit = c != 0 ? std::strchr(kAlphabet, c) : nullptr;
      value = hit != nullptr ? static_cast<int>(hit - kAlphabet) : -1;
    }
    if (value < 0) return out;
    const unsigned v = static_cast<unsigned>(value);
    if (place == 1) out.push_back(static_cast<unsigned char>(previous << 2 | v >> 4));
    if (place == 2) out.push_back(static_cast<unsigned char>((previous & 15) << 4 | v >> 2));
    if (place == 3) out.push_back(static_cast<unsigned char>((previous & 3) << 6 | v));
    previous = v;
  }
}

// Capacities to try: all from 0 to `needed` + 1 for small inputs, else the
// edges and a spread.
inline std::vector<uint32_t> Capacities(size_t needed) {
  std::vector<uint32_t> out;
  if (needed <= 600) {
    for (uint32_t c = 0; c <= needed + 1; ++c)
      out.push_back(c);
  } else {
    for (uint32_t c = 0; c < 8; ++c)
      out.push_back(c);
    for (uint32_t step = 1; step <= 8; ++step)
      out.push_back(static_cast<uint32_t>(needed * step / 9));
    for (const size_t c : {needed - 1, needed, needed + 1})
      out.push_back(static_cast<uint32_t>(c));
  }
  return out;
}

}  // namespace base64

// base64decode of the input with every capacity from 0 up, against the
// decoder's rules; base64encode of the input with every capacity, and the
// decoding of what it wrote giving the input back.
inline void FuzzBase64(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const uint32_t length = static_cast<uint32_t>(size);
  const std::vector<unsigned char> decoded = base64::Decode(data, size);
  for (const uint32_t capacity : base64::Capacities(decoded.size())) {
    Exact<unsigned char> out(capacity);
    uint32_t n = capacity;
    const int32_t ok = CVAROProtocol::base64decode(text, length, out.get(), n);
    const bool fits = size > 0 && capacity > decoded.size();
    Check(ok == (fits ? 1 : 0), "base64decode: result and capacity",
          std::to_string(capacity) + " for " + std::to_string(decoded.size()) + " bytes");
    Check(n == (ok ? decoded.size() : capacity), "base64decode: the length passed back");
    // What was stored is the decoding's beginning, and nothing more.
    const size_t stored = size == 0 || capacity == 0 ? 0
                          : ok                       ? decoded.size()
                               : std::min<size_t>(decoded.size(), capacity - 1);
    for (size_t i = 0; i < capacity; ++i)
      Check(i < stored ? out[i] == decoded[i] : out[i] == 0xA5, "base64decode: bytes stored");
  }

  const size_t groups = (size + 2) / 3;
  const size_t needed = 4 * groups + 1;
  std::string encoded;
  for (const uint32_t capacity : base64::Capacities(needed)) {
    Exact<char> out(capacity);
    uint32_t n = capacity;
    const int32_t ok = CVAROProtocol::base64encode(data, length, out.get(), n);
    Check(ok == (size > 0 && capacity >= needed ? 1 : 0), "base64encode: result and capacity");
    Check(n == (ok ? needed - 1 : capacity), "base64encode: the length passed back");
    if (ok) {
      Check(out[needed - 1] == 0, "base64encode: no NUL after the text");
      encoded.assign(out.get(), needed - 1);
    }
  }
  if (size == 0) return;
  Exact<unsigned char> back(size + 1);
  uint32_t n = static_cast<uint32_t>(size + 1);
  Check(CVAROProtocol::base64decode(encoded.data(), static_cast<uint32_t>(encoded.size()),
                                    back.get(), n) == 1 &&
            n == size && std::memcmp(back.get(), data, size) == 0,
        "decoding the encoding does not give the input back");
}

// ---- The code-page conversion ----

namespace codepage {

// The markup characters below 0x40: never a lead or trail byte, so each
// conversion keeps them one for one (an invalid pair never swallows the '<'
// after it, and no character becomes one of them). Other ASCII may come from
// a best-fit mapping ("\u00B3" becomes "3"), and bytes from 0x40 up may be
// the trail of a pair.
inline bool Markup(uint32_t c) {
  return c < 0x21 || c == '<' || c == '>' || c == '&' || c == '"' || c == '\'' || c == '=' ||
         c == '/' || c == '!' || c == ';';
}

template <class A, class B>
void CheckMarkupKept(const A* in, size_t inLength, const B* out, size_t outLength,
                     const char* direction) {
  size_t countIn[0x80] = {};
  size_t countOut[0x80] = {};
  for (size_t i = 0; i < inLength; ++i) {
    const uint32_t c = static_cast<uint32_t>(in[i]) & 0xFFFFu;
    if (c < 0x80 && Markup(c)) ++countIn[c];
  }
  for (size_t i = 0; i < outLength; ++i) {
    const uint32_t c = static_cast<uint32_t>(out[i]) & 0xFFFFu;
    if (c < 0x80 && Markup(c)) ++countOut[c];
  }
  for (int c = 0; c < 0x80; ++c)
    Check(countIn[c] == countOut[c], "a conversion lost or added a markup character",
          std::string(direction) + ": character " + std::to_string(c));
}

// The size contract of one direction: the size asked with no buffer, then
// buffers one short, exact, one more and of the input's size.
template <class In, class Out, class Fn>
std::vector<Out> Convert(const In* in, size_t length, Fn&& convert, const char* direction) {
  const size_t needed = convert(in, length, nullptr, 0);
  std::vector<Out> result;
  for (const size_t capacity :
       {needed == 0 ? 0 : needed - 1, needed, needed + 1, length, size_t{0}}) {
    Exact<Out> out(capacity);
    Check(convert(in, length, out.get(), capacity) == needed,
          "a conversion's size depends on the capacity", direction);
    const bool fits = needed <= capacity;
    for (size_t i = fits ? needed : 0; i < capacity; ++i)
      Check(static_cast<unsigned char>(out[i] & 0xFF) == 0xA5, "a conversion wrote beyond its size",
            direction);
    if (fits && capacity == needed) result.assign(out.get(), out.get() + needed);
  }
  return result;
}

}  // namespace codepage

// Both directions of the ANSI code page conversion on the input: bytes to
// wide text, and the input's byte pairs as UTF-16 units to bytes.
inline void FuzzCodePage(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::vector<WChar> wide = codepage::Convert<char, WChar>(
      bytes, size,
      [](const char* t, size_t n, WChar* o, size_t c) {
        return varo::platform::AnsiToWide(t, n, o, c);
      },
      "ANSI to wide");
  Check(wide.size() <= size, "more units than bytes");
  Check(size == 0 || !wide.empty(), "bytes converted to nothing");
  codepage::CheckMarkupKept(data, size, wide.data(), wide.size(), "ANSI to wide");
  Check(varo::AnsiToWide(bytes, size) == WString(wide.begin(), wide.end()),
        "the exported conversion gives other text");

  std::vector<WChar> units(size / 2);
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<WChar>(data[2 * i] | data[2 * i + 1] << 8);
  const std::vector<char> ansi = codepage::Convert<WChar, char>(
      units.data(), units.size(),
      [](const WChar* t, size_t n, char* o, size_t c) {
        return varo::platform::WideToAnsi(t, n, o, c);
      },
      "wide to ANSI");
  Check(ansi.size() <= 2 * units.size() && 2 * ansi.size() >= units.size(),
        "bytes out of proportion to the units");
  codepage::CheckMarkupKept(units.data(), units.size(), ansi.data(), ansi.size(), "wide to ANSI");
  Check(varo::WideToAnsi(units.data(), units.size()) == std::string(ansi.begin(), ansi.end()),
        "the exported conversion gives other bytes");
}

// ---- The builders ----

namespace builders {

// The catalogue's entries that are built from a record.
inline const std::vector<const varo::detail::Message*>& Entries() {
  static const std::vector<const varo::detail::Message*> entries = [] {
    std::vector<const varo::detail::Message*> out;
    for (const varo::detail::Message& m : varo::detail::Messages())
      if (m.ops.set != nullptr && m.recordSize > 0) out.push_back(&m);
    return out;
  }();
  return entries;
}

inline uint32_t Item(uint8_t selector) {
  return selector == 0xFF ? 4294967295u : selector == 0xFE ? 0x80000000u : selector % 6;
}

// A text of the input: its length in one byte (0xFF: in the next two, up to
// 1,199 units), then its bytes, cut at a NUL.
inline WString TakeText(Reader& in) {
  size_t length = in.Byte();
  if (length == 0xFF) length = in.U16() % 1200;
  length = std::min(length, in.Left());
  WString text = DecodeText(in.Rest(), length);
  for (size_t i = 0; i < length; ++i)
    in.Byte();
  const size_t nul = text.find(WChar(0));
  if (nul != WString::npos) text.resize(nul);
  return text;
}

// Bytes of the input, cut at a NUL (a text in the ANSI code page).
inline std::string TakeBytes(Reader& in) {
  const size_t length = std::min<size_t>(in.Byte(), in.Left());
  std::string bytes(reinterpret_cast<const char*>(in.Rest()), length);
  for (size_t i = 0; i < length; ++i)
    in.Byte();
  return bytes.substr(0, bytes.find('\0'));
}

// `count` records of type R from the input's bytes (missing bytes: 0xA5).
template <class R>
std::unique_ptr<Exact<R>> TakeRecords(Reader& in, size_t count) {
  auto records = std::make_unique<Exact<R>>(count);
  const size_t size = std::min(in.Left(), count * sizeof(R));
  std::memcpy(static_cast<void*>(records->get()), in.Rest(), size);
  for (size_t i = 0; i < size; ++i)
    in.Byte();
  return records;
}

// A builder into a caller buffer, by the size contract of GetProtocolBuf:
// four bytes learn the size, then exactly that many take the message.
// Returns the status and leaves the bytes (without their NUL) in `out`.
template <class Build>
int32_t Collect(const char* operation, std::string& out, Build&& build) {
  Exact<char> four(4);
  uint32_t length = 4;
  const int32_t status = Known(build(four.get(), length), operation);
  if (status != PTC_ERR_BUFFER) return status;
  uint32_t required = 0;
  std::memcpy(&required, four.get(), 4);
  Check(required > 4, "a size word of no more than its own size", operation);
  Exact<char> buffer(required);
  length = required;
  Check(build(buffer.get(), length) == PTC_OK && length == required,
        "a builder fails with the size it asked for", operation);
  Check(buffer[required - 1] == 0, "built bytes without their NUL", operation);
  out.assign(buffer.get(), required - 1);
  return PTC_OK;
}

// A text value as its mirror read gives it back: through the ANSI code page,
// then unescaped by the read (params::ReadBack: a value holding "&amp;"
// reads as "&", as every value that SetParam writes).
inline WString ThroughAnsi(const WString& text) {
  const std::string bytes = varo::WideToAnsi(text.data(), text.size());
  return params::ReadBack(varo::AnsiToWide(bytes.data(), bytes.size()));
}

// The working document's message as the receiver gets it: its ANSI bytes
// parsed by a terminal.
inline void Receive(CCltProtocol& sender, CCltProtocol& receiver, const char* operation) {
  CheckIndex(sender, "index broken by a builder");
  std::string bytes;
  Check(Known(sender.GetProtocolBuf(bytes), "GetProtocolBuf") == PTC_OK,
        "a built message "
        "cannot be collected",
        operation);
  Check(receiver.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())) == PTC_OK,
        "a built message does not parse", operation);
}

inline void Mirrors(bool ok, const char* operation, const std::string& detail = std::string()) {
  Check(ok, "the mirror read does not give back what the builder wrote",
        operation + ("\n" + detail));
}

// The heartbeat builder on four texts (manufacturer, type, serial number,
// MAC address; wide or ANSI) and its mirror read into `read`; false when the
// builder refused them.
template <class Text>
bool HeartBeat(const char* operation, const Text (&values)[4], WString (&read)[4]) {
  CCltProtocol sender, receiver;
  std::string bytes;
  if (Collect(operation, bytes, [&](char* b, uint32_t& l) {
        return sender.SetHeartBeatParam(b, l, values[0].c_str(), values[1].c_str(),
                                        values[2].c_str(), values[3].c_str());
      }) != PTC_OK)
    return false;
  Mirrors(receiver.GetHeartBeatInfo(bytes.data(), static_cast<uint32_t>(bytes.size()), read[0],
                                    read[1], read[2], read[3]) == PTC_OK,
          operation);
  return true;
}

// The builders that no record of the catalogue drives, each followed by its
// mirror read. Returns false for a selector beyond them.
inline bool ExplicitBuilder(uint32_t which, Reader& in) {
  CCltProtocol sender, receiver;
  const int32_t cmd = static_cast<int16_t>(in.U16());
  std::string bytes;
  switch (which) {
    case 0: {
      const WString values[4] = {TakeText(in), TakeText(in), TakeText(in), TakeText(in)};
      WString read[4];
      if (!HeartBeat("SetHeartBeatParam", values, read)) return true;
      for (int i = 0; i < 4; ++i)
        Mirrors(read[i] == ThroughAnsi(values[i]), "SetHeartBeatParam",
                "wrote " + Narrow(values[i]) + ", read " + Narrow(read[i]));
      return true;
    }
    case 1: {
      const std::string values[4] = {TakeBytes(in), TakeBytes(in), TakeBytes(in), TakeBytes(in)};
      WString read[4];
      HeartBeat("SetHeartBeatParam(ANSI)", values, read);
      return true;
    }
    case 2: {
      const auto info = TakeRecords<TermBaseInfo>(in, 1);
      const char* op = "SetTermBaseInfoResponseParam";
      if (Collect(op, bytes, [&](char* b, uint32_t& l) {
            return sender.SetTermBaseInfoResponseParam(b, l, info->get());
          }) != PTC_OK)
        return true;
      const WString text = varo::AnsiToWide(bytes.data(), bytes.size());
      Exact<TermBaseInfo> read(1);
      Mirrors(receiver.GetTermBaseInfoResponseParam(text.c_str(), 1, read.get()) == PTC_OK, op);
      return true;
    }
    case 3: {
      const uint32_t count = in.Byte() % 4;
      const auto records = TakeRecords<tagTermSWInfo>(in, count);
      const char* op = "SetTermSWInfoResponseParam";
      if (Collect(op, bytes, [&](char* b, uint32_t& l) {
            return sender.SetTermSWInfoResponseParam(b, l, records->get(), count);
          }) != PTC_OK)
        return true;
      const WString text = varo::AnsiToWide(bytes.data(), bytes.size());
      Exact<tagTermSWInfo> read(count + 1);
      uint32_t n = count + 1;
      Mirrors(receiver.GetTermSWInfoResponseParam(text.c_str(), 1, read.get(), n) == PTC_OK &&
                  n == count,
              op);
      return true;
    }
    case 4: {
      uint32_t counts[7];
      for (uint32_t& c : counts)
        c = in.Byte() % 3;
      const auto cpus = TakeRecords<TermCpuInfo>(in, counts[0]);
      const auto sound = TakeRecords<TermSoundCardInfo>(in, counts[1]);
      const auto display = TakeRecords<TermDisplayCardInfo>(in, counts[2]);
      const auto memories = TakeRecords<TermMemoryInfo>(in, counts[3]);
      const auto logical = TakeRecords<TermLogicalDiskInfo>(in, counts[4]);
      const auto physical = TakeRecords<TermPhysicalDiskInfo>(in, counts[5]);
      const auto network = TakeRecords<TermNetworkCardInfo>(in, counts[6]);
      TermHWInfo info;
      info.cpus = cpus->get();
      info.cpuCount = counts[0];
      info.soundCards = sound->get();
      info.soundCardCount = counts[1];
      info.displayCards = display->get();
      info.displayCardCount = counts[2];
      info.memories = memories->get();
      info.memoryCount = counts[3];
      info.logicalDisks = logical->get();
      info.logicalDiskCount = counts[4];
      info.physicalDisks = physical->get();
      info.physicalDiskCount = counts[5];
      info.networkCards = network->get();
      info.networkCardCount = counts[6];
      const char* op = "SetTermHWInfoResponseParam";
      if (Collect(op, bytes, [&](char* b, uint32_t& l) {
            return sender.SetTermHWInfoResponseParam(b, l, &info);
          }) != PTC_OK)
        return true;
      const WString text = varo::AnsiToWide(bytes.data(), bytes.size());
      Mirrors(receiver.TermHWInfoResponseInit(text.c_str(), 1) == PTC_OK, op);
      if (counts[0] == 0) return true;
      Exact<TermCpuInfo> read(counts[0]);
      uint32_t n = counts[0];
      Mirrors(receiver.GetTermCpuResponseParam(read.get(), n) == PTC_OK && n == counts[0], op);
      return true;
    }
    case 5: {
      const uint32_t termType = in.Byte() % 6, time = in.U32();
      if (Known(sender.SetSearchCmdParam(cmd, termType, time), "SetSearchCmdParam") != PTC_OK)
        return true;
      Receive(sender, receiver, "SetSearchCmdParam");
      CSrvProtocol server;
      int32_t code = 0;
      uint8_t type = 0;
      uint32_t count = 0, t1 = 0, t2 = 0;
      const WString& text = receiver.GetDocText();
      server.GetProtocolHeadInfo(text.c_str(), 1, code, type, count);
      Mirrors(server.GetSearchCmdParam(t1, t2) == PTC_OK && t1 == termType && t2 == time,
              "SetSearchCmdParam");
      return true;
    }
    case 6: {
      const uint32_t dbid = in.U32();
      if (Known(sender.SetTermSyncCmdParam(cmd, dbid), "SetTermSyncCmdParam") != PTC_OK)
        return true;
      Receive(sender, receiver, "SetTermSyncCmdParam");
      CSrvProtocol server;
      int32_t code = 0;
      uint8_t type = 0;
      uint32_t count = 0, read = 0;
      server.GetProtocolHeadInfo(receiver.GetDocText().c_str(), 1, code, type, count);
      Mirrors(server.GetTermSyncCmdParam(&read) == PTC_OK && read == dbid, "SetTermSyncCmdParam");
      return true;
    }
    case 7: {
      const uint32_t pid = in.U32();
      if (Known(sender.SetKillProcessParam(cmd, pid), "SetKillProcessParam") != PTC_OK) return true;
      Receive(sender, receiver, "SetKillProcessParam");
      uint32_t read = 0;
      Mirrors(receiver.GetKillProcessParam(read) == PTC_OK && read == pid, "SetKillProcessParam");
      return true;
    }
    case 8: {
      const auto info = TakeRecords<RmtSendMsgParam>(in, 1);
      if (Known(sender.SetRmtSendMsgParam(cmd, info->get()), "SetRmtSendMsgParam") != PTC_OK)
        return true;
      Receive(sender, receiver, "SetRmtSendMsgParam");
      Exact<RmtSendMsgParam> read(1);
      Mirrors(receiver.GetRmtSendMsgParam(read.get()) == PTC_OK, "SetRmtSendMsgParam");
      return true;
    }
    case 9: {
      const WString name = TakeText(in);
      if (Known(sender.SetModifyTermNameParam(cmd, name.c_str()), "SetModifyTermNameParam") !=
          PTC_OK)
        return true;
      Receive(sender, receiver, "SetModifyTermNameParam");
      Exact<WChar> read(name.size() + 1);
      Mirrors(receiver.GetModifyTermNameParam(read.get(), static_cast<uint32_t>(name.size() + 1)) ==
                      PTC_OK &&
                  WString(read.get()) == ThroughAnsi(name),
              "SetModifyTermNameParam",
              "wrote " + Narrow(name) + ", read " + Narrow(WString(read.get())));
      return true;
    }
    case 10:
    case 11: {
      const bool users = which == 10;
      const char* op = users ? "SetRequestUsersParam" : "SetRequestMacsParam";
      const WString section = get_ops::Sections()[in.Byte() % get_ops::Sections().size()];
      varo::WStringArray values(in.Byte() % 4);
      for (WString& v : values)
        v = TakeText(in);
      // Without a message begun, the list is written (and noted) all the same;
      // a section with an empty segment names elements as a path with one
      // does (params::Path), which need not parse again.
      const bool begun = in.Byte() % 2 == 0;
      if (begun) sender.StartMessage(cmd);
      const bool plain = !section.empty() && section.front() != '\\' && section.back() != '\\' &&
                         section.find(Wide("\\\\")) == WString::npos;
      if (Known(users ? sender.SetRequestUsersParam(section, &values)
                      : sender.SetRequestMacsParam(section, &values),
                op) != PTC_OK ||
          !begun || !plain)
        return true;
      Receive(sender, receiver, op);
      varo::WStringArray read;
      Mirrors((users ? receiver.GetRequestUsers(section, &read)
                     : receiver.GetRequestMacs(section, &read)) == PTC_OK,
              op);
      Mirrors(read.size() == values.size(), op);
      for (size_t i = 0; i < read.size(); ++i)
        Mirrors(read[i] == ThroughAnsi(values[i]), op,
                "wrote " + Narrow(values[i]) + ", read " + Narrow(read[i]));
      return true;
    }
    case 12:
    case 13: {
      const bool ranges = which == 13;
      const char* op = ranges ? "SetDestRangeParam" : "SetDestParam";
      const uint8_t type = in.Byte();
      varo::DWordArray values(in.Byte() % 6);
      for (uint32_t& v : values)
        v = in.U32();
      if (in.Byte() % 2 == 0) sender.StartMessage(cmd);
      if (Known(
              ranges ? sender.SetDestRangeParam(type, &values) : sender.SetDestParam(type, &values),
              op) != PTC_OK)
        return true;
      Receive(sender, receiver, op);
      CSrvProtocol server;
      int32_t code = 0;
      uint8_t readType = 0;
      uint32_t count = 0;
      Mirrors(server.GetProtocolHeadInfo(receiver.GetDocText().c_str(), 1, code, readType, count) ==
                  PTC_OK,
              op);
      if (!ranges) {
        varo::DWordArray read;
        Mirrors(server.GetAllDest(count, &read) == PTC_OK && read == values, op);
        return true;
      }
      for (uint32_t i = 0; i + 1 < values.size(); i += 2) {
        uint32_t first = 0, last = 0;
        Mirrors(server.GetIPSeg(i, first, last) == PTC_OK && first == values[i] &&
                    last == values[i + 1],
                op);
      }
      return true;
    }
    default:
      return false;
  }
}

constexpr uint32_t kExplicitBuilders = 14;

}  // namespace builders

// Every builder on values from the input: the catalogue's record builders
// on a record made of the input's bytes (texts without a NUL, numbers at any
// value), as a first item or continuing one; then the builders of the
// messages the library reads, with their own arguments. Each is checked by
// its status, the index, the size contract of its bytes, that the message
// parses again (into the same index) and that its mirror read takes it, for
// the builders of received messages value for value. Layout: builder (one
// byte), then for a record builder the item number, command code (two
// bytes), whether the first item is built before (one byte) and the
// record's bytes (cut to its size; missing bytes read as 0xA5), for the
// others the command code (two bytes) and their arguments.
inline void FuzzBuilders(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const uint32_t which =
      in.Byte() % static_cast<uint32_t>(builders::Entries().size() + builders::kExplicitBuilders);
  if (which >= builders::Entries().size()) {
    builders::ExplicitBuilder(which - static_cast<uint32_t>(builders::Entries().size()), in);
    return;
  }
  const varo::detail::Message& m = *builders::Entries()[which];
  const uint32_t item = builders::Item(in.Byte());
  const uint16_t code = in.U16();
  const int32_t cmd = m.callerCommand ? static_cast<int32_t>(static_cast<int16_t>(code)) : m.cmd;
  const bool continued = in.Byte() % 2 == 1;
  Exact<unsigned char> record(m.recordSize);
  std::memcpy(record.get(), in.Rest(), std::min(in.Left(), m.recordSize));

  CCltProtocol clt;
  if (continued) Known(m.ops.set(clt, cmd, 1, record.get()), m.Build()->name);
  const int32_t status = Known(m.ops.set(clt, cmd, item, record.get()), m.Build()->name);
  CheckIndex(clt, "index broken by a builder");
  Check(clt.LastDiagnostic().status == status, "the diagnostic's status is not the call's",
        m.Build()->name);
  if (status != PTC_OK) return;
  const std::string bytes = params::Serialize(clt);
  CPtcParse again;
  Check(again.ParseMessage(clt.GetDocText().c_str()) == PTC_OK, "a built message does not parse",
        m.Build()->name);
  CheckSameIndex(clt, again, "a built message re-parses into another index");
  if (m.ops.get != nullptr) {
    CCltProtocol reader;
    Known(reader.ParseInitAnsi(bytes.data(), static_cast<uint32_t>(bytes.size())), "ParseInitAnsi");
    Exact<unsigned char> out(m.recordSize);
    Known(m.ops.get(reader, item, out.get()), m.Read()->name);
    CheckIndex(reader, "index broken by the read of a built message");
  }
}

// ---- Diagnostics ----

namespace diagnostics {

// What every diagnostic holds: the call's status, its operation's name, and
// for each entry words for its cause and a place that lies in the text, its
// line and column agreeing with its offset.
inline void CheckDiagnostic(const CPtcXml& doc, int32_t status, const char* operation) {
  const varo::Diagnostic& d = doc.LastDiagnostic();
  Check(d.status == status, "the diagnostic's status is not the call's",
        std::string(operation) + ": " + std::to_string(d.status) + " for " +
            std::to_string(status) + " (diagnostic of " +
            (d.operation != nullptr ? d.operation : "null") + ")");
  Check(d.operation != nullptr && std::strcmp(d.operation, operation) == 0,
        "the diagnostic names another operation",
        std::string(operation) + ": " + (d.operation != nullptr ? d.operation : "null"));
  const WString& text = doc.GetDocText();
  for (const varo::DiagnosticEntry& e : d.entries) {
    const char* cause = varo::DescribeCause(e.cause);
    Check(cause != nullptr && cause[0] != 0, "an entry's cause has no words", operation);
    Check(e.field != nullptr, "an entry without a field name", operation);
    Check(!varo::FormatDiagnosticEntry(e).empty(), "an entry formats as nothing", operation);
    if (e.offset == varo::DiagnosticEntry::kNowhere) {
      Check(e.line == 0 && e.column == 0, "an entry without a place has a line", operation);
      continue;
    }
    const std::string where = std::string(operation) + ": offset " + std::to_string(e.offset) +
                              ", line " + std::to_string(e.line) + ", column " +
                              std::to_string(e.column) + ", text of " + std::to_string(text.size());
    Check(e.offset <= text.size(), "an entry's place lies beyond the text", where);
    Check(e.line >= 1 && e.column >= 1 && e.column <= e.offset + 1,
          "an entry's line and column do not fit its offset", where);
    size_t breaks = 0;
    for (size_t i = 0; i < e.offset; ++i)
      breaks += text[i] == '\n' || text[i] == '\r';
    Check(e.line <= breaks + 1, "an entry's line lies beyond its offset", where);
    Check(e.line != 1 || e.column == e.offset + 1, "a first line's column is not its offset",
          where);
  }
  Check(!varo::FormatDiagnostic(d).empty(), "a diagnostic formats as nothing", operation);
}

}  // namespace diagnostics

// The diagnostics of the parse and of one catalogue read of the message from
// the rest of the input (once with the object as its working document, once
// redirected), then of the engine's own parse. Layout: the read (one byte),
// the item number (one byte), then the message.
inline void FuzzDiagnostics(const uint8_t* data, size_t size) {
  static const std::vector<const varo::detail::Message*> reads = [] {
    std::vector<const varo::detail::Message*> out;
    for (const varo::detail::Message& m : varo::detail::Messages())
      if (m.ops.get != nullptr && m.recordSize > 0) out.push_back(&m);
    return out;
  }();
  Reader in(data, size);
  const varo::detail::Message& m = *reads[in.Byte() % reads.size()];
  const uint32_t item = builders::Item(in.Byte());
  const WString text = DecodeText(in.Rest(), in.Left());

  CCltProtocol clt;
  const int32_t parsed = Known(clt.ParseInit(text.c_str(), text.empty() ? 0 : 1), "ParseInit");
  diagnostics::CheckDiagnostic(clt, parsed, "ParseInit");
  Exact<unsigned char> record(m.recordSize);
  const int32_t status = Known(m.ops.get(clt, item, record.get()), m.Read()->name);
  diagnostics::CheckDiagnostic(clt, status, m.Read()->name);

  if (m.document == varo::detail::DocumentUsed::Working) {
    CCltProtocol redirected;
    redirected.SetPtcParse(&clt);
    const int32_t again = Known(m.ops.get(redirected, item, record.get()), m.Read()->name);
    Check(again == status, "a redirected read gives another status", m.Read()->name);
  }

  CPtcXml doc;
  const bool wellFormed = doc.SetDocText(text.c_str());
  const varo::Diagnostic& d = doc.LastDiagnostic();
  Check(wellFormed == d.entries.empty() || text.empty(),
        "the parse's diagnostic and its result disagree", Narrow(doc.GetParseError()));
  for (const varo::DiagnosticEntry& e : d.entries)
    Check(e.offset == varo::DiagnosticEntry::kNowhere || e.offset <= text.size(),
          "a parse problem lies beyond the text");
}

// ---- Received text from bytes: ANSI and UTF-8 ----

// A received message: parsed, read whole, its command and result read, its
// serialization by the size contract; when its ANSI bytes convert back to the
// same text, they parse again into the same index.
inline void ReceiveMessage(const WString& text) {
  CCltProtocol clt;
  const int32_t parsed = Known(clt.ParseInit(text.c_str(), text.empty() ? 0 : 1), "ParseInit");
  if (!clt.GetDocText().empty()) {  // a refused text leaves no index to walk
    CheckIndex(clt, "index broken by the parse of received text");
    ReadEverything(clt);
  }
  int32_t value = 0;
  Known(clt.GetCmd(value), "GetCmd");
  Known(clt.GetResult(value), "GetResult");
  if (parsed != PTC_OK) return;
  const std::string bytes = params::Serialize(clt);
  const WString back = varo::AnsiToWide(bytes.data(), bytes.size());
  if (back != clt.GetDocText()) return;
  CCltProtocol again;
  Check(again.ParseInit(back.c_str(), 1) == PTC_OK, "a serialized message does not parse again");
  CheckSameIndex(clt, again, "a serialized message re-parses into another index");
}

namespace received {

// ParseInitAnsi or ParseInitUtf8 of the bytes against ParseInit of their
// conversion `wide` (up to a NUL among the bytes): the same status, text
// and index; every place of the diagnostic in the bytes too, no nearer the
// start than in the text and at most `widest` bytes a unit.
template <class Parse>
void AgainstConversion(const uint8_t* data, size_t size, const WString& wide, size_t widest,
                       const char* operation, Parse&& parse) {
  CCltProtocol direct;
  const int32_t status = Known(parse(direct), operation);
  diagnostics::CheckDiagnostic(direct, status, operation);
  for (const varo::DiagnosticEntry& e : direct.LastDiagnostic().entries) {
    if (e.byteOffset < 0) continue;
    const uint64_t bytes = static_cast<uint64_t>(e.byteOffset);
    Check(bytes <= size, "a place beyond the bytes",
          std::string(operation) + ": byte " + std::to_string(bytes) + " of " +
              std::to_string(size) + ", unit " + std::to_string(e.offset) + ", " +
              varo::FormatDiagnosticEntry(e));
    if (e.offset != varo::DiagnosticEntry::kNowhere)
      Check(bytes >= e.offset && bytes <= uint64_t{widest} * e.offset,
            "a place's byte offset does not fit its offset in the text",
            std::string(operation) + ": unit " + std::to_string(e.offset) + ", byte " +
                std::to_string(bytes));
  }
  if (size == 0) {
    Check(status == PTC_ERR_PARAM, "no bytes, yet no PTC_ERR_PARAM", operation);
    return;
  }
  if (wide.empty()) return;
  CCltProtocol converted;
  Check(converted.ParseInit(wide.c_str(), 1) == status,
        "parsing the bytes and parsing their conversion differ", operation);
  Check(direct.GetDocText() == converted.GetDocText(), "the bytes parse into another text",
        operation);
  if (!direct.GetDocText().empty()) CheckSameIndex(direct, converted, operation);
  (void)data;
}

inline size_t UpToNul(const uint8_t* data, size_t size) {
  const void* nul = std::memchr(data, 0, size);
  return nul == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
}

}  // namespace received

// The input as a message's ANSI bytes: ParseInitAnsi against the library's
// conversion and ParseInit, then the received message's reads and
// serialization.
inline void FuzzAnsiInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const WString wide = varo::AnsiToWide(bytes, received::UpToNul(data, size));
  received::AgainstConversion(data, size, wide, 2, "ParseInitAnsi", [&](CCltProtocol& clt) {
    return clt.ParseInitAnsi(bytes, static_cast<uint32_t>(size));
  });
  ReceiveMessage(wide);
}

namespace utf8 {

// `units` with each unpaired surrogate as U+FFFD.
inline WString Paired(const WString& units) {
  WString out = units;
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t u = static_cast<uint32_t>(out[i]) & 0xFFFFu;
    const uint32_t next = i + 1 < out.size() ? static_cast<uint32_t>(out[i + 1]) & 0xFFFFu : 0;
    if (u >= 0xD800 && u <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
      ++i;
    else if (u >= 0xD800 && u <= 0xDFFF)
      out[i] = static_cast<WChar>(0xFFFD);
  }
  return out;
}

}  // namespace utf8

// The UTF-8 conversions on the input (as bytes, and its byte pairs as UTF-16
// units): no more units than bytes, and wide text through UTF-8 and back
// unchanged but for its unpaired surrogates; then the input as a message's
// UTF-8 bytes: ParseInitUtf8 against the conversion and ParseInit, the
// received message's reads and serialization.
inline void FuzzUtf8Input(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const WString wide = varo::Utf8ToWide(bytes, size);
  Check(wide.size() <= size, "more units than bytes");
  Check(size == 0 || !wide.empty(), "bytes converted to nothing");
  Check(utf8::Paired(wide) == wide, "UTF-8 converted into an unpaired surrogate");
  const std::string encoded = varo::WideToUtf8(wide.data(), wide.size());
  Check(varo::Utf8ToWide(encoded.data(), encoded.size()) == wide,
        "wide text through UTF-8 and back changed");

  WString units(size / 2, WChar(0));
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<WChar>(data[2 * i] | data[2 * i + 1] << 8);
  const std::string utf8 = varo::WideToUtf8(units.data(), units.size());
  Check(utf8.size() <= 3 * units.size(), "more than three bytes a unit");
  Check(varo::Utf8ToWide(utf8.data(), utf8.size()) == utf8::Paired(units),
        "wide text through UTF-8 and back changed beyond its unpaired surrogates");

  const WString message = varo::Utf8ToWide(bytes, received::UpToNul(data, size));
  received::AgainstConversion(data, size, message, 3, "ParseInitUtf8", [&](CCltProtocol& clt) {
    return clt.ParseInitUtf8(bytes, static_cast<uint32_t>(size));
  });
  ReceiveMessage(message);
}

// ---- The fast paths against the general steps ----

namespace fast_paths {

using Paths = varo::detail::XmlDocument::FastPaths;

// What a parse left: its outcome, every record byte for byte, the first
// problem and every problem.
inline std::string ParseOutcome(const varo::detail::XmlDocument& doc,
                                varo::detail::XmlDocument::TextTaken taken) {
  std::string out = "taken " + std::to_string(static_cast<int>(taken)) + " error " +
                    Narrow(doc.GetParseError()) + "\n";
  for (varo::ElementPos pos = 0; pos < doc.GetUsedRecords(); ++pos) {
    const varo::detail::ElementRecord& r = doc.GetRecord(pos);
    out.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  for (const varo::detail::XmlDocument::ParseProblem& p : doc.GetParseProblems())
    out += std::to_string(static_cast<int>(p.kind)) + " " + std::to_string(p.offset) + " " +
           std::to_string(p.nameStart) + " " + std::to_string(p.nameLength) + " " + p.word + "\n";
  return out;
}

// What a read left: its status, the record's bytes, the diagnostic, the
// navigation and the document's text.
inline std::string ReadOutcome(const CCltProtocol& clt, int32_t status,
                               const std::vector<unsigned char>& record) {
  std::string out = std::to_string(status) + " ";
  static const char kHex[] = "0123456789abcdef";
  for (unsigned char byte : record) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  for (const varo::DiagnosticEntry& e : clt.LastDiagnostic().entries)
    out += "\n" + std::to_string(static_cast<int>(e.cause)) + " " +
           std::to_string(static_cast<int>(e.effect)) + " " + Narrow(e.path) + " " + e.field + " " +
           std::to_string(e.value) + " " + std::to_string(e.limit) + " " +
           std::to_string(e.stored) + " " + std::to_string(e.offset) + " " +
           std::to_string(e.line) + " " + std::to_string(e.column);
  out += "\nat " + std::to_string(clt.GetParentPos()) + " " + std::to_string(clt.GetCurrentPos()) +
         " " + std::to_string(clt.GetChildPos());
  return out;
}

}  // namespace fast_paths

// The engine's fast paths against its general steps, which they must match
// exactly: the text parsed (its NUL units included) with the fast path of
// every instruction set and with none gives the same records byte for byte,
// the same first problem and problems; then every record read of the
// catalogue, of item n and n + 1 (n: the first byte), with the fast reads
// and without gives the same status, record, diagnostic and navigation.
inline void FuzzFastPaths(const uint8_t* data, size_t size) {
  using fast_paths::Paths;
  Reader in(data, size);
  const uint32_t item = in.Byte();
  const WString text = DecodeText(in.Rest(), in.Left());

  varo::detail::XmlDocument general;
  general.SetFastPaths(Paths::Off);
  const std::string parsed =
      fast_paths::ParseOutcome(general, general.SetDocText(text.data(), text.size()));
  for (Paths paths : {Paths::Scalar, Paths::Sse2, Paths::Avx2}) {
    varo::detail::XmlDocument fast;
    fast.SetFastPaths(paths);
    Check(fast_paths::ParseOutcome(fast, fast.SetDocText(text.data(), text.size())) == parsed,
          "a fast path parsed otherwise than the general steps",
          "fast paths " + std::to_string(static_cast<int>(paths)));
  }

  CCltProtocol fast, slow;
  varo::detail::Own(slow).xml.SetFastPaths(Paths::Off);
  const int32_t received = fast.ParseInit(text.c_str(), 1);
  Check(received == slow.ParseInit(text.c_str(), 1), "ParseInit differs with the fast paths");
  if (received == PTC_ERR_PARAM) return;
  for (const varo::detail::Message& m : varo::detail::Messages()) {
    if (m.ops.get == nullptr) continue;
    for (uint32_t k = item; k <= item + 1; ++k) {
      std::vector<unsigned char> a(m.recordSize, 0x5A), b(m.recordSize, 0x5A);
      const int32_t sa = m.ops.get(fast, k, a.data());
      const int32_t sb = m.ops.get(slow, k, b.data());
      const std::string got = fast_paths::ReadOutcome(fast, sa, a);
      const std::string want = fast_paths::ReadOutcome(slow, sb, b);
      Check(got == want, "a read differs with the fast paths",
            std::string(m.name) + " item " + std::to_string(k) + "\nfast: " + got +
                "\ngeneral: " + want);
    }
  }
}

}  // namespace varo_fuzz

#endif  // VARO_FUZZ_FUZZ_SUPPORT_H
