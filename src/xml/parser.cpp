// The document parser: builds the element index from the text in one pass.
//
// Forgiving: every text is indexed; unended elements are closed at the end tag
// of an outer element or at the end of the text, their children promoted to
// siblings; the first problem met is kept as a message. Time is linear in the
// text for every input: an end tag finds its open element through an index
// (built only once a mismatch occurs) rather than a walk of the stack, and a
// run of open elements closed together is relinked in one pass in which every
// promoted child gets its new parent once.
#include <cstring>
#include <functional>
#include <string>

#include "xml/chars.h"
#include "xml/document.h"
#include "xml/engine_scratch.h"
#include "xml/scan_fast.h"
#include "xml/scanner_simd.h"
#include "xml/vector_ops.h"

#if VARO_SCAN_AVX2 && !(defined(_MSC_VER) && !defined(__clang__))
#include <cpuid.h>
#endif

namespace varo {
namespace detail {

// ---- The fast path ----

namespace {

// What the fast path works on: the text, the record store and the stack of
// open elements, through pointers and counts of its own that the parser
// takes back when it stops.
struct FastState {
  const WChar* text;
  int32_t length;  // text[length] is the terminator
  int32_t p;       // where the next token starts
  ElementRecord* records;
  int32_t used;
  int32_t capacity;
  OpenElement* stack;
  size_t depth;
  size_t stackCapacity;
  ElementPos open;   // the innermost open element
  ElementPos first;  // the first record made (0: none yet)
};

// Why the fast path stopped: a token for the general steps (or the end of
// the text), or a full record store or stack.
enum class FastStop : uint8_t { General, GrowRecords, GrowStack };
using FastRunFn = FastStop (*)(FastState&);

// Writes the record `r` of a start tag of `length` units at `offset` (its
// length is that of the tag until an end tag closes it) and links it as the
// last child of `open`.
VARO_ALWAYS_INLINE void NewChildRecord(ElementRecord* records, ElementPos r, ElementPos open,
                                       uint32_t offset, int32_t length) {
  ElementRecord& rec = records[r];
  ElementRecord& parent = records[open];
  rec.offset = offset;
  rec.length = length;
  rec.startTagLength = static_cast<uint32_t>(length);
  rec.endTagLength = 0;
  rec.parent = open;
  rec.firstChild = 0;
  rec.nextSibling = 0;
  rec.nameHash = 0;  // hashed when a lookup needs it
  if (parent.firstChild == 0) {
    parent.firstChild = r;
    rec.flags = REC_FIRST_CHILD;
    rec.prevSibling = r;
  } else {
    ElementRecord& firstChild = records[parent.firstChild];
    rec.flags = 0;
    rec.prevSibling = firstChild.prevSibling;
    records[firstChild.prevSibling].nextSibling = r;
    firstChild.prevSibling = r;
  }
}

namespace fast_scalar {
using Ops = vec::ScalarOps;
#include "xml/parser_fast.h"
}  // namespace fast_scalar

#if VARO_SCAN_SSE2
namespace fast_sse2 {
using Ops = vec::Sse2Ops;
#include "xml/parser_fast.h"
}  // namespace fast_sse2
#endif

}  // namespace

#if VARO_SCAN_AVX2
VARO_AVX2_BEGIN
namespace {
namespace fast_avx2 {
using Ops = vec::Avx2Ops;
#include "xml/parser_fast.h"
}  // namespace fast_avx2
}  // namespace
VARO_AVX2_END
#endif

bool vec::CpuHasAvx2() {
#if !VARO_SCAN_AVX2
  return false;
#elif defined(_MSC_VER) && !defined(__clang__)
  int r[4];
  __cpuid(r, 0);
  if (r[0] < 7) return false;
  __cpuid(r, 1);
  const bool osxsave = (r[2] >> 27) & 1, avx = (r[2] >> 28) & 1;
  if (!osxsave || !avx || (_xgetbv(0) & 6) != 6) return false;
  __cpuidex(r, 7, 0);
  return (r[1] >> 5) & 1;
#else
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_max(0, nullptr) < 7 || !__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool osxsave = (c >> 27) & 1, avx = (c >> 28) & 1;
  if (!osxsave || !avx) return false;
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));  // the registers the system saves
  if ((low & 6) != 6) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return (b >> 5) & 1;
#endif
}

XmlDocument::FastPaths XmlDocument::Resolve(FastPaths paths) {
  static const bool avx2 = vec::CpuHasAvx2();
  // Without SSE2 (the 32-bit x86 build) the best is the general steps: the
  // scalar twin of the block steps is their reference, not faster.
  if (paths == FastPaths::Best)
    paths = avx2 ? FastPaths::Avx2 : VARO_SCAN_SSE2 ? FastPaths::Sse2 : FastPaths::Off;
  if (paths == FastPaths::Avx2 && !avx2) paths = FastPaths::Sse2;
  if (paths == FastPaths::Sse2 && !VARO_SCAN_SSE2) paths = FastPaths::Scalar;
  return paths;
}

void XmlDocument::CopyUnits(WChar* to, const WChar* from, size_t n) const {
  switch (Resolve(fastPaths_)) {
#if VARO_SCAN_AVX2
    case FastPaths::Avx2:
      return vec::Avx2Ops::Copy(to, from, n);
#endif
#if VARO_SCAN_SSE2
    case FastPaths::Sse2:
      return vec::Sse2Ops::Copy(to, from, n);
#endif
    default:
      return vec::ScalarOps::Copy(to, from, n);
  }
}

namespace {

FastRunFn FastRunFor(XmlDocument::FastPaths paths) {
  switch (paths) {
#if VARO_SCAN_AVX2
    case XmlDocument::FastPaths::Avx2:
      return fast_avx2::FastRun;
#endif
#if VARO_SCAN_SSE2
    case XmlDocument::FastPaths::Sse2:
      return fast_sse2::FastRun;
#endif
    case XmlDocument::FastPaths::Scalar:
      return fast_scalar::FastRun;
    default:
      return nullptr;
  }
}

}  // namespace

// ---- The open-element index ----

namespace {

bool ClosesAfterPrefix(WChar c) {
  return c == '=' || c == '[' || c == ']';
}

// Whether the end tag name [t, t + tLength) closes the start tag name S.
bool EndTagCloses(const WChar* s, int32_t sLength, const WChar* t, int32_t tLength) {
  if (tLength > sLength) return false;
  for (int32_t i = 0; i < tLength; ++i)  // names are short: no call into the C library
    if (s[i] != t[i]) return false;
  return tLength == sLength ||
         EndsRequestedName(s, static_cast<size_t>(sLength), static_cast<size_t>(tLength));
}

}  // namespace

uint64_t NameHashStep(uint64_t hash, WChar c) {
  // Incremental, so that every prefix of a name is hashed in one pass.
  uint64_t h = (hash + static_cast<uint64_t>(c) + 1) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

uint64_t NameKey(uint64_t hash, int32_t length) {
  uint64_t k = hash ^ (static_cast<uint64_t>(static_cast<uint32_t>(length)) << 61);
  k ^= k >> 33;
  k *= 0xFF51AFD7ED558CCDull;
  k ^= k >> 33;
  return k;
}

void OpenElementIndex::Clear() {
  if (!active_) return;
  active_ = false;
  keys_.clear();
  byKey_.clear();
}

void OpenElementIndex::File(const WChar* text, OpenElement& entry, int32_t stackIndex) {
  entry.firstKey = static_cast<uint32_t>(keys_.size());
  const WChar* name = text + entry.nameStart;
  uint64_t hash = seed_;
  for (int32_t i = 0; i < entry.nameLength; ++i) {
    hash = NameHashStep(hash, name[i]);
    if (i + 1 == entry.nameLength || ClosesAfterPrefix(name[i + 1])) {
      const uint64_t key = NameKey(hash, i + 1);
      keys_.push_back(key);
      byKey_[key].push_back(stackIndex);
    }
  }
}

void OpenElementIndex::Build(const WChar* text, OpenStack& stack) {
  active_ = true;
  seed_ = FreshHashKey(this).k0;  // names a peer chose must not pick the buckets
  keys_.clear();
  byKey_.clear();
  for (size_t j = 0; j < stack.size(); ++j)
    File(text, stack[j], static_cast<int32_t>(j));
}

void OpenElementIndex::Push(const WChar* text, OpenStack& stack) {
  File(text, stack.back(), static_cast<int32_t>(stack.size() - 1));
}

void OpenElementIndex::Pop(const OpenStack& stack) {
  const OpenElement& entry = stack.back();
  for (size_t k = entry.firstKey; k < keys_.size(); ++k) {
    auto it = byKey_.find(keys_[k]);
    it->second.pop_back();  // the element being closed is the newest of each key
    if (it->second.empty()) byKey_.erase(it);
  }
  keys_.resize(entry.firstKey);
}

int32_t OpenElementIndex::Find(const WChar* text, const OpenStack& stack, const WChar* name,
                               int32_t length) const {
  uint64_t hash = seed_;
  for (int32_t i = 0; i < length; ++i)
    hash = NameHashStep(hash, name[i]);
  const auto it = byKey_.find(NameKey(hash, length));
  if (it == byKey_.end()) return -1;
  const std::vector<int32_t>& candidates = it->second;
  for (size_t k = candidates.size(); k-- > 0;) {  // innermost first; checks hash collisions
    const OpenElement& e = stack[static_cast<size_t>(candidates[k])];
    if (EndTagCloses(text + e.nameStart, e.nameLength, name, length)) return candidates[k];
  }
  return -1;
}

// ---- Parser ----

namespace {

void AppendAscii(WString& out, const char* text) {
  while (*text != '\0')
    out.push_back(static_cast<varo::WChar>(*text++));
}

void AppendNumber(WString& out, int64_t value) {
  AppendAscii(out, std::to_string(value).c_str());
}

}  // namespace

bool XmlDocument::SetDocText(const WChar* text) {
  const size_t length = text != nullptr ? scan::TerminatedLength(text) : 0;
  return SetDocText(text, length) == TextTaken::WellFormed;
}

XmlDocument::TextTaken XmlDocument::SetDocText(const WChar* text, size_t length) {
  // Offsets are 32-bit: a longer text is refused before anything is touched.
  if (length > kMaxTextUnits) return TextTaken::TooLong;
  const std::less_equal<const WChar*> atOrBefore;
  if (text == text_.c_str() && length <= text_.size()) {
    text_.resize(length);  // written in place (TextRoom)
  } else if (text == nullptr) {
    text_.clear();
  } else if (fastPaths_ == FastPaths::Off || (atOrBefore(text_.data(), text) &&
                                              atOrBefore(text, text_.data() + text_.capacity()))) {
    text_.assign(text, length);  // a part of its own text, perhaps
  } else {
    text_.resize(length);  // what the text held already is not cleared first
    CopyUnits(&text_[0], text, length);
  }
  parseError_.clear();
  return ParseDocument() ? TextTaken::WellFormed : TextTaken::NotWellFormed;
}

bool XmlDocument::ParseDocument() {
  ResetPos();
  if (scratch_ != nullptr) {
    scratch_->names.Clear();
    scratch_->cursors.Clear();
  }
  Touched();
  problems_.clear();
  problemsLeftOut_ = 0;
  usedRecords_ = 1;
  GrowRecords(static_cast<int32_t>(std::min<size_t>(text_.size() / 64 + 8, 0x7FFF0000)));
  std::memset(&Rec(0), 0, sizeof(ElementRecord));
  if (text_.empty()) {
    parseError_.clear();
    AppendAscii(parseError_, "Empty document");
    NoteProblem(DiagnosticCause::NoRoot, 0);
  } else {
    ScanCursor cursor;
    cursor.text = text_.c_str();
    cursor.length = static_cast<int32_t>(text_.size());
    const ElementPos root = ParseElement(0, cursor);
    Rec(0).length = static_cast<int32_t>(text_.size());
    if (root == 0) {
      parseError_.clear();
      AppendAscii(parseError_, "No root element");
      NoteProblem(DiagnosticCause::NoRoot, 0);
    } else {
      Rec(0).firstChild = root;
      if (Rec(root).nextSibling != 0) {
        parseError_.clear();
        AppendAscii(parseError_, "Root element has sibling");
        for (ElementPos e = Rec(root).nextSibling; e != 0; e = Rec(e).nextSibling)
          NoteProblem(DiagnosticCause::SecondRoot, Rec(e).offset, Rec(e).offset + 1,
                      static_cast<uint32_t>(ScannedTagName(e).size()));
      }
    }
  }
  ResetPos();
  const ElementRecord& doc = Rec(0);
  return (doc.flags & REC_PARSE_ERROR) == 0 && doc.firstChild != 0 &&
         Rec(doc.firstChild).nextSibling == 0;
}

// Closes the open elements stack[from..top] at once, as if each were closed
// implicitly, innermost first: each keeps only its start tag, and its children
// follow it as siblings, so that all of them end up children of `parent`.
void XmlDocument::CloseRun(ElementPos parent, size_t from) {
  OpenStack& stack = scratch_->stack;
  ElementPos last = 0;
  for (size_t j = from; j < stack.size(); ++j) {
    const ElementPos e = stack[j].pos;
    ElementRecord& r = Rec(e);
    r.flags |= REC_UNENDED;
    r.endTagLength = 0;
    r.length = static_cast<int32_t>(r.startTagLength);
    r.parent = parent;
    const ElementPos child = r.firstChild;
    r.firstChild = 0;
    if (child == 0) {
      r.nextSibling = 0;
      last = e;
      continue;
    }
    last = Rec(child).prevSibling;  // its last child
    r.nextSibling = child;
    Rec(child).prevSibling = e;
    Rec(child).flags &= ~REC_FIRST_CHILD;
    for (ElementPos c = child; c != 0; c = Rec(c).nextSibling)
      Rec(c).parent = parent;
  }
  Rec(Rec(parent).firstChild).prevSibling = last;
  while (stack.size() > from) {
    if (scratch_->index.Active()) scratch_->index.Pop(stack);
    stack.pop_back();
  }
}

// The common end tag: "</name>" (white space allowed before '>') that closes
// the innermost open element, whose name it repeats. It is matched while it is
// read, with the same result as scanning it and comparing the names after.
// False, with nothing consumed, for any other end tag.
bool XmlDocument::CloseInnermost(const WChar* text, ScanCursor& cursor, ElementPos& open) {
  OpenStack& stack = scratch_->stack;
  const OpenElement& top = stack.back();
  const WChar* name = text + top.nameStart;
  const int32_t start = cursor.next;
  int32_t i = start + 2;
  int32_t k = 0;
  if (cursor.length >= 0) {
    // Eight units a step, never past the terminator (which no name holds).
    const int32_t room = cursor.length + 1 - i;
    k = static_cast<int32_t>(scan::CommonPrefix(
        text + i, name, static_cast<size_t>(top.nameLength < room ? top.nameLength : room)));
  } else {
    while (k < top.nameLength && text[i + k] == name[k])
      ++k;
  }
  WChar c = text[i + k];
  // The end tag's name ends here only at white space, '/' or '>'; it then
  // closes the open name when it is all of it or stops before one of "=[]".
  if (!(c == '>' || c == '/' || IsXmlSpace(c)) || k == 0) return false;
  if (k < top.nameLength && !EndsRequestedName(name, top.nameLength, k)) return false;
  i += k;
  while (c != '>' && c != 0)
    c = text[++i];
  if (c == 0) return false;  // unterminated: the general path reports it
  ElementRecord& rec = Rec(top.pos);
  rec.length = static_cast<int32_t>(i + 1 - static_cast<int64_t>(rec.offset));
  rec.endTagLength = static_cast<uint32_t>(i + 1 - start);
  open = rec.parent;
  cursor.nameStart = start + 2;
  cursor.nameEnd = start + 1 + k;
  cursor.next = i + 1;
  if (scratch_->index.Active()) scratch_->index.Pop(stack);
  stack.pop_back();
  return true;
}

namespace {

// Character data and white space leave no trace in the index: the cursor
// goes straight to the next '<' (the tokens before it would all be text or
// white space).
VARO_ALWAYS_INLINE void SkipCharacterData(const WChar* text, ScanCursor& cursor) {
  if (text[cursor.next] == '<') return;
  const WChar* p = text + cursor.next;
  // Most runs are short (a value, or the line break between two tags): their
  // first units are looked at one by one, the rest eight a step.
  for (int k = 0; k < 4; ++k, ++p)  // p passes no unit but one that is not NUL
    if (*p == '<' || *p == 0) {
      cursor.next = static_cast<int32_t>(p - text);
      return;
    }
  if (cursor.length >= 0) p = scan::FindEither(p, text + cursor.length, '<', 0);
  while (*p != '<' && *p != 0)
    ++p;
  cursor.next = static_cast<int32_t>(p - text);
}

// Reads the token at the cursor (after SkipCharacterData), whose unit after
// '<' is `lead` (0 at the end of the text): start and end tags are scanned
// inline, the rest by ScanNode.
VARO_ALWAYS_INLINE int32_t NextMarkup(const WChar* text, ScanCursor& cursor, ScanToken& token,
                                      WChar lead) {
  if (!scan::StartsElementName(lead) && lead != '/') return ScanNode(cursor, token);
  token.offset = cursor.next;
  token.empty = false;
  token.error = ScanError::None;
  token.nameStart = 0;
  token.nameLength = 0;
  return lead == '/' ? scan::ScanEndTag(cursor, token, text, cursor.next)
                     : scan::ScanStartTag(cursor, token, text, cursor.next);
}

}  // namespace

// A start tag read by the parser: its record, linked as the last child of
// `open`; an element that is not empty becomes the innermost open one.
VARO_ALWAYS_INLINE ElementPos XmlDocument::OpenStartTag(const WChar* text, const ScanToken& token,
                                                        ElementPos& open, OpenStack& stack,
                                                        OpenElementIndex& index) {
  const ElementPos r = NewRecord();
  NewChildRecord(records_, r, open, static_cast<uint32_t>(token.offset), token.length);
  if (!token.empty) {
    stack.push_back({token.nameStart, token.nameLength, r, 0});
    if (index.Active()) index.Push(text, stack);
    open = r;
  }
  return r;
}

// An end tag that the fast path of CloseInnermost did not take: it closes the
// innermost open element whose name it matches (the ones inside it are
// closed implicitly), or nothing, which is a problem of the text.
void XmlDocument::CloseByEndTag(ElementPos start, const WChar* text, const ScanToken& token,
                                const ScanCursor& cursor, ElementPos& open) {
  OpenStack& stack = scratch_->stack;
  OpenElementIndex& index = scratch_->index;
  const WChar* name = text + cursor.nameStart;
  const int32_t length = cursor.nameEnd - cursor.nameStart + 1;
  int32_t match = -1;
  if (!stack.empty()) {
    const OpenElement& top = stack.back();
    if (EndTagCloses(text + top.nameStart, top.nameLength, name, length)) {
      match = static_cast<int32_t>(stack.size() - 1);
    } else {
      if (!index.Active()) index.Build(text, stack);
      match = index.Find(text, stack, name, length);
    }
  }
  if (match < 0) {
    Rec(start).flags |= REC_PARSE_ERROR;
    NoteProblem(DiagnosticCause::StrayEndTag, static_cast<uint32_t>(token.offset),
                static_cast<uint32_t>(cursor.nameStart), static_cast<uint32_t>(length));
    if (parseError_.empty()) {
      AppendAscii(parseError_, "No start tag for end tag '");
      parseError_.append(name, static_cast<size_t>(length));
      AppendAscii(parseError_, "' at offset ");
      AppendNumber(parseError_, token.offset);
    }
    return;
  }
  const ElementPos e = stack[static_cast<size_t>(match)].pos;
  ElementRecord& rec = Rec(e);
  rec.length = static_cast<int32_t>(token.offset + token.length - static_cast<int64_t>(rec.offset));
  rec.endTagLength = static_cast<uint32_t>(token.length);
  if (static_cast<size_t>(match) + 1 < stack.size()) {
    Rec(start).flags |= REC_PARSE_ERROR;
    NoteProblem(DiagnosticCause::MismatchedEndTag, static_cast<uint32_t>(token.offset),
                static_cast<uint32_t>(cursor.nameStart), static_cast<uint32_t>(length));
    for (size_t k = static_cast<size_t>(match) + 1; k < stack.size(); ++k)
      NoteProblem(DiagnosticCause::UnendedElement, Rec(stack[k].pos).offset,
                  static_cast<uint32_t>(stack[k].nameStart),
                  static_cast<uint32_t>(stack[k].nameLength));
    if (parseError_.empty()) {
      const OpenElement& inner = stack.back();
      AppendAscii(parseError_, "End tag '");
      parseError_.append(name, static_cast<size_t>(length));
      AppendAscii(parseError_, "' at offset ");
      AppendNumber(parseError_, cursor.nameStart - 1);
      AppendAscii(parseError_, " does not match start tag '");
      parseError_.append(text + inner.nameStart, static_cast<size_t>(inner.nameLength));
      AppendAscii(parseError_, "' at offset ");
      AppendNumber(parseError_, Rec(inner.pos).offset);
    }
    CloseRun(e, static_cast<size_t>(match) + 1);
  }
  if (index.Active()) index.Pop(stack);
  stack.pop_back();
  open = Rec(e).parent;
}

// A problem of the parse, in the order met (at most kMaxProblems).
void XmlDocument::NoteProblem(DiagnosticCause kind, uint32_t offset, uint32_t nameStart,
                              uint32_t nameLength, const char* word) {
  if (problems_.size() < kMaxProblems)
    problems_.push_back({kind, offset, nameStart, nameLength, word});
  else
    ++problemsLeftOut_;
}

void XmlDocument::NoteScanError(const ScanToken& token) {
  if (token.error == ScanError::Unterminated)
    NoteProblem(DiagnosticCause::Unterminated, static_cast<uint32_t>(token.offset), 0, 0,
                token.unterminatedWord);
  else
    NoteProblem(DiagnosticCause::BadMarkup, static_cast<uint32_t>(token.errorOffset));
}

// The end of the text: every element still open is closed implicitly.
void XmlDocument::CloseAllAtEnd(ElementPos start, const WChar* text) {
  OpenStack& stack = scratch_->stack;
  if (stack.empty()) return;
  Rec(start).flags |= REC_PARSE_ERROR;
  for (const OpenElement& open : stack)
    NoteProblem(DiagnosticCause::UnendedElement, Rec(open.pos).offset,
                static_cast<uint32_t>(open.nameStart), static_cast<uint32_t>(open.nameLength));
  if (parseError_.empty()) {
    const OpenElement& inner = stack.back();
    AppendAscii(parseError_, "Element '");
    parseError_.append(text + inner.nameStart, static_cast<size_t>(inner.nameLength));
    AppendAscii(parseError_, "' at offset ");
    AppendNumber(parseError_, Rec(inner.pos).offset);
    AppendAscii(parseError_, " not ended");
  }
  CloseRun(start, 0);
}

// Kept whole: the parser's one loop, whose open-element stack and cursor
// stay in locals while it runs (the fast path hands over to it).
// NOLINTNEXTLINE(readability-function-size)
ElementPos XmlDocument::ParseElement(ElementPos start, ScanCursor& cursor) {
  parseError_.clear();
  EngineScratch& scratch = Scratch();
  scratch.stack.clear();
  scratch.index.Clear();
  const WChar* text = cursor.text;
  ElementPos open = start;
  ElementPos first = 0;
  ScanToken token;
  // The fast path takes what it can before every general step, while the
  // text's length is known and no end tag has yet needed the index.
  const FastRunFn fast = cursor.length >= 0 ? FastRunFor(Resolve(fastPaths_)) : nullptr;
  for (;;) {
    if (fast != nullptr && !scratch.index.Active()) {
      FastState s{text,
                  cursor.length,
                  cursor.next,
                  records_,
                  usedRecords_,
                  recordCapacity_,
                  scratch.stack.data(),
                  scratch.stack.size(),
                  scratch.stack.capacity(),
                  open,
                  first};
      for (FastStop stop; (stop = fast(s)) != FastStop::General;) {
        usedRecords_ = s.used;
        scratch.stack.SetSize(s.depth);
        if (stop == FastStop::GrowRecords) {
          GrowRecords(usedRecords_ + 1);
          s.records = records_;
          s.capacity = recordCapacity_;
        } else {
          scratch.stack.Reserve(scratch.stack.capacity() * 2 + 16);
          s.stack = scratch.stack.data();
          s.stackCapacity = scratch.stack.capacity();
        }
      }
      usedRecords_ = s.used;
      scratch.stack.SetSize(s.depth);
      cursor.next = s.p;
      open = s.open;
      first = s.first;
    }
    SkipCharacterData(text, cursor);
    const WChar lead = text[cursor.next] == '<' ? text[cursor.next + 1] : 0;
    // The common end tag, that of the innermost open element, is matched
    // while it is read.
    if (lead == '/' && !scratch.stack.empty() && CloseInnermost(text, cursor, open)) continue;
    switch (NextMarkup(text, cursor, token, lead)) {
      case NODE_ELEMENT: {
        const ElementPos r = OpenStartTag(text, token, open, scratch.stack, scratch.index);
        if (first == 0) first = r;
        break;
      }
      case NODE_END_TAG:
        CloseByEndTag(start, text, token, cursor, open);
        break;
      case NODE_ERROR:
        Rec(start).flags |= REC_PARSE_ERROR;
        if (parseError_.empty()) parseError_ = token.Message();
        NoteScanError(token);
        break;
      case NODE_END_OF_TEXT:
        CloseAllAtEnd(start, text);
        return first;
      default:  // text, white space, CDATA, comments, PIs, declarations
        break;
    }
  }
}

}  // namespace detail
}  // namespace varo
