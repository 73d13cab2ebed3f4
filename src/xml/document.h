// The XML document engine: one wide text plus a flat index of element
// records, parsed, navigated, read and edited in place.
//
// This is the engine behind the public CPtcXml. It is internal: its records,
// scanner types and building blocks change with the engine, while the public
// class keeps a stable face over it. Tests, fuzzers and benchmarks use it
// directly through this header and the static library.
#ifndef VARO_XML_DOCUMENT_H
#define VARO_XML_DOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "varo/codes.h"
#include "varo/diagnostic.h"
#include "varo/types.h"
#include "xml/chars.h"
#include "xml/tokens.h"

namespace varo {
namespace detail {

struct EngineScratch;
struct NameRequest;
struct OpenElement;
class OpenElementIndex;
class OpenStack;

// One element of the index. Tag lengths are full 32-bit fields, so tags of
// any length keep an exact record.
struct ElementRecord {
  uint32_t offset;          // offset of the '<' that opens the start tag
  int32_t length;           // '<' to the element's last '>', inclusive
  uint32_t startTagLength;  // '<' to the start tag's '>', inclusive
  uint32_t endTagLength;    // 0 when the element has no end tag
  uint32_t flags;           // REC_* flags (and kRecRetired)
  ElementPos parent;        // 0 for a top-level element
  ElementPos firstChild;    // 0 when none
  ElementPos nextSibling;   // 0 for the last child
  ElementPos prevSibling;   // for the first child: the last child
  uint32_t nameHash;        // NameHash of the name token; 0 until a lookup needs it
};

// The record after `pos` in a walk whose next step is `next`: pos + 1 when
// `next` is that, as it is between childless siblings, which the parser
// stores one after the other. The sum is then taken from pos, hidden from
// the compiler's knowledge that it equals `next`, so that the next step
// waits for no load of a link, only the branch does: a walk over many
// siblings runs at the pace of its loads, not of their latency.
inline ElementPos Following(ElementPos pos, ElementPos next) {
  if (next != pos + 1) return next;
#if defined(__GNUC__)
  __asm__("" : "+r"(pos));
#endif
  return pos + 1;
}

// Record taken out of the index by an edit; its position reads nothing.
constexpr uint32_t kRecRetired = 0x1;

using varo::kMaxTextUnits;

// Read position of the scanner over a NUL-terminated text.
struct ScanCursor {
  const WChar* text = nullptr;
  int32_t next = 0;       // offset at which the next token starts
  int32_t nameStart = 0;  // first character of the last end tag's name
  int32_t nameEnd = 0;    // last character of the last end tag's name
  int32_t length = -1;    // the text's length when known (lets scans go faster)
};

// Which message a NODE_ERROR token carries.
enum class ScanError : uint8_t {
  None,
  TagNameCharacter,  // "Incorrect tag name character at offset N"
  BangTag,           // "Incorrect ! tag at offset N"
  CommentTag,        // "Incorrect comment tag at offset N"
  Tag,               // "Incorrect tag at offset N"
  Unterminated,      // "<word> at offset N unterminated"
};

// One token read by ScanNode.
struct ScanToken {
  int32_t kind = NODE_END_OF_TEXT;
  int32_t offset = 0;
  int32_t length = 0;
  bool empty = false;      // start tag written as an empty element "/>"
  int32_t nameStart = 0;   // element or processing-instruction name
  int32_t nameLength = 0;  //   (offset and length in the scanned text)
  ScanError error = ScanError::None;
  int32_t errorOffset = 0;            // the N of the "Incorrect ..." messages
  const char* unterminatedWord = "";  // the word of an "unterminated" message
  // The message of a NODE_ERROR token, or the empty text.
  WString Message() const;
};

// Reads one token at cursor.next and advances the cursor past it.
int32_t ScanNode(ScanCursor& cursor, ScanToken& token);

class XmlDocument {
 public:
  XmlDocument();
  XmlDocument(const XmlDocument& source);
  XmlDocument& operator=(const XmlDocument& source);
  ~XmlDocument();

  // ---- Navigation ----
  // Clears the parent, current and child positions.
  void ResetPos();
  // Moves to the next element named `name` (any name when null or empty) after
  // the current one among the parent's children; false and no change if none.
  bool FindElement(const WChar* name = nullptr);
  // Moves the current child to the next child named `name` of the current
  // element; false if none (an implicit FindElement to the root stays).
  bool FindChildElement(const WChar* name = nullptr);
  // FindChildElement of a plain name (none of its units ends a name token,
  // nor is [ or ]) of nameLength units whose name hash is known.
  bool FindChildElementHashed(const WChar* name, size_t nameLength, uint32_t hash);
  bool FindElementN(const WChar* name, size_t nameLength);
  bool FindChildElementN(const WChar* name, size_t nameLength);
  // The current child becomes the current element; false without a current one.
  bool IntoElement();
  // The parent becomes the current element; false at the document level.
  bool OutOfElement();
  // OutOfElement until the navigation is at the top level.
  void ClimbToTop();
  // Makes the element at pos the current one, with no current child (as a
  // FindChildElement that found it followed by IntoElement).
  void MoveTo(ElementPos pos) {
    currentPos_ = pos;
    parentPos_ = Rec(pos).parent;
    childPos_ = 0;
    currentKind_ = NODE_ELEMENT;
  }

  // ---- Reading; never fails, empty text when there is nothing to read ----
  // Character data of the element at pos, references resolved.
  WString GetElementData(ElementPos pos) const;
  // Value of the named attribute of the element at pos, references resolved.
  WString GetElementAttribute(ElementPos pos, const WChar* name) const;
  // Tag name of the current element.
  WString GetNodeName() const;
  // Makes this document a copy of `source`, navigation state included; when
  // an allocation fails (std::bad_alloc) the document stays as it was.
  void CopyDocument(const XmlDocument& source);
  // The empty document, whatever state an interrupted operation left; no
  // allocation.
  void ResetToEmpty() noexcept;
  // Forgets what the lookups remember (rebuilt on demand); no allocation.
  void DropAccelerators() noexcept;
  // Appends the element's data to `out` (which is cleared first).
  void ReadElementData(ElementPos pos, WString& out) const;
  // Appends the attribute's decoded value to `out` (cleared first); false if absent.
  bool ReadElementAttribute(ElementPos pos, const WChar* name, size_t nameLength,
                            WString& out) const;

  // ---- Parsing ----
  // Which of the engine's fast paths run: those of the best instruction set
  // the processor has (Best, the default; the general steps alone where it
  // has no SSE2), of a given one (one that it lacks gives the best below it;
  // Scalar, the vector steps' reference, is for tests), or none (Off: the
  // general steps alone, which the fast paths must match exactly; the tests
  // and the differential fuzz target compare them).
  enum class FastPaths : uint8_t { Off, Scalar, Sse2, Avx2, Best };
  void SetFastPaths(FastPaths paths) { fastPaths_ = paths; }
  // The paths the setting gives on this machine (Best resolved).
  static FastPaths Resolve(FastPaths paths);
  // Whether the reads take their fast paths too (all but Off).
  bool FastReads() const { return fastPaths_ != FastPaths::Off; }
  // Replaces the text (null gives the empty text) and rebuilds the index;
  // true when the text is well formed. Rejects only a text of more than
  // kMaxTextUnits units, which leaves the document as it was.
  bool SetDocText(const WChar* text);
  enum class TextTaken : uint8_t { WellFormed, NotWellFormed, TooLong };
  // The same for a text of `length` units (its NUL not needed). The text
  // may be the document's own (GetDocText().c_str(), after TextRoom and
  // KeepText): it is then parsed where it is, its first `length` units kept.
  TextTaken SetDocText(const WChar* text, size_t length);
  // Room for a text written straight into the document: `units` units to
  // write into, of which KeepText then keeps the first `kept` (and a NUL
  // after them). The index describes nothing from TextRoom on, until the
  // text is parsed.
  WChar* TextRoom(size_t units) {
    text_.resize(units);
    TextChanged();
    return &text_[0];
  }
  void KeepText(size_t kept) { text_.resize(kept); }
  // Whether `units` more units keep the text within kMaxTextUnits.
  bool RoomFor(size_t units) const { return units <= kMaxTextUnits - text_.size(); }
  bool RoomForChild(ElementPos parent, size_t units) const;
  // Rebuilds the whole index from the current text; true when well formed.
  bool ParseDocument();
  // Indexes everything from the cursor to the end of its text as content of
  // the record `start`; returns the first record created, 0 when none.
  ElementPos ParseElement(ElementPos start, ScanCursor& cursor);

  // ---- Editing; false and no change when there is no element to edit ----
  bool AddElement(const WChar* name, const WChar* value = nullptr, uint32_t options = 0);
  bool AddElementInt(const WChar* name, int32_t value, uint32_t options = 0);
  bool SetElementData(ElementPos pos, const WChar* value);
  bool SetElementDataInt(ElementPos pos, int32_t value);
  // Replaces the current element's content by a markup fragment, inserted
  // unchanged; false when the fragment is not well formed (applied anyway).
  bool SetElementContent(const WChar* markup);
  bool SetElementAttribute(ElementPos pos, const WChar* name, const WChar* value);
  // Removes the current element; the previous sibling becomes current.
  bool RemoveElement();
  // Adds under the current element (as the last child, or after the current
  // child) the element <name type="letter">content</name>, or with `empty`
  // <name type="letter"/>, in one splice, and makes it the current element.
  // The text is exactly what AddElement, SetElementContent and
  // SetElementAttribute would leave; `content` must hold no markup and
  // `name` only name characters. False, and no change, without a current
  // element or for a name that is not plain.
  bool AddTypedElement(const WChar* name, size_t nameLength, const WChar* letter,
                       const WChar* content, size_t contentLength, bool empty);
  // One child of AddTypedChildren: <name type="letter">content</name>.
  struct TypedChild {
    const WChar* name;
    uint32_t nameLength;
    uint32_t nameHash;  // as the records keep it
    const WChar* letter;
    uint32_t letterLength;
  };
  // The children's tags, composed once for every element that takes the
  // same children (each item of a table): per child its start tag and its
  // end tag with the line break, each followed by 8 units of padding so that
  // they are copied eight units a step.
  struct TypedChildrenPlan {
    struct Child {
      uint32_t open, openLength;    // "<name type=\"x\">" in `tags`
      uint32_t close, closeLength;  // "</name>\r\n" in `tags`
      uint32_t nameHash;
    };
    WString tags;
    std::vector<Child> children;
  };
  // Makes the plan of these children; false (the plan empty) when a name is
  // empty or not plain. May allocate (std::bad_alloc).
  static bool PlanTypedChildren(const TypedChild* children, size_t count, TypedChildrenPlan& plan);
  // Writes the content of child `index` (no markup) at `out`, at most the
  // child's bound, and returns the end of what it wrote.
  using ContentWriter = WChar* (*)(const void* context, size_t index, WChar* out);
  // Gives the element at `parent`, written <name .../> and childless, the
  // planned children in one splice: the text and the index are exactly those
  // that AddTypedElement child by child would leave. `bounds` holds, per
  // child, the units its content writer may write at most (its scratch
  // included). Leaves the navigation at the top level. False, and no change,
  // when `parent` is not such an element or the plan has no child.
  bool AddTypedChildren(ElementPos parent, const TypedChildrenPlan& plan, const uint32_t* bounds,
                        ContentWriter content, const void* context);

  // ---- Text services ----
  // Escapes < & > (and ' " with ESCAPE_QUOTES) as the predefined entities.
  static WString EscapeText(const WChar* value, uint32_t options = 0);
  // Signed decimal text of a 32-bit integer.
  static WString FormatInt(int32_t value);
  // Appends it to `out`.
  static void AppendInt(int32_t value, WString& out);
  // Writes it at `out` (at most kMaxIntUnits units) and returns the end.
  static WChar* WriteInt(int32_t value, WChar* out);
  static constexpr size_t kMaxIntUnits = 11;  // "-2147483648"
  // Value of `length` units of character data with references resolved.
  static WString DecodeText(const WChar* text, size_t length);
  // Appends one code point as UTF-16 (no range check).
  static void AppendCodePoint(uint32_t value, WString& out);

  // One problem the last parse met (at most kMaxProblems are kept).
  struct ParseProblem {
    DiagnosticCause kind;
    uint32_t offset;     // where it stands in the text
    uint32_t nameStart;  // the element or end tag it concerns (nameLength 0: none)
    uint32_t nameLength;
    const char* word;  // what an Unterminated problem cut ("Comment", "CDATA Section", ...)
  };
  static constexpr size_t kMaxProblems = 10000;
  // The problems of the last parse in the order the parser met them.
  const std::vector<ParseProblem>& GetParseProblems() const { return problems_; }
  // How many problems the last parse met beyond the kMaxProblems kept.
  uint64_t ProblemsLeftOut() const { return problemsLeftOut_; }

  // ---- Inspection ----
  const WString& GetDocText() const { return text_; }
  const WString& GetParseError() const { return parseError_; }
  ElementPos GetParentPos() const { return parentPos_; }
  ElementPos GetCurrentPos() const { return currentPos_; }
  ElementPos GetChildPos() const { return childPos_; }
  int32_t GetCurrentKind() const { return currentKind_; }
  int32_t GetUsedRecords() const { return usedRecords_; }
  int32_t GetRecordCapacity() const { return recordCapacity_; }
  // True for a position of a live element (not retired, inside the store).
  bool IsLivePos(ElementPos pos) const {
    return pos > 0 && pos < usedRecords_ && (records_[pos].flags & kRecRetired) == 0;
  }
  // True for 0 and every position below GetUsedRecords().
  bool InStore(ElementPos pos) const { return pos >= 0 && pos < usedRecords_; }
  // The record at pos; pos must be 0 or a position below GetUsedRecords().
  // A position is the record's index in the store (one array), so that a
  // record costs one load; records never move in the index, only in memory
  // when the store grows.
  const ElementRecord& GetRecord(ElementPos pos) const { return Rec(pos); }
  // The next sibling of the element at pos (0 after the last), by Following.
  ElementPos NextSibling(ElementPos pos) const { return Following(pos, Rec(pos).nextSibling); }
  ElementRecord& Rec(ElementPos pos) { return records_[pos]; }
  const ElementRecord& Rec(ElementPos pos) const { return records_[pos]; }
  // The NameHash of the name token of the live element at pos, computed when
  // first asked for and kept in its record (the parse hashes no name).
  uint32_t NameHashAt(ElementPos pos) const {
    const uint32_t hash = records_[pos].nameHash;
    return hash != 0 ? hash : HashName(pos);
  }
  // Tag name of the element at pos (empty for 0).
  WString GetElementName(ElementPos pos) const;
  // The start tag's name as the parser scans it (up to white space, '/' or
  // '>'): what an end tag written for the element must repeat.
  WString ScannedTagName(ElementPos pos) const;
  // Whether the name of the live element at pos is exactly [name, name + length).
  bool NameIs(ElementPos pos, const WChar* name, size_t length) const;
  // NameIs for a name none of whose units ends a name token.
  bool PlainNameIs(ElementPos pos, const WChar* name, size_t length) const {
    const WChar* tag = text_.c_str() + Rec(pos).offset + 1;
    for (size_t i = 0; i < length; ++i)
      if (tag[i] != name[i]) return false;
    return NameTokenEndsAt(tag[length]);
  }
  static bool NameTokenEndsAt(WChar c) { return EndsNameToken(c); }
  // Makes room for at least `requested` records (0: half as many again as
  // are used); the store at least doubles when it grows, so that filling it
  // record by record copies each record a bounded number of times. Always
  // true (std::bad_alloc when memory runs out, the store as it was).
  bool GrowRecords(int32_t requested);
  // Finds the attribute `name` in the start tag of the element at pos. Sets
  // the value range [valueStart, valueEnd), whether the value was quoted (with
  // both quotes present), and where the walk over the tag ended (before the
  // white space that precedes the tag's closing "/", ">" or "?"). False if absent.
  struct AttributeSpot {
    uint32_t valueStart = 0;
    uint32_t valueEnd = 0;
    bool quoted = false;     // the value stands between two quotes
    bool valueless = false;  // written without "=": the range is the name itself
    uint32_t walkEnd = 0;
  };
  bool FindAttribute(ElementPos pos, const WChar* name, size_t nameLength,
                     AttributeSpot& spot) const;
  uint32_t AttributeWalkBound(const ElementRecord& r) const;
  // Bumped by every change of the element structure, so that what a reader
  // remembered of it (a resolved path) can tell when it is stale.
  uint64_t StructureVersion() const { return version_; }
  // Changes with every change of the text, to a value no document of this
  // process had before (what a reader remembered of the text, such as where
  // its lines start, can tell when it is stale).
  uint64_t TextVersion() const { return textVersion_; }

  // Name-matching search used by the navigation and by the protocol layer's
  // path walk: `name` is `nameLength` units, the end acting as a terminator.
  ElementPos FindNamedElement(ElementPos parent, ElementPos after, const WChar* name,
                              size_t nameLength);
  ElementPos FindRequested(ElementPos parent, ElementPos after, const NameRequest& request);
  // Whether the name token of the live element at e matches the request.
  bool Matches(ElementPos e, const NameRequest& request) const;

  // Working storage reused between calls (parser stack, reader buffers).
  EngineScratch& Scratch();

 private:
  friend struct EngineScratch;

  ElementPos NewRecord();
  void FreeStore();
  uint32_t HashName(ElementPos pos) const;  // NameHashAt's first call
  // Copies n units between buffers that do not overlap, a block at a time.
  void CopyUnits(WChar* to, const WChar* from, size_t n) const;
  struct Splice {
    uint32_t offset = 0;  // where the new element starts, or the content start
    int32_t growth = 0;   // change of the text length
  };
  // The lengths and name hash of an element being added.
  struct NewElement {
    uint32_t startTag = 0;
    uint32_t endTag = 0;
    uint32_t length = 0;
    uint32_t nameHash = 0;
  };
  // Replaces the content of `parent` by `markup` (a bare parent gets an end tag).
  Splice ReplaceContent(ElementPos parent, WString& markup);
  // Splices the markup of a new child of `parent` in after `after` (0: as the
  // last child, which `after` then names); appends its line break to `markup`.
  Splice InsertElementMarkup(ElementPos parent, ElementPos& after, WString& markup);
  uint32_t InsertionOffset(ElementPos parent, ElementPos after, bool bare) const;
  int32_t OpenBareParent(ElementPos parent, const WChar* lead, size_t leadLength,
                         const WString& markup);
  ElementPos CreateLinked(ElementPos parent, ElementPos after, WString& markup,
                          const NewElement& shape);
  bool TakesTypedChildren(ElementPos parent) const;
  static size_t TypedChildrenMarkup(const WString& parentName, const TypedChildrenPlan& plan,
                                    const uint32_t* bounds, ContentWriter content,
                                    const void* context, WString& markup,
                                    std::vector<uint32_t>& starts);
  ElementPos NextBelow(ElementPos e, ElementPos root) const;
  void ShiftSubtree(ElementPos pos, int32_t delta);
  void ReplaceText(uint32_t offset, uint32_t count, const WChar* text, size_t length);
  void ShiftOffsets(ElementPos pos, int32_t delta, bool descend);
  void LinkElement(ElementPos parent, ElementPos after, ElementPos pos);
  ElementPos UnlinkElement(ElementPos pos);
  void FreeSubtree(ElementPos pos);
  void RemoveNode(ElementPos pos);
  // The parser's steps (parser.cpp).
  ElementPos OpenStartTag(const WChar* text, const ScanToken& token, ElementPos& open,
                          OpenStack& stack, OpenElementIndex& index);
  void CloseByEndTag(ElementPos start, const WChar* text, const ScanToken& token,
                     const ScanCursor& cursor, ElementPos& open);
  void CloseAllAtEnd(ElementPos start, const WChar* text);
  void CloseRun(ElementPos start, size_t keep);
  void NoteProblem(DiagnosticCause kind, uint32_t offset, uint32_t nameStart = 0,
                   uint32_t nameLength = 0, const char* word = "");
  void NoteScanError(const ScanToken& token);
  bool CloseInnermost(const WChar* text, ScanCursor& cursor, ElementPos& open);
  void Touched();               // the element structure changed
  void TextChanged() noexcept;  // the text changed
  // Makes c, found among the current element's children, the current child.
  bool SelectChild(ElementPos c) {
    if (c == 0) return false;
    childPos_ = c;
    currentPos_ = Rec(c).parent;
    parentPos_ = Rec(currentPos_).parent;
    currentKind_ = NODE_ELEMENT;
    return true;
  }

  WString text_;
  WString parseError_;
  std::vector<ParseProblem> problems_;
  uint64_t problemsLeftOut_ = 0;  // problems met beyond kMaxProblems
  ElementPos parentPos_ = 0;
  ElementPos currentPos_ = 0;
  ElementPos childPos_ = 0;
  int32_t usedRecords_ = 0;
  int32_t currentKind_ = 0;
  uint64_t version_ = 0;              // see StructureVersion
  uint64_t textVersion_ = 0;          // see TextVersion
  ElementRecord* records_ = nullptr;  // the record store, indexed by position
  int32_t recordCapacity_ = 0;        // records allocated
  EngineScratch* scratch_ = nullptr;
  FastPaths fastPaths_ = FastPaths::Best;  // parser stack, reused between parses
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_DOCUMENT_H
