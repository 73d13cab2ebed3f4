// Document state, record store, navigation and the read side of the engine.
#include <algorithm>
#include <cstring>
#include <memory>

#include "xml/chars.h"
#include "xml/document.h"
#include "xml/engine_scratch.h"
#include "xml/entities.h"
#include "xml/numbers.h"
#include "xml/references.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {

// ---- Lifetime ----

XmlDocument::XmlDocument() {
  try {
    SetDocText(nullptr);
  } catch (...) {  // a constructor that throws runs no destructor: free the store here
    FreeStore();
    throw;
  }
}

XmlDocument::XmlDocument(const XmlDocument& source) {
  CopyDocument(source);
}

XmlDocument& XmlDocument::operator=(const XmlDocument& source) {
  if (this != &source) CopyDocument(source);
  return *this;
}

XmlDocument::~XmlDocument() {
  FreeStore();
  delete scratch_;
}

EngineScratch& XmlDocument::Scratch() {
  if (scratch_ == nullptr) scratch_ = new EngineScratch();
  return *scratch_;
}

// ---- Record store ----

void XmlDocument::FreeStore() {
  delete[] records_;
  records_ = nullptr;
  recordCapacity_ = 0;
}

namespace {

constexpr int64_t kMaxRecords = 0x7FFFFFFF;  // every position is a positive int32_t

}  // namespace

bool XmlDocument::GrowRecords(int32_t requested) {
  int64_t n = requested;
  if (n <= 0) n = static_cast<int64_t>(usedRecords_) + usedRecords_ / 2;
  if (recordCapacity_ >= n) return true;
  n = std::min(std::max(n, static_cast<int64_t>(recordCapacity_) * 2), kMaxRecords);
  ElementRecord* store = new ElementRecord[static_cast<size_t>(n)];
  const int32_t kept = std::min(usedRecords_, recordCapacity_);  // the parse asks with 1 used
  if (kept > 0) std::memcpy(store, records_, static_cast<size_t>(kept) * sizeof(ElementRecord));
  delete[] records_;
  records_ = store;
  recordCapacity_ = static_cast<int32_t>(n);
  return true;
}

ElementPos XmlDocument::NewRecord() {
  if (usedRecords_ >= recordCapacity_) GrowRecords(usedRecords_ + 1);
  return usedRecords_++;
}

// Everything that can fail is made first, so that a failing allocation
// leaves this document as it was.
void XmlDocument::CopyDocument(const XmlDocument& source) {
  if (&source == this) return;
  WString text = source.text_;
  WString parseError = source.parseError_;
  const int32_t capacity = std::max(source.usedRecords_, 8);
  std::unique_ptr<ElementRecord[]> store(new ElementRecord[static_cast<size_t>(capacity)]);
  std::memcpy(store.get(), source.records_,
              static_cast<size_t>(source.usedRecords_) * sizeof(ElementRecord));
  // From here on nothing fails.
  if (scratch_ != nullptr) {
    scratch_->names.Clear();
    scratch_->cursors.Clear();
  }
  Touched();
  text_.swap(text);
  parseError_.swap(parseError);
  parentPos_ = source.parentPos_;
  currentPos_ = source.currentPos_;
  childPos_ = source.childPos_;
  usedRecords_ = source.usedRecords_;
  currentKind_ = source.currentKind_;
  FreeStore();
  records_ = store.release();
  recordCapacity_ = capacity;
}

void XmlDocument::ResetToEmpty() noexcept {
  text_.clear();
  TextChanged();
  parseError_.clear();
  ResetPos();
  if (scratch_ != nullptr) {
    scratch_->names.Clear();
    scratch_->cursors.Clear();
    scratch_->index.Clear();
    scratch_->stack.clear();
    std::fill(scratch_->markup.begin(), scratch_->markup.end(), WChar(0));  // may hold a password
    scratch_->markup.clear();
  }
  Touched();
  // Every document holds at least the document record (the constructor and
  // the copies grow the store to 8 records before anything else).
  usedRecords_ = 1;
  std::memset(&Rec(0), 0, sizeof(ElementRecord));
}

void XmlDocument::DropAccelerators() noexcept {
  if (scratch_ != nullptr) {
    scratch_->names.Clear();
    scratch_->cursors.Clear();
  }
  Touched();
}

// ---- Names ----

namespace {

// The name token of a start tag beginning at `tag` (just after its '<').
struct NameToken {
  const varo::WChar* begin;
  size_t length;
};

NameToken ReadNameToken(const varo::WChar* tag) {
  while (IsXmlSpace(*tag))
    ++tag;
  if (EndsNameToken(*tag)) return {tag, *tag == 0 ? 0u : 1u};
  size_t n = 0;
  while (!EndsNameToken(tag[n]))
    ++n;
  return {tag, n};
}

// A token matches a request when it equals the request's first characters and
// the request continues with nothing or one of " =/[]".
bool TokenMatches(const varo::WChar* token, size_t tokenLength, const varo::WChar* name,
                  size_t nameLength) {
  if (tokenLength > nameLength) return false;
  for (size_t i = 0; i < tokenLength; ++i)
    if (token[i] != name[i]) return false;
  return EndsRequestedName(name, nameLength, tokenLength);
}

}  // namespace

uint32_t XmlDocument::HashName(ElementPos pos) const {
  const NameToken token = ReadNameToken(text_.c_str() + Rec(pos).offset + 1);
  return records_[pos].nameHash = NameHash(token.begin, token.length);
}

WString XmlDocument::GetElementName(ElementPos pos) const {
  if (pos == 0 || !IsLivePos(pos)) return WString();
  const NameToken token = ReadNameToken(text_.c_str() + Rec(pos).offset + 1);
  return WString(token.begin, token.length);
}

WString XmlDocument::GetNodeName() const {
  return GetElementName(currentPos_);
}

// ---- Navigation ----

void XmlDocument::ResetPos() {
  parentPos_ = 0;
  currentPos_ = 0;
  childPos_ = 0;
  currentKind_ = 0;
}

bool XmlDocument::NameIs(ElementPos pos, const WChar* name, size_t length) const {
  const WChar* tag = text_.c_str() + Rec(pos).offset + 1;
  if (length > 1 && !EndsNameToken(*tag)) {  // the token starts right after '<'
    if (std::char_traits<WChar>::compare(tag, name, length) != 0) return false;
    for (size_t i = 0; i < length; ++i)
      if (EndsNameToken(name[i])) return false;
    return EndsNameToken(tag[length]);
  }
  size_t tokenLength = 0;
  const WChar* token = NameTokenAt(text_.c_str() + Rec(pos).offset + 1, tokenLength);
  return tokenLength == length && std::char_traits<WChar>::compare(token, name, length) == 0;
}

ElementPos XmlDocument::FindNamedElement(ElementPos parent, ElementPos after, const WChar* name,
                                         size_t nameLength) {
  if (nameLength == 0) return after != 0 ? Rec(after).nextSibling : Rec(parent).firstChild;
  return FindRequested(parent, after, NameRequest(name, nameLength));
}

ElementPos XmlDocument::FindRequested(ElementPos parent, ElementPos after,
                                      const NameRequest& request) {
  const WChar* name = request.name;
  const size_t nameLength = request.length;
  ElementPos e = after != 0 ? Rec(after).nextSibling : Rec(parent).firstChild;
  EngineScratch& scratch = Scratch();
  ElementPos found = 0;
  if (after == 0 && scratch.cursors.Active() && scratch.cursors.Find(*this, parent, request, found))
    return found;
  if (!scratch.names.Empty() && scratch.names.Find(*this, parent, after, request, found))
    return found;
  // A plain walk. A plain name is compared with the text at once (most
  // siblings differ in their first unit); other requests compare the name
  // hashes first. A walk from the first child leaves a cursor behind for the
  // next search, with a summary of the names it passed, which are hashed
  // only then.
  ElementPos walked = 0;
  int steps = 0;
  for (; e != 0; e = Rec(e).nextSibling, ++steps) {
    walked = e;
    if (request.plain ? PlainNameIs(e, name, nameLength) : Matches(e, request)) break;
  }
  // Short walks are cheaper than keeping a cursor for them.
  if (after == 0 && steps >= SiblingCursors::kLearnAfter) {
    SiblingCursors::Summary upto;
    bool firstOfName = false;
    for (ElementPos c = Rec(parent).firstChild;; c = Rec(c).nextSibling) {
      const uint32_t hash = NameHashAt(c);
      firstOfName = !upto.Has(hash);
      upto.Add(hash);
      if (c == walked) break;
    }
    scratch.cursors.Learn(parent, walked, firstOfName, upto);
  }
  if (steps > ChildNameIndex::kIndexAfter && !scratch.names.Indexed(parent))
    scratch.names.Build(*this, parent);
  return e;
}

bool XmlDocument::Matches(ElementPos e, const NameRequest& request) const {
  const uint32_t hash = NameHashAt(e);
  for (int k = 0; k < request.count; ++k)
    if (hash == request.hash[k] && NameIs(e, request.name, request.size[k])) return true;
  if (!request.overflow) return false;
  const NameToken token = ReadNameToken(text_.c_str() + Rec(e).offset + 1);
  return TokenMatches(token.begin, token.length, request.name, request.length);
}

bool XmlDocument::FindElementN(const WChar* name, size_t nameLength) {
  const ElementPos e = FindNamedElement(parentPos_, currentPos_, name, nameLength);
  if (e == 0) return false;
  MoveTo(e);
  return true;
}

bool XmlDocument::FindChildElementN(const WChar* name, size_t nameLength) {
  if (currentPos_ == 0) FindElementN(nullptr, 0);
  if (currentPos_ == 0) return false;
  return SelectChild(FindNamedElement(currentPos_, childPos_, name, nameLength));
}

bool XmlDocument::FindChildElementHashed(const WChar* name, size_t nameLength, uint32_t hash) {
  if (currentPos_ == 0) FindElementN(nullptr, 0);
  if (currentPos_ == 0) return false;
  return SelectChild(FindRequested(currentPos_, childPos_, NameRequest(name, nameLength, hash)));
}

bool XmlDocument::FindElement(const WChar* name) {
  return FindElementN(name, WideLength(name));
}

bool XmlDocument::FindChildElement(const WChar* name) {
  return FindChildElementN(name, WideLength(name));
}

bool XmlDocument::IntoElement() {
  if (currentPos_ == 0 || currentKind_ != NODE_ELEMENT) return false;
  parentPos_ = currentPos_;
  currentPos_ = childPos_;
  childPos_ = 0;
  currentKind_ = currentPos_ != 0 ? NODE_ELEMENT : 0;
  return true;
}

bool XmlDocument::OutOfElement() {
  if (parentPos_ == 0) return false;
  childPos_ = currentPos_;
  currentPos_ = parentPos_;
  parentPos_ = Rec(parentPos_).parent;
  currentKind_ = NODE_ELEMENT;
  return true;
}

// ---- Character data ----

void XmlDocument::AppendCodePoint(uint32_t value, WString& out) {
  if (value < 0x10000) {
    out.push_back(static_cast<WChar>(value));
    return;
  }
  const uint32_t v = value - 0x10000;
  out.push_back(static_cast<WChar>(0xD800 | ((v >> 10) & 0x3FF)));
  out.push_back(static_cast<WChar>(0xDC00 | (value & 0x3FF)));
}

namespace {

// Where DecodeReferences writes: a string it appends to.
struct StringSink {
  varo::WString& out;
  void Reserve(size_t n) { out.reserve(out.size() + n); }
  void Append(const varo::WChar* from, const varo::WChar* to) { out.append(from, to); }
  void Push(varo::WChar c) { out.push_back(c); }
};

void DecodeInto(const varo::WChar* text, size_t length, varo::WString& out) {
  StringSink sink{out};
  DecodeReferences(text, length, sink);
}

}  // namespace

WString XmlDocument::DecodeText(const WChar* text, size_t length) {
  WString out;
  if (text != nullptr) DecodeInto(text, length, out);
  return out;
}

void XmlDocument::ReadElementData(ElementPos pos, WString& out) const {
  out.clear();
  if (pos == 0 || !IsLivePos(pos)) return;
  const ElementRecord& r = Rec(pos);
  if (r.firstChild != 0 || static_cast<int64_t>(r.startTagLength) == r.length) return;
  const WChar* text = text_.c_str();
  const uint32_t begin = r.offset + r.startTagLength;
  const uint32_t end = r.offset + static_cast<uint32_t>(r.length) - r.endTagLength;
  if (end <= begin) return;
  const WChar* first = text + begin;
  const WChar* last = text + end;
  if (scan::FindEither(first, last, '<', '<') == last) {
    DecodeInto(first, end - begin, out);
    return;
  }
  // Mixed content: text and CDATA sections count, markup does not. Tokens
  // are clipped to the content so that nothing beyond it is ever read.
  ScanCursor cursor;
  cursor.text = text;
  cursor.next = static_cast<int32_t>(begin);
  ScanToken token;
  while (static_cast<uint32_t>(cursor.next) < end) {
    const int32_t kind = ScanNode(cursor, token);
    if (kind == NODE_END_OF_TEXT) break;
    const uint32_t tokenStart = static_cast<uint32_t>(token.offset);
    const uint32_t tokenEnd = std::min(end, tokenStart + static_cast<uint32_t>(token.length));
    if (kind == NODE_TEXT) {
      DecodeInto(text + tokenStart, tokenEnd - tokenStart, out);
    } else if (kind == NODE_CDATA_SECTION && token.length >= 12) {
      const uint32_t from = tokenStart + 9;
      const uint32_t to = std::min(tokenEnd, tokenStart + static_cast<uint32_t>(token.length) - 3);
      if (to > from) out.append(text + from, text + to);
    }
  }
}

WString XmlDocument::GetElementData(ElementPos pos) const {
  WString out;
  ReadElementData(pos, out);
  return out;
}

// ---- Attributes ----

namespace {

// One token of a start tag's attribute walk: [start, end), whether it was
// quoted and found its closing quote, and where the walk goes on.
struct TagToken {
  uint32_t start;
  uint32_t end;
  bool quoted;
  bool closed;
  uint32_t next;
};

// Reads the token at text[i] (not white space, i < bound). After '=' a value
// runs to white space or '>'; otherwise a name runs to one of "=/?>" or white
// space. A quote opens a value that only the same quote closes; a lone
// delimiter is a token of its own. Nothing at or after `bound` is read.
TagToken ReadTagToken(const WChar* text, uint32_t i, uint32_t bound, bool afterEquals) {
  TagToken token{i, i, false, false, i};
  const WChar c = text[i];
  if (c == '"' || c == '\'') {
    token.quoted = true;
    token.start = token.end = i + 1;
    while (token.end < bound && text[token.end] != c && text[token.end] != 0)
      ++token.end;
    token.closed = token.end < bound && text[token.end] == c;
    token.next = token.closed ? token.end + 1 : token.end;
    return token;
  }
  if (afterEquals) {
    while (token.end < bound && text[token.end] != 0 && !IsXmlSpace(text[token.end]) &&
           text[token.end] != '>')
      ++token.end;
  } else {
    while (token.end < bound) {
      const WChar t = text[token.end];
      if (t == 0 || t == '=' || IsXmlSpace(t) || t == '>' || t == '/' || t == '?') break;
      ++token.end;
    }
  }
  if (token.end == token.start) ++token.end;  // a lone delimiter
  token.next = token.end;
  return token;
}

}  // namespace

// Where the walk over the start tag of `r` must stop: its final '>', or the
// "/>" of an empty-element tag, so that no value token takes in the '/' (in
// <a x==""/> it would, and a new attribute would then go after it).
uint32_t XmlDocument::AttributeWalkBound(const ElementRecord& r) const {
  const WChar* text = text_.c_str();
  const uint32_t last = r.offset + r.startTagLength - 1;
  const bool emptyTag = r.endTagLength == 0 && (r.flags & REC_UNENDED) == 0 &&
                        r.startTagLength >= 2 && text[last - 1] == '/';
  return emptyTag ? last - 1 : last;
}

// Kept whole: one walk of the start tag, attribute by attribute, whose
// cursor its parts would each take and hand back.
// NOLINTNEXTLINE(readability-function-size)
bool XmlDocument::FindAttribute(ElementPos pos, const WChar* name, size_t nameLength,
                                AttributeSpot& spot) const {
  if (pos == 0 || !IsLivePos(pos)) return false;
  const ElementRecord& r = Rec(pos);
  const WChar* text = text_.c_str();
  const uint32_t bound = AttributeWalkBound(r);
  spot.walkEnd = bound;
  {  // a tag that ends right after its name has no attribute
    size_t length = 0;
    const WChar* token = NameTokenAt(text + r.offset + 1, length);
    if (static_cast<uint32_t>(token + length - text) >= bound) return false;
  }
  uint32_t i = r.offset + 1;
  bool sawOwnName = false;
  bool afterEquals = false;
  bool matched = false;
  uint32_t matchStart = 0, matchEnd = 0;
  for (;;) {
    const uint32_t spaceStart = i;
    while (i < bound && IsXmlSpace(text[i]))
      ++i;
    if (i >= bound || text[i] == 0) {
      spot.walkEnd = spaceStart;
      break;
    }
    const TagToken token = ReadTagToken(text, i, bound, afterEquals);
    i = token.next;
    if (afterEquals) {  // a value: the one sought when its name matched
      afterEquals = false;
      if (!matched) continue;
      spot.valueStart = token.start;
      spot.valueEnd = token.end;
      spot.quoted = token.quoted && token.closed;
      spot.valueless = false;
      return true;
    }
    if (token.quoted) {
      if (matched) break;
      continue;
    }
    const WChar first = text[token.start];
    const bool single = token.end - token.start == 1;
    if (single && first == '=') {
      afterEquals = true;
      continue;
    }
    if (single && (first == '>' || first == '/' || first == '?')) {
      spot.walkEnd = spaceStart;
      break;
    }
    if (!sawOwnName) {  // the element's own name comes first
      sawOwnName = true;
      continue;
    }
    if (matched) break;  // the name matched, but no "=" followed
    if (TokenMatches(text + token.start, token.end - token.start, name, nameLength)) {
      matched = true;
      matchStart = token.start;
      matchEnd = token.end;
    }
  }
  // A new attribute goes after the whole name the parser scanned (in
  // <k?z/> the walk stops at the '?' inside it).
  uint32_t nameEnd = r.offset + 1;
  while (nameEnd < bound && !IsXmlSpace(text[nameEnd]) && text[nameEnd] != '/' &&
         text[nameEnd] != '>')
    ++nameEnd;
  if (spot.walkEnd < nameEnd) spot.walkEnd = nameEnd;
  if (!matched) return false;
  spot.valueStart = matchStart;  // written without "=": the name is its own value
  spot.valueEnd = matchEnd;
  spot.quoted = false;
  spot.valueless = true;
  return true;
}

bool XmlDocument::ReadElementAttribute(ElementPos pos, const WChar* name, size_t nameLength,
                                       WString& out) const {
  out.clear();
  if (pos == 0 || currentKind_ != NODE_ELEMENT) return false;
  AttributeSpot spot;
  if (!FindAttribute(pos, name, nameLength, spot)) return false;
  DecodeInto(text_.c_str() + spot.valueStart, spot.valueEnd - spot.valueStart, out);
  return true;
}

WString XmlDocument::GetElementAttribute(ElementPos pos, const WChar* name) const {
  WString out;
  ReadElementAttribute(pos, name, WideLength(name), out);
  return out;
}

}  // namespace detail
}  // namespace varo
