// The typed parameter tree under data\param.
//
// Values are escaped once more than element text needs, so that after the
// engine decodes references on reading, one more unescape gives the value
// back: '<' travels as "&amp;lt;". This double form is part of the wire format.
#include "protocol/param_tree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "protocol/keys.h"
#include "protocol/values.h"
#include "xml/chars.h"
#include "xml/escape_scan.h"
#include "xml/references.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {
namespace {

const WChar kBackslash = '\\';
const WChar kDataParam[] = VARO_W("data\\param");

// The length of the name of letters, digits and '#' after the '&' at
// `amp`, when at most 9 units of it end in ';' (the shape of a reference:
// "&x;", "&#;", "&AElig;"); npos otherwise ("&lang=", a lone '&').
template <class Units>
size_t ReferenceShape(const Units& text, size_t amp, size_t end) {
  const size_t stop = end < amp + 11 ? end : amp + 11;
  for (size_t k = amp + 1; k < stop; ++k) {
    if (text[k] == ';') return k - amp - 1;
    if (!ReferenceNameUnit(text[k])) break;
  }
  return static_cast<size_t>(-1);
}

// The value's unescaping: "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;"
// replaced in five passes in this order. Done here in one pass, as a stream,
// with the same result: the first two passes and the last two find only
// what the text held, except that an "&amp;" turned into '&' by the third
// pass can start an "&apos;" or "&quot;" for the fourth or fifth
// ("&amp;apos;" gives '\''), never an "&lt;" or "&gt;" (their passes came
// before). Units after a '&' wait in a window of at most 10 (the longest
// escape) until the escape they form, or that they form none, is certain.
//
// It is a sink of DecodeReferences (the engine's first unescaping feeds it
// as it decodes, so that a value read is decoded in one pass), and its
// writes never overtake its reads, so that it also unescapes in place.
class WireUnescaper {
 public:
  explicit WireUnescaper(WChar* out) : out_(out) {}
  void Reserve(size_t) {}
  // A run of units that holds no '&'.
  void Append(const WChar* from, const WChar* to) {
    while (pending_ != 0 && from < to)
      Take(*from++);
    const size_t n = static_cast<size_t>(to - from);
    if (n != 0) std::memmove(out_, from, n * sizeof(WChar));  // in place, out_ lags behind
    out_ += n;
  }
  void Push(WChar c) { Take(c); }
  // A reference that is none, kept as text at `at` (see DecodeReferences).
  void Unresolved(const WChar* at) {
    if (unresolved_++ == 0) firstUnresolved_ = at;
  }
  uint64_t unresolved() const { return unresolved_; }
  const WChar* firstUnresolved() const { return firstUnresolved_; }
  // Settles what waits at the end of the text; returns the end of the output.
  WChar* Finish() {
    Resolve(true);
    return out_;
  }

 private:
  enum class Tri : uint8_t { No, Yes, Maybe };
  struct Decision {
    bool settled;
    WChar unit;
    int consumed;
  };

  void Take(WChar c) {
    if (pending_ == 0 && c != '&') {
      *out_++ = c;
      return;
    }
    window_[pending_++] = c;
    Resolve(false);
  }
  // Whether the window holds `pattern` at `at`: Maybe while the units that
  // would tell have not come yet.
  Tri Has(int at, const char* pattern, bool atEnd) const {
    for (int k = 0; pattern[k] != '\0'; ++k) {
      if (at + k >= pending_) return atEnd ? Tri::No : Tri::Maybe;
      if (window_[at + k] != static_cast<WChar>(pattern[k])) return Tri::No;
    }
    return Tri::Yes;
  }
  // The escape at the window's '&', in the passes' order.
  Decision Decide(bool atEnd) const {
    static const struct {
      const char* pattern;
      WChar unit;
    } kPlain[] = {{"&lt;", '<'}, {"&gt;", '>'}}, kAfterAmp[] = {{"&apos;", '\''}, {"&quot;", '"'}};
    Tri t;
    for (const auto& e : kPlain)
      if ((t = Has(0, e.pattern, atEnd)) != Tri::No)
        return {t == Tri::Yes, e.unit, static_cast<int>(std::strlen(e.pattern))};
    if ((t = Has(0, "&amp;", atEnd)) != Tri::No) {
      if (t == Tri::Maybe) return {false, 0, 0};
      for (const auto& e : kAfterAmp)  // "&amp;apos;" and "&amp;quot;"
        if ((t = Has(5, e.pattern + 1, atEnd)) != Tri::No) return {t == Tri::Yes, e.unit, 10};
      return {true, '&', 5};
    }
    for (const auto& e : kAfterAmp)
      if ((t = Has(0, e.pattern, atEnd)) != Tri::No) return {t == Tri::Yes, e.unit, 6};
    return {true, '&', 1};
  }
  void Resolve(bool atEnd) {
    while (pending_ > 0) {
      Decision d{true, window_[0], 1};
      if (window_[0] == '&') d = Decide(atEnd);
      if (!d.settled) return;
      *out_++ = d.unit;
      pending_ -= d.consumed;
      for (int k = 0; k < pending_; ++k)
        window_[k] = window_[k + d.consumed];
    }
  }

  WChar* out_;
  WChar window_[10];
  int pending_ = 0;
  uint64_t unresolved_ = 0;
  const WChar* firstUnresolved_ = nullptr;
};

// Unescapes `length` units of `text` in place; returns the new length.
size_t UnescapeInPlace(WChar* text, size_t length) {
  WireUnescaper wire(text);
  const WChar* end = text + length;
  for (const WChar* p = text; p < end;) {
    const WChar* amp = scan::FindEither(p, end, '&', '&');
    wire.Append(p, amp);
    if (amp == end) break;
    wire.Push('&');
    p = amp + 1;
  }
  return static_cast<size_t>(wire.Finish() - text);
}

void UnescapeValue(WString& text) {
  const size_t first = text.find('&');
  if (first == WString::npos) return;
  text.resize(first + UnescapeInPlace(&text[first], text.size() - first));
}

// Maps a `type` attribute to its code; other letters leave `type` unchanged.
void ReadTypeLetter(const WString& letter, uint8_t& type) {
  if (letter.size() != 1) return;
  switch (letter[0]) {
    case 'r':
      type = PARAM_BRANCH;
      break;
    case 's':
      type = PARAM_STRING;
      break;
    case 'i':
      type = PARAM_INT;
      break;
    case 'f':
      type = PARAM_FLOAT;
      break;
    default:
      break;
  }
}

const WChar* TypeLetter(uint8_t type) {
  static const WChar* const kLetters[] = {VARO_W("r"), VARO_W("s"), VARO_W("i"),
                                          VARO_W("f"), VARO_W("b"), VARO_W("o")};
  return type <= PARAM_OPTION ? kLetters[type] : VARO_W("");
}

// Copies `value` and a NUL into a caller buffer of `capacity` units;
// PTC_ERR_BUFFER (buffer untouched) when it does not fit.
int32_t CopyOut(const WString& value, WChar* buffer, int32_t capacity) {
  if (capacity <= 0 || value.size() >= static_cast<size_t>(capacity)) return PTC_ERR_BUFFER;
  std::memcpy(buffer, value.data(), value.size() * sizeof(WChar));
  buffer[value.size()] = 0;
  return PTC_OK;
}

// Values may be passwords: the reusable buffer keeps no copy between calls.
void Wipe(WString& value) {
  std::fill(value.begin(), value.end(), WChar(0));
  value.clear();
}

// Copies the value read into the caller's buffer and wipes the read buffer.
int32_t HandOver(WString& value, WChar* buffer, int32_t capacity) {
  const int32_t status = CopyOut(value, buffer, capacity);
  Wipe(value);
  return status;
}

// What XML 1.0 takes in a name: NameStartChar, and NameChar after it (the
// ranges of the fifth edition; a character beyond the BMP is a pair).
bool StartsName(uint32_t c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool ContinuesName(uint32_t c) {
  return StartsName(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

}  // namespace

bool ParamTree::IsXmlName(const WChar* name, size_t length, size_t& bad) {
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = static_cast<uint32_t>(name[i]) & 0xFFFF;
    const size_t at = i;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length &&
        (static_cast<uint32_t>(name[i + 1]) & 0xFC00) == 0xDC00)
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(name[++i]) & 0x3FF);
    if (!(at == 0 ? StartsName(c) : ContinuesName(c))) {
      bad = at;
      return false;
    }
  }
  bad = length;
  return length != 0;
}

void ParamTree::NoteNotAName(const WChar* given, size_t length, size_t bad) {
  if (DiagnosticEntry* e = NewEntry(report_, DiagnosticCause::NotAName, DiagnosticEffect::Failed)) {
    SetPath(*e, WString(given, length), nullptr);
    e->value = bad;
  }
}

bool ParamTree::CheckName(const WChar* name) {
  const WChar* given = name != nullptr ? name : VARO_W("");
  const size_t length = WideLength(given);
  size_t bad = 0;
  if (IsXmlName(given, length, bad)) return true;
  NoteNotAName(given, length, bad);
  return false;
}

bool ParamTree::CheckNames(const WChar* path) {
  const WChar* full = path != nullptr ? path : VARO_W("");
  return CheckNames(full, WideLength(full));
}

bool ParamTree::CheckNames(const WChar* full, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && full[i] != kBackslash) continue;
    size_t bad = 0;
    if (!IsXmlName(full + start, i - start, bad)) {
      NoteNotAName(full, length, start + bad);
      return false;
    }
    start = i + 1;
  }
  return true;
}

size_t ParamTree::FirstUnitNotCarried(const WChar* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint32_t c = static_cast<uint32_t>(text[i]) & 0xFFFF;
    if (c == 0) return i;  // a NUL ends the value on the wire
    if (c < 0xD800 || c >= 0xE000) continue;
    const bool pair =
        c < 0xDC00 && i + 1 < length && (static_cast<uint32_t>(text[i + 1]) & 0xFC00) == 0xDC00;
    if (!pair) return i;
    ++i;
  }
  // Through the code page and back, as the message travels.
  const std::string bytes = platform::WideToAnsiString(text, length);
  const WString back = platform::AnsiToWideString(bytes.data(), bytes.size());
  size_t same = scan::CommonPrefix(text, back.data(), std::min(length, back.size()));
  if (same < length || back.size() != length) return same;
  // Through the value's escaping and the read's unescaping: once decoded
  // as element text, the escaped value is the value with "&lt;" for '<' and
  // "&gt;" for '>'; the read then unescapes it.
  WString read;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '<' || text[i] == '>') {
      read.append(text[i] == '<' ? VARO_W("&lt;") : VARO_W("&gt;"));
    } else {
      read.push_back(text[i]);
    }
  }
  UnescapeValue(read);
  same = scan::CommonPrefix(text, read.data(), std::min(length, read.size()));
  return same < length || read.size() != length ? same : kCarried;
}

namespace {

// The wire's entity for one of the five units that a value escapes: '<' and
// '>' escaped once more ("&amp;lt;"), so that the reader's decoding of the
// element text leaves the entity for the value's own unescaping.
struct ValueEntity {
  const WChar* text;
  size_t length;
};

ValueEntity EntityOf(WChar c) {
  switch (c) {
    case '<':
      return {VARO_W("&amp;lt;"), 8};
    case '>':
      return {VARO_W("&amp;gt;"), 8};
    case '&':
      return {VARO_W("&amp;"), 5};
    case '\'':
      return {VARO_W("&apos;"), 6};
    default:
      return {VARO_W("&quot;"), 6};
  }
}

}  // namespace

// The value's escape for the wire: the five markup characters as entities,
// appended to `out`.
void ParamTree::AppendEscapedValue(const WChar* text, size_t length, WString& out) {
  size_t run = 0;  // start of the units not yet appended
  for (size_t i = 0; i < length; ++i) {
    if (!scan::Escapable(text[i])) continue;
    out.append(text + run, i - run);
    run = i + 1;
    const ValueEntity entity = EntityOf(text[i]);
    out.append(entity.text, entity.length);
  }
  out.append(text + run, length - run);
}

// The same, a block at a time up to each unit to escape.
WChar* ParamTree::WriteEscapedValue(const WChar* text, size_t length, WChar* out) {
  const WChar* end = text + length;
  for (const WChar* p = scan::CopyUntilEscapable(text, end, out); p != end;
       p = scan::CopyUntilEscapable(p + 1, end, out)) {
    const ValueEntity entity = EntityOf(*p);
    for (size_t k = 0; k < entity.length; ++k)
      *out++ = entity.text[k];
  }
  return out;
}

WString ParamTree::EscapeValue(const WChar* text, bool toEntities) {
  WString out;
  if (text == nullptr) return out;
  if (!toEntities) {
    out = text;
    UnescapeValue(out);
    return out;
  }
  AppendEscapedValue(text, WideLength(text), out);
  return out;
}

ElementPos ParamTree::MakeParamBranch(const WChar* prefix) {
  xml_.ResetPos();
  xml_.FindElement();
  if (FindChild(xml_, kDataName)) {
    xml_.IntoElement();
  } else {
    xml_.AddElement(VARO_W("data"));  // next to the root, or the only element
  }
  if (!FindChild(xml_, kParamName)) xml_.AddElement(VARO_W("param"), nullptr, ADD_AS_CHILD);
  xml_.IntoElement();
  const WChar* segment = prefix != nullptr ? prefix : VARO_W("");
  for (const WChar* slash;
       (slash = std::char_traits<WChar>::find(segment, WideLength(segment), kBackslash)) != nullptr;
       segment = slash + 1) {
    const size_t length = static_cast<size_t>(slash - segment);
    if (xml_.FindChildElementN(segment, length)) {
      xml_.IntoElement();
    } else if (!xml_.AddTypedElement(segment, length, VARO_W("r"), nullptr, 0, true)) {
      // A name the one-splice form does not take: the long way.
      WString& name = buffers_.path;
      name.assign(segment, slash);
      xml_.AddElement(name.c_str(), nullptr, ADD_AS_CHILD);
      xml_.IntoElement();
      xml_.SetElementAttribute(xml_.GetCurrentPos(), VARO_W("type"), VARO_W("r"));
    }
  }
  return xml_.GetCurrentPos();
}

int32_t ParamTree::WriteFoundValue(bool found, const WChar* key, size_t keyLength, uint8_t type,
                                   const WChar* text, size_t textLength) {
  WString& escaped = buffers_.escaped;
  escaped.clear();
  AppendEscapedValue(text, textLength, escaped);
  struct WipeOnExit {  // the value may be a password
    WString& text;
    ~WipeOnExit() { Wipe(text); }
  } wipe{escaped};
  if (found) {
    xml_.IntoElement();
  } else if (type != PARAM_OPTION && xml_.AddTypedElement(key, keyLength, TypeLetter(type),
                                                          escaped.data(), escaped.size(), false)) {
    while (xml_.OutOfElement()) {
    }
    return PTC_OK;
  } else {
    xml_.AddElement(WString(key, keyLength).c_str(), nullptr, ADD_AS_CHILD);
    xml_.IntoElement();
  }
  if (type == PARAM_OPTION) {
    xml_.AddElement(VARO_W("option"), escaped.c_str(), ADD_AS_CHILD);
  } else {
    xml_.SetElementContent(escaped.c_str());
  }
  xml_.SetElementAttribute(xml_.GetCurrentPos(), VARO_W("type"), TypeLetter(type));
  while (xml_.OutOfElement()) {
  }
  return PTC_OK;
}

int32_t ParamTree::WriteParamValue(ElementPos branch, const WChar* key, uint8_t type,
                                   const WChar* text) {
  const WChar* name = key != nullptr ? key : VARO_W("");
  const size_t nameLength = WideLength(name);
  const WChar* value = text != nullptr ? text : VARO_W("");
  const size_t valueLength = WideLength(value);
  if (!RoomForValue(nameLength, valueLength)) return PTC_ERR_MEMORY;
  if (branch == 0 || !xml_.IsLivePos(branch)) return PTC_OK;
  xml_.MoveTo(branch);  // the branch becomes the current element, with no current child
  const bool found = xml_.FindChildElementN(name, nameLength);
  return WriteFoundValue(found, name, nameLength, type, value, valueLength);
}

// Whether a value and its element fit the text's limit: an escaped unit takes
// at most 8 units ("&amp;lt;"), the key is written twice, the tags and the
// type attribute take a few more.
bool ParamTree::RoomForValue(size_t keyLength, size_t valueLength) const {
  return valueLength <= kMaxTextUnits / 8 && keyLength <= kMaxTextUnits / 8 &&
         xml_.RoomFor(8 * valueLength + 2 * keyLength + 64);
}

int32_t ParamTree::WriteParamValue(ElementPos branch, const WChar* key, size_t keyLength,
                                   uint32_t keyHash, uint8_t type, const WChar* text,
                                   size_t textLength) {
  if (!RoomForValue(keyLength, textLength)) return PTC_ERR_MEMORY;
  if (branch == 0 || !xml_.IsLivePos(branch)) return PTC_OK;
  xml_.MoveTo(branch);
  const bool found = xml_.FindChildElementHashed(key, keyLength, keyHash);
  return WriteFoundValue(found, key, keyLength, type, text, textLength);
}

int32_t ParamTree::SetParam(const WChar* path, uint8_t type, const WChar* text) {
  // A segment that is no XML name would write markup, or a message that
  // reads back as another: refused before anything is written.
  if (!CheckNames(path)) return PTC_ERR_PARAM;
  // The part up to the last backslash names the branches, the rest the value.
  const WChar* full = path != nullptr ? path : VARO_W("");
  const size_t length = WideLength(full);
  // The branches on the way take at most 16 units per unit of the path (a
  // one-unit name, its type attribute, its end tag and line breaks).
  if (length > kMaxTextUnits / 16 || !RoomForValue(8 * length, WideLength(text)))
    return PTC_ERR_MEMORY;
  size_t split = length;
  while (split > 0 && full[split - 1] != kBackslash)
    --split;
  WString prefix(full, split);
  const ElementPos branch = MakeParamBranch(prefix.c_str());
  return WriteParamValue(branch, full + split, type, text);
}

int32_t ParamTree::SetParamInt(const WChar* path, int32_t value) {
  return SetParam(path, PARAM_INT, XmlDocument::FormatInt(value).c_str());
}

int32_t ParamTree::SetParamBool(const WChar* path, bool flag) {
  return SetParam(path, PARAM_BOOL, flag ? VARO_W("1") : VARO_W("0"));
}

int32_t ParamTree::SetParamString(const WChar* path, const WChar* text) {
  return SetParam(path, PARAM_STRING, text);
}

int32_t ParamTree::SetParamBranch(const WChar* path) {
  return SetParam(path, PARAM_BRANCH, VARO_W(""));
}

// Walks FindPath's segments of `rest` from the current element: every
// segment followed by a backslash that is not the text's first unit. Leaves
// `rest` at the last segment (one leading backslash stripped); false when a
// segment is absent.
bool ParamTree::WalkSegments(const WChar*& rest) {
  for (;;) {
    const size_t length = WideLength(rest);
    const WChar* slash =
        length > 1 ? std::char_traits<WChar>::find(rest + 1, length - 1, kBackslash) : nullptr;
    if (slash == nullptr) break;
    if (!xml_.FindChildElementN(rest, static_cast<size_t>(slash - rest))) return false;
    xml_.IntoElement();
    rest = slash + 1;
  }
  if (*rest == kBackslash) ++rest;
  return true;
}

int32_t ParamTree::FindPath(const WChar* path, int32_t index) {
  // A negative occurrence names no element; taken literally it would leave
  // no element current and report_ success, and readers would then deliver
  // an empty value for a child that does not exist.
  if (index < 0) return PTC_ERR_PATH;
  xml_.ResetPos();
  xml_.FindElement();
  const WChar* rest = path != nullptr ? path : VARO_W("");
  if (!WalkSegments(rest)) return PTC_ERR_PATH;
  const size_t length = WideLength(rest);
  if (xml_.GetCurrentPos() == 0) return PTC_ERR_PATH;  // no root: no search finds anything
  // The occurrence `index` of the last segment, as that many searches from
  // the first child reach it; a failed search leaves the last match it
  // found as the current child.
  ElementPos last = 0;
  const ElementPos found =
      positions_.Nth(xml_, xml_.GetCurrentPos(), rest, length, static_cast<uint32_t>(index), last);
  if (found == 0) {
    if (last != 0) SelectChildAt(last);
    return PTC_ERR_PATH;
  }
  xml_.MoveTo(found);  // as the search that found it, then IntoElement
  return PTC_OK;
}

ElementPos ParamTree::FindParamBranch(const WChar* prefix) {
  xml_.ResetPos();
  xml_.FindElement();
  if (!FindChild(xml_, kDataName)) return 0;
  xml_.IntoElement();
  if (!FindChild(xml_, kParamName)) return 0;
  xml_.IntoElement();
  const WChar* rest = prefix != nullptr ? prefix : VARO_W("");
  if (!WalkSegments(rest)) return 0;
  return xml_.GetCurrentPos();
}

namespace {

// Where the last segment of a prefix (b in "a\b\" or "b\") starts, when the
// walk of FindParamBranch takes the part before it as whole segments and then
// that segment alone: the prefix ends with a backslash, the segment is not
// empty, and the backslash before it separates (it is not the first unit,
// nor right after another backslash, where it would start a segment).
size_t LastSegmentStart(const WString& prefix) {
  const size_t n = prefix.size();
  if (n < 2 || prefix[n - 1] != kBackslash || prefix[n - 2] == kBackslash) return WString::npos;
  const size_t before = prefix.rfind(kBackslash, n - 2);
  if (before == WString::npos) return 0;
  if (before == 0 || prefix[before - 1] == kBackslash) return WString::npos;
  return before + 1;
}

}  // namespace

bool ParamTree::SiblingBranch(const WString& prefix, ElementPos& pos) {
  if (branch_.version != xml_.StructureVersion() || branch_.pos == 0) return false;
  const size_t split = LastSegmentStart(prefix);
  if (split == WString::npos || split != branch_.split ||
      prefix.compare(0, split, branch_.path, 0, split) != 0)
    return false;
  // The walk reaches the remembered branch's parent after the common part,
  // with no current child, then looks the last segment up there (a plain
  // name by its hash, found as it goes).
  xml_.MoveTo(xml_.GetRecord(branch_.pos).parent);
  const WChar* segment = prefix.data() + split;
  const size_t length = prefix.size() - 1 - split;
  uint32_t hash = kNameHashSeed;
  bool plain = true;
  for (size_t i = 0; i < length; ++i) {
    plain = plain && !EndsNameToken(segment[i]) && segment[i] != '[' && segment[i] != ']';
    hash = NameHashStep(hash, segment[i]);
  }
  const bool found = plain ? xml_.FindChildElementHashed(segment, length, NameHashFinish(hash))
                           : xml_.FindChildElementN(segment, length);
  pos = found && xml_.IntoElement() ? xml_.GetCurrentPos() : 0;
  return true;
}

ElementPos ParamTree::CachedParamBranch(const WString& prefix) {
  if (branch_.version != xml_.StructureVersion() || branch_.path != prefix) {
    // Sibling items are reached from the last item read, not from the root.
    ElementPos pos = 0;
    if (!xml_.FastReads() || !SiblingBranch(prefix, pos)) pos = FindParamBranch(prefix.c_str());
    branch_.pos = pos;
    branch_.split = LastSegmentStart(prefix);
    branch_.path = prefix;
    branch_.version = xml_.StructureVersion();
  }
  return branch_.pos;
}

// The path below data\param of the element at pos, as the reads name it
// (the element's name alone when it stands elsewhere).
WString ParamTree::ParamPathOf(ElementPos pos) {
  std::vector<ElementPos> chain;
  bool underParam = false;
  for (ElementPos e = pos; e != 0 && !underParam; e = xml_.GetRecord(e).parent) {
    chain.push_back(e);
    const ElementPos parent = xml_.GetRecord(e).parent;
    underParam = parent != 0 && xml_.NameIs(parent, kParamName.name, kParamName.length) &&
                 xml_.GetRecord(parent).parent != 0 &&
                 xml_.NameIs(xml_.GetRecord(parent).parent, kDataName.name, kDataName.length);
  }
  if (!underParam) chain.assign(1, pos);
  WString path;
  for (size_t i = chain.size(); i-- > 0;) {
    path += xml_.GetElementName(chain[i]);
    if (i != 0) path.push_back(kBackslash);
  }
  return path;
}

// A reference that is none ("&x;", "&#;": a name and ';' that resolve to
// nothing) stays in the value as text; worth a word once per value. The
// common references ("&amp;", "&lt;") resolve and are passed by the decoder.
void ParamTree::NoteBadReferences(ElementPos pos) {
  const ElementRecord& r = xml_.GetRecord(pos);
  if (r.firstChild != 0 || static_cast<int64_t>(r.startTagLength) >= r.length) return;
  const WChar* text = xml_.GetDocText().data();
  const WChar* first = text + r.offset + r.startTagLength;
  const WChar* last = text + r.offset + r.length - r.endTagLength;
  const size_t end = static_cast<size_t>(last - first);
  uint64_t bad = 0;
  const WChar* firstBad = nullptr;
  for (const WChar* amp = scan::FindEither(first, last, '&', '&'); amp < last;
       amp = scan::FindEither(amp + 1, last, '&', '&')) {
    const size_t length = ReferenceShape(first, static_cast<size_t>(amp - first), end);
    if (length == static_cast<size_t>(-1)) continue;
    if (XmlDocument::DecodeText(amp, length + 2).size() != length + 2)
      continue;  // it names a character
    if (bad++ == 0) firstBad = amp;
  }
  if (bad != 0) NoteBadReference(pos, bad, firstBad);
}

void ParamTree::NoteBadReference(ElementPos pos, uint64_t count, const WChar* first) {
  if (DiagnosticEntry* e =
          NewEntry(report_, DiagnosticCause::BadReference, DiagnosticEffect::Noted)) {
    SetPath(*e, ParamPathOf(pos).c_str());
    e->value = count;
    PlaceAt(*e, static_cast<uint32_t>(first - xml_.GetDocText().data()));
  }
}

int32_t ParamTree::HandOverValue(ElementPos pos, WChar* buffer, int32_t capacity) {
  if (report_ != nullptr) NoteBadReferences(pos);  // the unusual values' read: a look at them
  xml_.ReadElementData(pos, buffers_.value);
  UnescapeValue(buffers_.value);
  return HandOver(buffers_.value, buffer, capacity);
}

int32_t ParamTree::ReadParamValue(ElementPos branch, const WChar* key, WChar* buffer,
                                  int32_t capacity) {
  if (buffer == nullptr) return PTC_ERR_PARAM;
  if (branch == 0 || !xml_.IsLivePos(branch)) return PTC_ERR_PATH;
  xml_.ResetPos();
  xml_.MoveTo(branch);
  if (!xml_.FindChildElementN(key, WideLength(key))) return PTC_ERR_PATH;
  xml_.IntoElement();
  return HandOverValue(xml_.GetCurrentPos(), buffer, capacity);
}

int32_t ParamTree::ReadElementValue(ElementPos pos, WChar* buffer, int32_t capacity) {
  if (buffer == nullptr) return PTC_ERR_PARAM;
  if (pos == 0 || !xml_.IsLivePos(pos)) return PTC_ERR_PATH;
  xml_.MoveTo(pos);
  const ElementRecord& r = xml_.GetRecord(pos);
  if (r.firstChild == 0 && static_cast<int64_t>(r.startTagLength) < r.length) {
    const WChar* first = xml_.GetDocText().data() + r.offset + r.startTagLength;
    const WChar* last = xml_.GetDocText().data() + r.offset + r.length - r.endTagLength;
    const size_t length = static_cast<size_t>(last - first);
    const WChar* amp = scan::FindEither(first, last, '&', '<');
    if (amp == last) {  // plain text: the value as it stands
      if (capacity <= 0 || length >= static_cast<size_t>(capacity)) return PTC_ERR_BUFFER;
      std::memcpy(buffer, first, length * sizeof(WChar));
      buffer[length] = 0;
      return PTC_OK;
    }
    // Text with references, and no markup: decoding never lengthens it, so
    // when its length fits, its value does, and it is decoded straight into
    // the buffer in one pass (the references, and the wire's escapes as they
    // come out). What is written is the value and its NUL, nothing more.
    if (*amp == '&' && xml_.FastReads() && capacity > 0 && length < static_cast<size_t>(capacity) &&
        scan::FindEither(amp, last, '<', '<') == last) {
      const size_t plain = static_cast<size_t>(amp - first);
      std::memcpy(buffer, first, plain * sizeof(WChar));
      WireUnescaper wire(buffer + plain);
      DecodeReferences(amp, static_cast<size_t>(last - amp), wire);
      *wire.Finish() = 0;
      if (wire.unresolved() != 0 && report_ != nullptr)
        NoteBadReference(pos, wire.unresolved(), wire.firstUnresolved());
      return PTC_OK;
    }
  }
  return HandOverValue(pos, buffer, capacity);
}

int32_t ParamTree::ReadParamValue(ElementPos branch, const WChar* key, size_t keyLength,
                                  uint32_t keyHash, WChar* buffer, int32_t capacity) {
  if (buffer == nullptr) return PTC_ERR_PARAM;
  if (branch == 0 || !xml_.IsLivePos(branch)) return PTC_ERR_PATH;
  xml_.MoveTo(branch);
  if (!xml_.FindChildElementHashed(key, keyLength, keyHash)) return PTC_ERR_PATH;
  xml_.IntoElement();
  return HandOverValue(xml_.GetCurrentPos(), buffer, capacity);
}

int32_t ParamTree::GetParam(const WChar* path, uint8_t& type, WChar* buffer, int32_t capacity) {
  if (buffer == nullptr) return PTC_ERR_PARAM;
  // data\param\<path>, walked as FindPath walks it.
  xml_.ResetPos();
  xml_.FindElement();
  if (!FindChild(xml_, kDataName)) return PTC_ERR_PATH;
  xml_.IntoElement();
  if (!FindChild(xml_, kParamName)) return PTC_ERR_PATH;
  xml_.IntoElement();
  const WChar* rest = path != nullptr ? path : VARO_W("");
  if (!WalkSegments(rest)) return PTC_ERR_PATH;
  if (!xml_.FindChildElementN(rest, WideLength(rest))) return PTC_ERR_PATH;
  xml_.IntoElement();
  if (xml_.ReadElementAttribute(xml_.GetCurrentPos(), VARO_W("type"), 4, buffers_.spare))
    ReadTypeLetter(buffers_.spare, type);
  return HandOverValue(xml_.GetCurrentPos(), buffer, capacity);
}

uint32_t ParamTree::CountChildren(const WChar* path) {
  xml_.ResetPos();
  if (FindPath(path, 0) != PTC_OK) return 0;
  return CountChildrenHere();
}

uint32_t ParamTree::CountChildrenHere() {
  // One step along the sibling links per child; the last child becomes the
  // current child, as a search that walked past it leaves it.
  const ElementPos list = xml_.GetCurrentPos();
  const uint32_t count = positions_.Count(xml_, list);
  if (count != 0) SelectChildAt(xml_.GetRecord(xml_.GetRecord(list).firstChild).prevSibling);
  return count;
}

void ParamTree::SelectChildAt(ElementPos child) {
  xml_.MoveTo(child);
  xml_.OutOfElement();
}

int32_t ParamTree::GetParamChild(const WChar* section, int32_t index, WChar* name,
                                 int32_t nameCapacity, uint8_t& type, WChar* value,
                                 int32_t valueCapacity) {
  if (name == nullptr || value == nullptr) return PTC_ERR_PARAM;
  WString full = kDataParam;
  full.push_back(kBackslash);
  if (section != nullptr) full += section;
  full.push_back(kBackslash);
  if (FindPath(full.c_str(), index) != PTC_OK) return PTC_ERR_PATH;
  if (xml_.ReadElementAttribute(xml_.GetCurrentPos(), VARO_W("type"), 4, buffers_.spare))
    ReadTypeLetter(buffers_.spare, type);
  xml_.ReadElementData(xml_.GetCurrentPos(), buffers_.value);
  const int32_t status = HandOver(buffers_.value, value, valueCapacity);
  if (status != PTC_OK) return status;
  return CopyOut(xml_.GetNodeName(), name, nameCapacity);
}

void ParamTree::Forget() noexcept {
  branch_.version = ~uint64_t{0};
  positions_.Clear();
  for (WString* buffer : {&buffers_.value, &buffers_.spare, &buffers_.escaped, &buffers_.path}) {
    std::fill(buffer->begin(), buffer->end(), WChar(0));
    buffer->clear();
  }
}

void UnescapeParamValue(WString& text) {
  UnescapeValue(text);
}

size_t DecodeParamValue(const WChar* text, size_t length, WChar* out) {
  WireUnescaper wire(out);
  DecodeReferences(text, length, wire);
  return static_cast<size_t>(wire.Finish() - out);
}

}  // namespace detail
}  // namespace varo
