// Seeded generator of XML documents for the engine's property tests.
//
// WellFormed() writes a document the parser must accept, and records where
// every element lies in the text. Broken() damages such a document in one way
// and records what stays predictable: the names of the elements the parser can
// still see and, when the damage neither adds nor closes an element, a text
// with the damage blanked out that must index the same way.
#ifndef VARO_TESTS_SUPPORT_DOC_GEN_H
#define VARO_TESTS_SUPPORT_DOC_GEN_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "varo/types.h"

namespace varo_test {

// One element exactly as the index must hold it.
struct ElementSpan {
  varo::WString name;
  uint32_t offset = 0;
  uint32_t startTagLength = 0;
  uint32_t length = 0;
  uint32_t endTagLength = 0;  // 0 for an empty-element tag
};

struct GeneratedDoc {
  varo::WString text;
  bool wellFormed = true;
  const char* defect = "none";  // the damage of a broken document
  // Names of the elements the parser indexes, in document order.
  std::vector<varo::WString> names;
  // Every element with its offsets, in document order (well-formed documents only).
  std::vector<ElementSpan> spans;
  // Broken documents whose damage leaves the element tree alone: the text with
  // the damage replaced by spaces, which must be well formed and give the same
  // index. Empty otherwise.
  varo::WString sameIndexAs;
};

class DocGen {
 public:
  explicit DocGen(uint32_t seed) : rng_(seed) {}

  // A well-formed document: optional declaration, comments, processing
  // instructions and a document type before the root; nested elements with
  // attributes, text with references, comments, CDATA sections, processing
  // instructions and white space; white space, comments and processing
  // instructions after it.
  GeneratedDoc WellFormed() {
    Reset(2 + Below(8), 4 + Below(40));
    if (Chance(2)) Put(VARO_W("<?xml version=\"1.0\" encoding=\"gb2312\"?>"));
    for (int i = Below(4); i > 0; --i)
      Misc(true);
    prologEnd_ = text_.size();
    Element(1);
    rootEnd_ = text_.size();
    for (int i = Below(3); i > 0; --i)
      Misc(false);
    GeneratedDoc doc;
    doc.text = text_;
    doc.spans = spans_;
    for (const ElementSpan& span : spans_)
      doc.names.push_back(span.name);
    return doc;
  }

  // A well-formed document damaged in one way; never well formed.
  GeneratedDoc Broken() {
    GeneratedDoc doc = WellFormed();
    doc.wellFormed = false;
    doc.spans.clear();
    switch (Below(8)) {
      case 0:
      case 6:
        if (DropEndTag(doc)) return doc;
        break;
      case 1:
        if (RenameEndTag(doc)) return doc;
        break;
      case 2:
        StrayEndTag(doc);
        return doc;
      case 3:
        StrayJunk(doc);
        return doc;
      case 4:
        CutAndOpen(doc);
        return doc;
      case 5:
        SecondRoot(doc);
        return doc;
      default:
        break;
    }
    Truncate(doc);
    return doc;
  }

  // Content for SetElementContent: text and elements, well formed unless
  // `unclosed` is given; then, now and again, one element is left open and
  // *unclosed tells so. That element gets a name of its own ("open1",
  // "open2", ...) that no end tag elsewhere can close.
  varo::WString Fragment(bool* unclosed = nullptr) {
    Reset(1 + Below(3), Below(6));
    Content(1);
    if (unclosed != nullptr) *unclosed = !endTags_.empty() && Chance(3);
    if (unclosed != nullptr && *unclosed) {
      const ElementSpan& span = SomeEndTagged();
      text_.erase(span.offset + span.length - span.endTagLength, span.endTagLength);
      varo::WString name = VARO_W("open");
      for (char digit : std::to_string(++openElements_))
        name += static_cast<varo::WChar>(digit);
      text_.replace(span.offset + 1, span.name.size(), name);
    }
    return text_;
  }

  // An element name; some are not ASCII, one starts with a surrogate pair.
  varo::WString Name() {
    static const varo::WChar* const kNames[] = {
        VARO_W("a"),    VARO_W("b"),    VARO_W("item1"),      VARO_W("item2"), VARO_W("x_y"),
        VARO_W("data"), VARO_W("_u"),   VARO_W(":c"),         VARO_W("Zed"),   VARO_W("a.b"),
        VARO_W("a-b"),  VARO_W("r2d2"), VARO_W("数据"),       VARO_W("名前"),  VARO_W("élan"),
        VARO_W("Ωμ"),   VARO_W("aé"),   VARO_W("\U0001F600x")};
    return kNames[Below(sizeof kNames / sizeof kNames[0])];
  }

  // A value as a caller passes it, unescaped: markup characters, quotes and
  // characters outside ASCII included; may be empty.
  varo::WString RawValue() {
    static const varo::WChar* const kPieces[] = {
        VARO_W("a"), VARO_W("7"), VARO_W("<"),  VARO_W(">"),          VARO_W("&"), VARO_W("\""),
        VARO_W("'"), VARO_W(" "), VARO_W("数"), VARO_W("\U0001F600"), VARO_W("é"), VARO_W("x;")};
    varo::WString out;
    for (int i = Below(8); i > 0; --i)
      out += kPieces[Below(sizeof kPieces / sizeof kPieces[0])];
    return out;
  }

  // A number in [0, n).
  int Below(size_t n) {
    return static_cast<int>(std::uniform_int_distribution<size_t>(0, n - 1)(rng_));
  }
  bool Chance(int n) { return Below(static_cast<size_t>(n)) == 0; }

 private:
  void Reset(int maxDepth, int budget) {
    text_.clear();
    spans_.clear();
    endTags_.clear();
    slots_.clear();
    maxDepth_ = maxDepth;
    budget_ = budget;
  }

  void Put(const varo::WChar* s) { text_ += s; }
  void Put(const varo::WString& s) { text_ += s; }
  template <size_t N>
  void PutOneOf(const varo::WChar* const (&choices)[N]) {
    text_ += choices[Below(N)];
  }

  void Whitespace() {
    static const varo::WChar* const kRuns[] = {VARO_W(" "), VARO_W("\r\n"), VARO_W("\t"),
                                               VARO_W("  \r\n  "), VARO_W("\n\n")};
    PutOneOf(kRuns);
  }

  void Comment() {
    static const varo::WChar* const kComments[] = {
        VARO_W("<!-- c -->"),        VARO_W("<!---->"),        VARO_W("<!-- a -- b -->"),
        VARO_W("<!-- <b>x</b> -->"), VARO_W("<!-- a > b -->"), VARO_W("<!--注释-->")};
    PutOneOf(kComments);
  }

  void Cdata() {
    static const varo::WChar* const kSections[] = {
        VARO_W("<![CDATA[ x > y ]]>"), VARO_W("<![CDATA[<b>&amp;</b>]]>"), VARO_W("<![CDATA[]]>"),
        VARO_W("<![CDATA[]]]>"), VARO_W("<![CDATA[a]b]]>")};
    PutOneOf(kSections);
  }

  void Instruction() {
    static const varo::WChar* const kInstructions[] = {VARO_W("<?pi x?>"), VARO_W("<?target?>"),
                                                       VARO_W("<?pi a>b?>"),
                                                       VARO_W("<?xml-stylesheet href=\"s.css\"?>")};
    PutOneOf(kInstructions);
  }

  // Something that may stand outside the root element.
  void Misc(bool prolog) {
    switch (Below(prolog ? 4 : 3)) {
      case 0:
        Whitespace();
        break;
      case 1:
        Comment();
        break;
      case 2:
        Instruction();
        break;
      default: {
        static const varo::WChar* const kDoctypes[] = {VARO_W("<!DOCTYPE r>"),
                                                       VARO_W("<!DOCTYPE r [ <!ENTITY e \"v\"> ]>"),
                                                       VARO_W("<!DOCTYPE r SYSTEM \"r.dtd\">")};
        PutOneOf(kDoctypes);
        break;
      }
    }
  }

  // Character data as written: words, references, a lone '&', '>' and quotes;
  // never '<' and never '=' (so that a stray '<' before it stays one token).
  void Text() {
    static const varo::WChar* const kPieces[] = {
        VARO_W("abc"),      VARO_W("Hello"),      VARO_W("123"),    VARO_W("数据"),
        VARO_W("é"),        VARO_W("\U0001F600"), VARO_W("&lt;"),   VARO_W("&gt;"),
        VARO_W("&amp;"),    VARO_W("&apos;"),     VARO_W("&quot;"), VARO_W("&#65;"),
        VARO_W("&#x4E2D;"), VARO_W("& "),         VARO_W(">"),      VARO_W("'"),
        VARO_W("\""),       VARO_W(" ")};
    PutOneOf(kPieces);
    for (int i = Below(4); i > 0; --i)
      PutOneOf(kPieces);
  }

  // Attributes of a start tag; returns true when the last one has no value.
  bool Attributes() {
    static const varo::WChar* const kNames[] = {VARO_W("id"), VARO_W("type"), VARO_W("x"),
                                                VARO_W("k-1"), VARO_W("名")};
    static const varo::WChar* const kValues[] = {VARO_W("1"),          VARO_W(""),   VARO_W("a>b"),
                                                 VARO_W("&amp;&#65;"), VARO_W("a/"), VARO_W("数据"),
                                                 VARO_W("x y  z")};
    bool bare = false;
    for (int i = Below(4); i > 0; --i) {
      Put(Chance(4) ? VARO_W("\r\n") : VARO_W(" "));
      bare = Chance(5);
      if (bare) {
        Put(Chance(2) ? VARO_W("hidden") : VARO_W("checked"));
        continue;
      }
      PutOneOf(kNames);
      Put(Chance(4) ? VARO_W(" = ") : VARO_W("="));
      const bool apostrophes = Chance(2);
      Put(apostrophes ? VARO_W("'") : VARO_W("\""));
      PutOneOf(kValues);
      // The other kind of quote may stand inside a value.
      if (Chance(4)) Put(apostrophes ? VARO_W("\"q\"") : VARO_W("'q'"));
      Put(apostrophes ? VARO_W("'") : VARO_W("\""));
    }
    return bare;
  }

  void Element(int depth) {
    --budget_;
    const size_t index = spans_.size();
    spans_.emplace_back();
    const varo::WString name = Name();
    const size_t offset = text_.size();
    Put(VARO_W("<"));
    Put(name);
    const bool bareLast = Attributes();
    const bool empty = depth == 1 ? Chance(12) : depth >= maxDepth_ || budget_ <= 0 || Chance(4);
    if (empty) {
      // "<a hidden/>" would be a start tag: the '/' must follow the name, white space or a quote.
      Put(bareLast || Chance(3) ? VARO_W(" />") : VARO_W("/>"));
    } else {
      Put(Chance(6) ? VARO_W(" >") : VARO_W(">"));
    }
    const size_t startTag = text_.size() - offset;
    size_t endTag = 0;
    if (!empty) {
      Content(depth);
      const size_t endOffset = text_.size();
      Put(VARO_W("</"));
      Put(name);
      if (Chance(6)) Whitespace();
      Put(VARO_W(">"));
      endTag = text_.size() - endOffset;
      endTags_.push_back(index);
    }
    ElementSpan& span = spans_[index];
    span.name = name;
    span.offset = static_cast<uint32_t>(offset);
    span.startTagLength = static_cast<uint32_t>(startTag);
    span.length = static_cast<uint32_t>(text_.size() - offset);
    span.endTagLength = static_cast<uint32_t>(endTag);
  }

  // The content of an element at `depth`; every boundary between two of its
  // pieces is a slot where damage can be inserted.
  void Content(int depth) {
    for (int i = Below(10); i >= 0; --i) {
      slots_.push_back(text_.size());
      if (i == 0) break;
      switch (Below(10)) {
        case 0:
        case 1:
        case 7:
        case 8:
        case 9:
          if (depth < maxDepth_ && budget_ > 0) {
            Element(depth + 1);
            break;
          }
          Text();
          break;
        case 2:
          Text();
          break;
        case 3:
          Whitespace();
          break;
        case 4:
          Comment();
          break;
        case 5:
          Cdata();
          break;
        default:
          Instruction();
          break;
      }
    }
  }

  // ---- Damage ----

  static varo::WString Spaces(size_t n) { return varo::WString(n, static_cast<varo::WChar>(' ')); }

  // Inserts `junk` at `at`; when it leaves the tree alone, also the blanked text.
  void Insert(GeneratedDoc& doc, size_t at, const varo::WString& junk, bool keepsTree) {
    if (keepsTree) doc.sameIndexAs = varo::WString(doc.text).insert(at, Spaces(junk.size()));
    doc.text.insert(at, junk);
  }

  size_t AnySlot() {
    // Slots inside the root, and the two places just outside it.
    const size_t pick = static_cast<size_t>(Below(slots_.size() + 2));
    if (pick < slots_.size()) return slots_[pick];
    return pick == slots_.size() ? prologEnd_ : rootEnd_;
  }

  // The names of the elements whose start tag ends at or before `cut`.
  void NamesBefore(GeneratedDoc& doc, size_t cut) {
    doc.names.clear();
    for (const ElementSpan& span : spans_)
      if (span.offset + span.startTagLength <= cut) doc.names.push_back(span.name);
  }

  const ElementSpan& SomeEndTagged() { return spans_[endTags_[Below(endTags_.size())]]; }

  bool DropEndTag(GeneratedDoc& doc) {
    if (endTags_.empty()) return false;
    const ElementSpan& span = SomeEndTagged();
    doc.text.erase(span.offset + span.length - span.endTagLength, span.endTagLength);
    doc.defect = "missing end tag";
    return true;
  }

  bool RenameEndTag(GeneratedDoc& doc) {
    if (endTags_.empty()) return false;
    const ElementSpan& span = SomeEndTagged();
    varo::WString other = Name();
    if (other == span.name) other = VARO_W("zz");
    const size_t nameAt = span.offset + span.length - span.endTagLength + 2;
    doc.text.replace(nameAt, span.name.size(), other);
    doc.defect = "mismatched end tag";
    return true;
  }

  // An end tag that matches no open element is dropped and leaves the tree
  // alone; one named like an ancestor closes elements early.
  void StrayEndTag(GeneratedDoc& doc) {
    const bool unknown = Chance(2);
    const varo::WString name = unknown ? varo::WString(VARO_W("stray")) : Name();
    Insert(doc, AnySlot(), VARO_W("</") + name + VARO_W(">"), unknown);
    doc.defect = unknown ? "stray end tag" : "stray end tag named like an element";
  }

  // Markup the scanner rejects, inside the root: one error token, no element.
  void StrayJunk(GeneratedDoc& doc) {
    static const varo::WChar* const kJunk[] = {VARO_W("< "),    VARO_W("< x"),  VARO_W("<1"),
                                               VARO_W("<9>"),   VARO_W("<!x>"), VARO_W("<!-x>"),
                                               VARO_W("<![x]>")};
    if (slots_.empty()) {  // the root is an empty-element tag: no content to damage
      Truncate(doc);
      return;
    }
    const size_t at = slots_[Below(slots_.size())];
    Insert(doc, at, kJunk[Below(sizeof kJunk / sizeof kJunk[0])], true);
    doc.defect = "stray markup";
  }

  // Cut the text inside the root, or just after it, and end it inside markup.
  void CutAndOpen(GeneratedDoc& doc) {
    static const varo::WChar* const kOpen[] = {
        VARO_W("<!-- x"),     VARO_W("<!-- x --"), VARO_W("<![CDATA[ x"), VARO_W("<![CDATA[ x ]]"),
        VARO_W("<?pi x"),     VARO_W("<?pi x?"),   VARO_W("<e x=\"v"),    VARO_W("<e x='v>"),
        VARO_W("<e x=\"v>w"), VARO_W("<e"),        VARO_W("</e"),         VARO_W("<!DOCTYPE r")};
    const varo::WString junk = kOpen[Below(sizeof kOpen / sizeof kOpen[0])];
    const bool afterRoot = slots_.empty() || Chance(3);
    const size_t cut = afterRoot ? rootEnd_ : slots_[Below(slots_.size())];
    doc.text.resize(cut);
    NamesBefore(doc, cut);
    Insert(doc, cut, junk, afterRoot);
    doc.defect =
        afterRoot ? "unterminated markup after the root" : "cut inside unterminated markup";
  }

  void SecondRoot(GeneratedDoc& doc) {
    doc.text += Chance(2) ? VARO_W("<b/>") : VARO_W("<b>t</b>");
    doc.names.push_back(VARO_W("b"));
    doc.defect = "second root element";
  }

  // Cut anywhere before the root's last '>'.
  void Truncate(GeneratedDoc& doc) {
    const size_t cut = static_cast<size_t>(Below(rootEnd_));
    doc.text = text_.substr(0, cut);
    doc.sameIndexAs.clear();
    NamesBefore(doc, cut);
    doc.defect = "truncated";
  }

  std::mt19937 rng_;
  varo::WString text_;
  std::vector<ElementSpan> spans_;
  std::vector<size_t> endTags_;  // indexes into spans_ of the elements with an end tag
  std::vector<size_t> slots_;    // offsets between the pieces of an element's content
  size_t prologEnd_ = 0;
  size_t rootEnd_ = 0;
  int maxDepth_ = 1;
  int budget_ = 1;
  int openElements_ = 0;  // elements left open by Fragment so far
};

}  // namespace varo_test

#endif  // VARO_TESTS_SUPPORT_DOC_GEN_H
