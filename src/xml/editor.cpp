// Editing: every edit builds the new text for one place, splices it in with
// one move, then shifts the offsets of the records behind that place and the
// lengths of the records around it, so the index stays exact without a
// re-parse. The output layout is decided here: one element per line, CR LF
// line ends, no indentation, "<name/>" for an empty element.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "xml/chars.h"
#include "xml/document.h"
#include "xml/engine_scratch.h"
#include "xml/escape_scan.h"

namespace varo {
namespace detail {

void XmlDocument::ReplaceText(uint32_t offset, uint32_t count, const WChar* text, size_t length) {
  const size_t newLength = text_.size() - count + length;
  if (text_.capacity() < newLength) text_.reserve(newLength + newLength / 2 + 128);
  if (length == 0) {
    text_.erase(offset, count);
  } else {
    text_.replace(offset, count, text, length);
  }
  TextChanged();
}

// The element after e in document order within the subtree of root, or 0.
ElementPos XmlDocument::NextBelow(ElementPos e, ElementPos root) const {
  if (Rec(e).firstChild != 0) return Rec(e).firstChild;
  while (e != root && Rec(e).nextSibling == 0)
    e = Rec(e).parent;
  return e == root ? 0 : NextSibling(e);
}

// Adds `delta` to the offset of every element of the subtree below pos.
void XmlDocument::ShiftSubtree(ElementPos pos, int32_t delta) {
  for (ElementPos e = Rec(pos).firstChild; e != 0; e = NextBelow(e, pos))
    Rec(e).offset += static_cast<uint32_t>(delta);
}

void XmlDocument::ShiftOffsets(ElementPos pos, int32_t delta, bool descend) {
  if (descend) ShiftSubtree(pos, delta);
  for (ElementPos e = pos;;) {
    for (ElementPos s = Rec(e).nextSibling; s != 0; s = Rec(s).nextSibling) {
      Rec(s).offset += static_cast<uint32_t>(delta);
      ShiftSubtree(s, delta);
    }
    const ElementPos parent = Rec(e).parent;
    ElementRecord& up = Rec(parent);
    up.length += delta;
    if (up.startTagLength == 0) return;  // the document (or a fragment's) record
    e = parent;
  }
}

void XmlDocument::LinkElement(ElementPos parent, ElementPos after, ElementPos pos) {
  ElementRecord& r = Rec(pos);
  r.parent = parent;
  if (after != 0) {
    ElementRecord& a = Rec(after);
    r.nextSibling = a.nextSibling;
    if (a.nextSibling != 0)
      Rec(a.nextSibling).prevSibling = pos;
    else
      Rec(Rec(parent).firstChild).prevSibling = pos;
    a.nextSibling = pos;
    r.prevSibling = after;
    r.flags &= ~REC_FIRST_CHILD;
    return;
  }
  ElementRecord& p = Rec(parent);
  r.flags |= REC_FIRST_CHILD;
  if (p.firstChild != 0) {
    ElementRecord& f = Rec(p.firstChild);
    r.nextSibling = p.firstChild;
    r.prevSibling = f.prevSibling;
    f.prevSibling = pos;
    f.flags &= ~REC_FIRST_CHILD;
  } else {
    r.nextSibling = 0;
    r.prevSibling = pos;
  }
  p.firstChild = pos;
}

ElementPos XmlDocument::UnlinkElement(ElementPos pos) {
  ElementRecord& r = Rec(pos);
  ElementRecord& p = Rec(r.parent);
  if (p.firstChild == pos) {
    p.firstChild = r.nextSibling;
    if (r.nextSibling != 0) {
      ElementRecord& next = Rec(r.nextSibling);
      next.flags |= REC_FIRST_CHILD;
      next.prevSibling = r.prevSibling;  // the last child
    }
    return 0;
  }
  const ElementPos prev = r.prevSibling;
  Rec(prev).nextSibling = r.nextSibling;
  if (r.nextSibling != 0)
    Rec(r.nextSibling).prevSibling = prev;
  else
    Rec(p.firstChild).prevSibling = prev;
  return prev;
}

void XmlDocument::FreeSubtree(ElementPos pos) {
  for (ElementPos e = Rec(pos).firstChild; e != 0; e = NextBelow(e, pos))
    Rec(e).flags |= kRecRetired;
  Rec(pos).flags |= kRecRetired;
}

// The name as the parser reads a start tag's name (up to white space, '/' or
// '>'), so that an end tag written for the element closes it when the text is
// parsed again; the shorter name token of <a!b/> would not.
WString XmlDocument::ScannedTagName(ElementPos pos) const {
  const WChar* tagName = text_.c_str() + Rec(pos).offset + 1;
  size_t nameLength = 0;
  while (tagName[nameLength] != 0 && !IsXmlSpace(tagName[nameLength]) &&
         tagName[nameLength] != '/' && tagName[nameLength] != '>')
    ++nameLength;
  return WString(tagName, nameLength);
}

// A bare parent (<p/>, or unended) gets `lead`, the markup and an end tag in
// place of its "/>" (or before its final '>'). Returns the text's growth.
int32_t XmlDocument::OpenBareParent(ElementPos parent, const WChar* lead, size_t leadLength,
                                    const WString& markup) {
  const WString name = ScannedTagName(parent);
  ElementRecord& p = Rec(parent);
  WString inserted(lead, leadLength);
  inserted += markup;
  inserted.append(VARO_W("</"));
  inserted += name;
  uint32_t at;
  uint32_t removed = 0;
  if (p.flags & REC_UNENDED) {
    p.flags &= ~REC_UNENDED;
    at = p.offset + static_cast<uint32_t>(p.length) - 1;  // before its final '>'
  } else {
    at = p.offset + static_cast<uint32_t>(p.length) - 2;  // replaces the '/' of "/>"
    removed = 1;
    p.startTagLength -= 1;
  }
  p.endTagLength = static_cast<uint32_t>(name.size() + 3);
  ReplaceText(at, removed, inserted.data(), inserted.size());
  return static_cast<int32_t>(inserted.size()) - static_cast<int32_t>(removed);
}

// Where a new child of `parent` after `after` (0: as the last child) starts:
// after the line break that ends its predecessor.
uint32_t XmlDocument::InsertionOffset(ElementPos parent, ElementPos after, bool bare) const {
  const ElementRecord& p = Rec(parent);
  uint32_t o;
  if (after != 0) {
    o = Rec(after).offset + static_cast<uint32_t>(Rec(after).length);
  } else if (bare) {
    o = p.offset + p.startTagLength - ((p.flags & REC_UNENDED) ? 0 : 1);
  } else {
    o = p.offset + static_cast<uint32_t>(p.length) - p.endTagLength;
  }
  if (!bare) {
    uint32_t skip = o;
    while (skip < text_.size() && IsXmlSpace(text_[skip]))
      ++skip;
    if (skip >= text_.size() || text_[skip] == '<') o = skip;
  }
  return o;
}

XmlDocument::Splice XmlDocument::ReplaceContent(ElementPos parent, WString& markup) {
  Splice splice;
  const ElementRecord& p = Rec(parent);
  if (static_cast<int64_t>(p.startTagLength) == p.length) {  // bare
    splice.growth = OpenBareParent(parent, VARO_W(">"), 1, markup);
    splice.offset = Rec(parent).offset + Rec(parent).startTagLength;
    return splice;
  }
  const uint32_t begin = p.offset + p.startTagLength;
  const uint32_t end = p.offset + static_cast<uint32_t>(p.length) - p.endTagLength;
  ReplaceText(begin, end - begin, markup.data(), markup.size());
  splice.offset = begin;
  splice.growth = static_cast<int32_t>(markup.size()) - static_cast<int32_t>(end - begin);
  return splice;
}

XmlDocument::Splice XmlDocument::InsertElementMarkup(ElementPos parent, ElementPos& after,
                                                     WString& markup) {
  Splice splice;
  const bool bare =
      parent != 0 && static_cast<int64_t>(Rec(parent).startTagLength) == Rec(parent).length;
  const bool hollow =
      parent != 0 && static_cast<int64_t>(Rec(parent).length) - Rec(parent).endTagLength ==
                         Rec(parent).startTagLength;
  uint32_t o = InsertionOffset(parent, after, bare);
  if (after == 0 && Rec(parent).firstChild != 0) after = Rec(Rec(parent).firstChild).prevSibling;
  markup.append(VARO_W("\r\n"));
  if (bare || hollow) o += 2;
  splice.offset = o;
  if (bare) {
    splice.growth = OpenBareParent(parent, VARO_W(">\r\n"), 3, markup);
  } else if (hollow) {
    WString inserted = VARO_W("\r\n");
    inserted += markup;
    ReplaceText(Rec(parent).offset + Rec(parent).startTagLength, 0, inserted.data(),
                inserted.size());
    splice.growth = static_cast<int32_t>(inserted.size());
  } else {
    ReplaceText(o, 0, markup.data(), markup.size());
    splice.growth = static_cast<int32_t>(markup.size());
  }
  return splice;
}

// The step that AddElement and AddTypedElement share: the new element's
// markup spliced in under `parent` after `after`, its record filled and
// linked, the index told, the records behind it shifted.
ElementPos XmlDocument::CreateLinked(ElementPos parent, ElementPos after, WString& markup,
                                     const NewElement& shape) {
  const ElementPos pos = NewRecord();
  const Splice splice = InsertElementMarkup(parent, after, markup);
  ElementRecord& r = Rec(pos);
  r.offset = splice.offset;
  r.length = static_cast<int32_t>(shape.length);
  r.startTagLength = shape.startTag;
  r.endTagLength = shape.endTag;
  r.flags = 0;
  r.firstChild = 0;
  r.nameHash = shape.nameHash;
  LinkElement(parent, after, pos);
  Touched();
  ShiftOffsets(pos, splice.growth, true);
  if (scratch_ != nullptr) {  // once every offset is final: the lookups read names in the text
    scratch_->names.Linked(*this, parent, pos);
    scratch_->cursors.Added(*this, parent, pos);
  }
  return pos;
}

// Whether `units` of markup can go into `parent` (0: the document level)
// without taking the text past kMaxTextUnits: with the line break, and the
// end tag that a bare parent gets, which repeats its name.
bool XmlDocument::RoomForChild(ElementPos parent, size_t units) const {
  const size_t parentName = parent != 0 ? Rec(parent).startTagLength : 0;
  return units <= kMaxTextUnits && RoomFor(units + parentName + 8);
}

bool XmlDocument::AddElement(const WChar* name, const WChar* value, uint32_t options) {
  ElementPos parent, after;
  if (options & ADD_AS_CHILD) {
    if (currentPos_ == 0) return false;
    parent = currentPos_;
    after = childPos_;
  } else {
    parent = parentPos_;
    after = currentPos_;
  }
  if ((parent != 0 && !IsLivePos(parent)) || (after != 0 && !IsLivePos(after))) return false;
  const size_t nameLength = WideLength(name);
  WString markup = VARO_W("<");
  markup.append(name, nameLength);
  NewElement shape;
  if (value != nullptr && value[0] != 0) {
    const WString escaped = EscapeText(value, 0);
    markup.push_back('>');
    markup += escaped;
    markup.append(VARO_W("</"));
    markup.append(name, nameLength);
    markup.push_back('>');
    shape.startTag = static_cast<uint32_t>(nameLength + 2);
    shape.endTag = static_cast<uint32_t>(nameLength + 3);
    shape.length = static_cast<uint32_t>(escaped.size() + 2 * nameLength + 5);
  } else {
    markup.append(VARO_W("/>"));
    shape.startTag = shape.length = static_cast<uint32_t>(nameLength + 3);
    shape.endTag = 0;
  }
  shape.nameHash = TagNameHash(markup.c_str() + 1);
  if (!RoomForChild(parent, markup.size())) return false;
  const ElementPos pos = CreateLinked(parent, after, markup, shape);
  if (options & ADD_AS_CHILD) {
    childPos_ = pos;
  } else {
    parentPos_ = parent;
    currentPos_ = pos;
    childPos_ = 0;
  }
  currentKind_ = NODE_ELEMENT;
  return true;
}

bool XmlDocument::AddElementInt(const WChar* name, int32_t value, uint32_t options) {
  return AddElement(name, FormatInt(value).c_str(), options);
}

bool XmlDocument::SetElementData(ElementPos pos, const WChar* value) {
  if (pos == 0 || !IsLivePos(pos) || Rec(pos).firstChild != 0) return false;
  WString escaped = EscapeText(value, 0);
  if (!RoomForChild(pos, escaped.size())) return false;
  const Splice splice = ReplaceContent(pos, escaped);
  ShiftOffsets(pos, splice.growth, true);
  Rec(pos).length += splice.growth;
  return true;
}

bool XmlDocument::SetElementDataInt(ElementPos pos, int32_t value) {
  return SetElementData(pos, FormatInt(value).c_str());
}

bool XmlDocument::SetElementContent(const WChar* markup) {
  if (currentPos_ == 0 || !IsLivePos(currentPos_)) return false;
  const ElementPos current = currentPos_;
  if (!RoomForChild(current, WideLength(markup))) return false;
  if (scratch_ != nullptr) {
    scratch_->names.Forget(current);
    scratch_->cursors.Forget(current);
  }
  Touched();
  for (ElementPos c = Rec(current).firstChild; c != 0;) {
    const ElementPos next = Rec(c).nextSibling;
    FreeSubtree(c);
    c = next;
  }
  Rec(current).firstChild = 0;
  const ElementPos scratch = NewRecord();
  std::memset(&Rec(scratch), 0, sizeof(ElementRecord));
  WString fragment = markup != nullptr ? WString(markup) : WString();
  ScanCursor cursor;
  cursor.text = fragment.c_str();
  problems_.clear();  // the fragment's problems are those of the last parse
  problemsLeftOut_ = 0;
  const ElementPos first = ParseElement(scratch, cursor);
  const bool wellFormed = (Rec(scratch).flags & REC_PARSE_ERROR) == 0;
  const Splice splice = ReplaceContent(current, fragment);
  for (ParseProblem& problem : problems_) {  // from the fragment's offsets to the text's
    problem.offset += splice.offset;
    if (problem.nameLength != 0) problem.nameStart += splice.offset;
  }
  if (first != 0) {
    Rec(first).offset += splice.offset;
    ShiftOffsets(first, static_cast<int32_t>(splice.offset), true);
    for (ElementPos e = first; e != 0; e = Rec(e).nextSibling)
      Rec(e).parent = current;
  }
  Rec(current).firstChild = first;
  Rec(scratch).flags |= kRecRetired;
  ShiftOffsets(current, splice.growth, false);
  Rec(current).length += splice.growth;
  childPos_ = 0;
  currentKind_ = NODE_ELEMENT;
  return wellFormed;
}

bool XmlDocument::SetElementAttribute(ElementPos pos, const WChar* name, const WChar* value) {
  if (pos == 0 || !IsLivePos(pos) || currentKind_ != NODE_ELEMENT) return false;
  WString quoted = VARO_W("\"");
  quoted += EscapeText(value, ESCAPE_QUOTES);
  quoted.push_back('"');
  const size_t nameLength = WideLength(name);
  AttributeSpot spot;
  uint32_t at, removed = 0;
  WString inserted;
  if (!FindAttribute(pos, name, nameLength, spot)) {
    at = spot.walkEnd;
    inserted = VARO_W(" ");
    inserted.append(name, nameLength);
    inserted.push_back('=');
    inserted += quoted;
  } else if (spot.valueless) {  // <a type>: give the attribute its value
    at = spot.valueEnd;
    inserted = VARO_W("=");
    inserted += quoted;
  } else {
    at = spot.quoted ? spot.valueStart - 1 : spot.valueStart;
    removed = (spot.quoted ? spot.valueEnd + 1 : spot.valueEnd) - at;
    inserted = quoted;
  }
  if (inserted.size() > removed && !RoomFor(inserted.size() - removed)) return false;
  ReplaceText(at, removed, inserted.data(), inserted.size());
  const int32_t growth = static_cast<int32_t>(inserted.size()) - static_cast<int32_t>(removed);
  ElementRecord& r = Rec(pos);
  r.startTagLength = static_cast<uint32_t>(static_cast<int64_t>(r.startTagLength) + growth);
  r.length += growth;
  ShiftOffsets(pos, growth, true);
  return true;
}

void XmlDocument::RemoveNode(ElementPos pos) {
  if (scratch_ != nullptr) {
    scratch_->names.Unlinking(*this, Rec(pos).parent, pos);
    scratch_->cursors.Removing(*this, Rec(pos).parent, pos);
  }
  Touched();
  const ElementRecord& r = Rec(pos);
  const uint32_t offset = r.offset;
  uint32_t end = offset + static_cast<uint32_t>(r.length);
  uint32_t skip = end;
  while (skip < text_.size() && IsXmlSpace(text_[skip]))
    ++skip;
  if (skip >= text_.size() || text_[skip] == '<') end = skip;  // the line break goes too
  ReplaceText(offset, end - offset, nullptr, 0);
  ShiftOffsets(pos, -static_cast<int32_t>(end - offset), false);
  const ElementPos previous = UnlinkElement(pos);
  FreeSubtree(pos);
  currentPos_ = previous;
}

bool XmlDocument::RemoveElement() {
  if (currentPos_ == 0 || currentKind_ != NODE_ELEMENT || !IsLivePos(currentPos_)) return false;
  RemoveNode(currentPos_);
  childPos_ = 0;
  currentKind_ = currentPos_ != 0 ? NODE_ELEMENT : 0;
  return true;
}

void XmlDocument::Touched() {
  ++version_;
  TextChanged();
}

void XmlDocument::TextChanged() noexcept {
  static std::atomic<uint64_t> last{0};
  textVersion_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool XmlDocument::AddTypedElement(const WChar* name, size_t nameLength, const WChar* letter,
                                  const WChar* content, size_t contentLength, bool empty) {
  if (currentPos_ == 0 || !IsLivePos(currentPos_) || nameLength == 0) return false;
  if (childPos_ != 0 && !IsLivePos(childPos_)) return false;
  for (size_t i = 0; i < nameLength; ++i)
    if (EndsNameToken(name[i])) return false;
  WString& markup = Scratch().markup;  // reused: no allocation once warm
  markup.assign(VARO_W("<"));
  markup.append(name, nameLength);
  markup.append(VARO_W(" type=\""));
  markup += letter;
  markup.push_back('"');
  NewElement shape;
  if (empty) {
    markup.append(VARO_W("/>"));
    shape.startTag = shape.length = static_cast<uint32_t>(markup.size());
    shape.endTag = 0;
  } else {
    markup.push_back('>');
    shape.startTag = static_cast<uint32_t>(markup.size());
    markup.append(content, contentLength);
    markup.append(VARO_W("</"));
    markup.append(name, nameLength);
    markup.push_back('>');
    shape.endTag = static_cast<uint32_t>(nameLength + 3);
    shape.length = static_cast<uint32_t>(markup.size());
    parseError_.clear();  // as SetElementContent leaves it for text without markup
  }
  shape.nameHash = NameHash(name, nameLength);
  if (!RoomForChild(currentPos_, markup.size())) return false;
  const ElementPos pos = CreateLinked(currentPos_, childPos_, markup, shape);
  MoveTo(pos);  // as AddElement with ADD_AS_CHILD, then IntoElement
  return true;
}

void XmlDocument::ClimbToTop() {
  while (OutOfElement()) {
  }
}

// Whether `parent` can take AddTypedChildren's children: a childless
// "<name .../>" element.
bool XmlDocument::TakesTypedChildren(ElementPos parent) const {
  if (parent == 0 || !IsLivePos(parent)) return false;
  const ElementRecord& p = Rec(parent);
  const bool bare = static_cast<int64_t>(p.startTagLength) == p.length;
  return bare && p.firstChild == 0 && (p.flags & REC_UNENDED) == 0 && p.length >= 3 &&
         text_[p.offset + p.length - 2] == '/';
}

namespace {

WChar* Put(WChar* out, const WChar* units, size_t n) {
  std::memcpy(out, units, n * sizeof(WChar));
  return out + n;
}

// Eight units of padding after each tag of a plan.
constexpr size_t kTagPadding = 8;

// Copies a tag of a plan: eight units a step, reading into the tag's
// padding and writing up to seven units past the copy (room the bounds
// leave for it).
WChar* PutTag(WChar* out, const WChar* tag, size_t n) {
#if VARO_SCAN_SSE2
  for (size_t k = 0; k < n; k += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), scan::Load8(tag + k));
  return out + n;
#else
  return Put(out, tag, n);
#endif
}

}  // namespace

bool XmlDocument::PlanTypedChildren(const TypedChild* children, size_t count,
                                    TypedChildrenPlan& plan) {
  plan.tags.clear();
  plan.children.clear();
  for (size_t k = 0; k < count; ++k) {
    const TypedChild& c = children[k];
    if (c.nameLength == 0) return false;
    for (uint32_t i = 0; i < c.nameLength; ++i)
      if (c.name[i] < 0x80 && EndsNameToken(c.name[i])) return false;
  }
  plan.children.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const TypedChild& c = children[k];
    TypedChildrenPlan::Child& planned = plan.children[k];
    planned.nameHash = c.nameHash;
    planned.open = static_cast<uint32_t>(plan.tags.size());
    plan.tags.push_back('<');
    plan.tags.append(c.name, c.nameLength);
    plan.tags.append(VARO_W(" type=\""));
    plan.tags.append(c.letter, c.letterLength);
    plan.tags.append(VARO_W("\">"));
    planned.openLength = static_cast<uint32_t>(plan.tags.size()) - planned.open;
    plan.tags.append(kTagPadding, WChar(0));
    planned.close = static_cast<uint32_t>(plan.tags.size());
    plan.tags.append(VARO_W("</"));
    plan.tags.append(c.name, c.nameLength);
    plan.tags.append(VARO_W(">\r\n"));
    planned.closeLength = static_cast<uint32_t>(plan.tags.size()) - planned.close;
    plan.tags.append(kTagPadding, WChar(0));
  }
  return true;
}

// Writes into `out` the text that replaces the '/' of the parent's "/>":
// ">", then each child on a line of its own, then the parent's end tag up
// to its final '>'; returns its length. `starts` receives, per child, its
// offset from the first unit and the length of its content. Everything is
// composed in the one buffer, sized once from the tags and the bounds.
size_t XmlDocument::TypedChildrenMarkup(const WString& parentName, const TypedChildrenPlan& plan,
                                        const uint32_t* bounds, ContentWriter content,
                                        const void* context, WString& out,
                                        std::vector<uint32_t>& starts) {
  const size_t count = plan.children.size();
  size_t bound = 3 + 2 + parentName.size() + plan.tags.size();
  for (size_t k = 0; k < count; ++k)
    bound += bounds[k];
  if (out.size() < bound) out.resize(bound + bound / 2);
  starts.resize(2 * count);
  const WChar* const tags = plan.tags.data();
  WChar* const base = &out[0];
  WChar* p = base;
  *p++ = '>';
  *p++ = '\r';
  *p++ = '\n';
  for (size_t k = 0; k < count; ++k) {
    const TypedChildrenPlan::Child& c = plan.children[k];
    starts[2 * k] = static_cast<uint32_t>(p - base);
    p = PutTag(p, tags + c.open, c.openLength);
    WChar* const value = p;
    p = content(context, k, p);
    starts[2 * k + 1] = static_cast<uint32_t>(p - value);
    p = PutTag(p, tags + c.close, c.closeLength);
  }
  *p++ = '<';
  *p++ = '/';
  p = Put(p, parentName.data(), parentName.size());
  return static_cast<size_t>(p - base);
}

bool XmlDocument::AddTypedChildren(ElementPos parent, const TypedChildrenPlan& plan,
                                   const uint32_t* bounds, ContentWriter content,
                                   const void* context) {
  const size_t count = plan.children.size();
  if (count == 0 || !TakesTypedChildren(parent)) return false;
  // The end tag repeats the name as the parser scans it, as every editor
  // writes it, so that the text parses again with the same names.
  const WString parentName = ScannedTagName(parent);
  std::vector<uint32_t>& starts = Scratch().starts;
  // The children are composed in the scratch text, then take the place of
  // the parent's '/' in one move; the scratch text is wiped however the
  // scope is left (the values may hold a password).
  WString& markup = Scratch().batch;
  const uint32_t slash = Rec(parent).offset + static_cast<uint32_t>(Rec(parent).length) - 2;
  const size_t written =
      TypedChildrenMarkup(parentName, plan, bounds, content, context, markup, starts);
  struct WipeMarkup {
    WString& text;
    size_t used;
    ~WipeMarkup() { scan::ZeroUnits(&text[0], used); }
  } wipe{markup, written};
  if (written > kMaxTextUnits - text_.size()) return false;  // as RoomFor(written)
  ReplaceText(slash, 1, markup.data(), written);
  const int32_t growth = static_cast<int32_t>(written) - 1;
  // Childless, the parent takes the children linked in order: the first
  // names the last as its previous sibling, as LinkElement leaves them.
  ElementPos first = 0, previous = 0;
  for (size_t k = 0; k < count; ++k) {
    const TypedChildrenPlan::Child& c = plan.children[k];
    const ElementPos pos = NewRecord();
    ElementRecord& r = Rec(pos);
    r.offset = slash + starts[2 * k];
    r.startTagLength = c.openLength;     // <name type="x">
    r.endTagLength = c.closeLength - 2;  // </name>, without the line break
    r.length = static_cast<int32_t>(r.startTagLength + starts[2 * k + 1] + r.endTagLength);
    r.flags = previous == 0 ? REC_FIRST_CHILD : 0;
    r.parent = parent;
    r.firstChild = 0;
    r.nextSibling = 0;
    r.prevSibling = previous;
    r.nameHash = c.nameHash;
    if (previous != 0) Rec(previous).nextSibling = pos;
    if (first == 0) first = pos;
    previous = pos;
  }
  Rec(first).prevSibling = previous;
  ElementRecord& p = Rec(parent);
  p.firstChild = first;
  p.startTagLength -= 1;
  p.endTagLength = static_cast<uint32_t>(parentName.size() + 3);
  p.length += growth;
  if (scratch_ != nullptr) {
    scratch_->names.Forget(parent);
    scratch_->cursors.Forget(parent);
  }
  Touched();
  ShiftOffsets(parent, growth, false);
  parseError_.clear();  // as SetElementContent leaves it for text without markup
  MoveTo(parent);
  ClimbToTop();
  return true;
}

}  // namespace detail
}  // namespace varo
