// CPtcXml: a forgiving XML document.
//
// A document is one wide text plus an index with one record per element;
// there are no node objects. An element is named by its ElementPos, which
// stays valid across edits of other elements. The document is forgiving: it
// indexes any text, closes what was left open and tells through one boolean
// whether the text was well formed (GetParseError then says why not).
// Navigation moves three positions (parent, current element, current
// child); readers decode entity and character references; editors splice the
// text and keep the index exact without a re-parse. Output layout: one
// element per line, CR LF line ends, no indentation, "<name/>" for an empty
// element.
//
// Every protocol object is such a document; applications normally use the
// operations of CCltProtocol and CSrvProtocol and reach for this API for
// messages that no typed operation covers, or to look into a message. Nothing
// here throws: when memory runs out, a parse or an edit returns false and
// leaves the empty document, a read returns the empty text. Objects are not
// thread-safe: use one from one thread at a time.
#ifndef VARO_PTC_XML_H
#define VARO_PTC_XML_H

#include <cstddef>
#include <cstdint>

#include "varo/codes.h"
#include "varo/diagnostic.h"
#include "varo/export.h"
#include "varo/types.h"

/// A forgiving XML document: one wide text plus an index with one record
/// per element, with navigation, reading and editing calls.
///
/// The document is its own text: GetDocText() returns it as parsed or as the
/// edits left it, and every element is named by an #ElementPos that stays
/// valid across edits of other elements. Any text is indexed: a text that
/// is not well formed is indexed as far as it goes, what was left open is
/// closed, SetDocText() returns false and GetParseError() says why.
///
/// Failure: nothing throws. When memory runs out, a parse or an edit returns
/// false and leaves the empty document, a read returns the empty text, a
/// navigation call returns false and changes nothing. Every call that is not
/// const leaves its diagnostic in LastDiagnostic() (the navigation calls
/// too); the const accessors leave the last one in place.
///
/// Threads: an object is used by one thread at a time; distinct objects are
/// independent.
class VARO_API CPtcXml {
 public:
  /// Names an element of this document; 0 is the document level, or none.
  using ElementPos = varo::ElementPos;
  /// A UTF-16 code unit (see varo::WChar).
  using WChar = varo::WChar;
  /// A wide string (see varo::WString).
  using WString = varo::WString;

  /// A copy of one element's index record: where the element stands in the
  /// text (offsets and lengths in code units) and how it is linked.
  struct ElementRecord {
    uint32_t offset;          ///< Offset of the '<' that opens the start tag.
    int32_t length;           ///< '<' to the element's last '>', inclusive.
    uint32_t startTagLength;  ///< '<' to the start tag's '>', inclusive.
    uint32_t endTagLength;    ///< Length of the end tag; 0 when the element has none.
    uint32_t flags;           ///< REC_FIRST_CHILD, REC_UNENDED, REC_PARSE_ERROR.
    ElementPos parent;        ///< The parent; 0 for a top-level element.
    ElementPos firstChild;    ///< The first child; 0 when none.
    ElementPos nextSibling;   ///< The next sibling; 0 for the last child.
    ElementPos prevSibling;   ///< The previous sibling; for the first child, the last child.
  };

  /// An empty document. When memory runs out the object is still made, and
  /// its document is made by the first call that can.
  CPtcXml();
  /// A copy of the source's text, index and navigation; the empty document
  /// when memory runs out.
  CPtcXml(const CPtcXml& source);
  /// Makes this document a copy of `source` (text, index and navigation).
  /// When memory runs out it stays as it was.
  CPtcXml& operator=(const CPtcXml& source);
  /// Frees the document.
  ~CPtcXml();

  /// @name Parsing
  /// @{

  /// Replaces the text by `text` (NUL-terminated; null gives the empty text)
  /// and rebuilds the index and the navigation.
  ///
  /// @return true when the text is well formed. False when it is not (it is
  /// indexed as far as it goes and GetParseError() says why), for a text of
  /// more than varo::kMaxTextUnits units (refused: the document unchanged),
  /// and when memory runs out (the empty document).
  bool SetDocText(const WChar* text);
  /// The document's text, as parsed or as the edits left it. Valid until the
  /// next call that changes the document.
  const WString& GetDocText() const;
  /// The first problem met by the last parse ("Root element has sibling",
  /// "Element 'a' at offset 0 not ended", ...); empty when there was none.
  /// LastDiagnostic() lists every problem, with its place.
  const WString& GetParseError() const;

  /// @}
  /// @name Navigation
  /// Three positions: the parent, the current element (one of the parent's
  /// children, 0 for none) and the current child (one of the current
  /// element's children, 0 for none). A parse resets them.
  /// @{

  /// Clears the parent, current and child positions: the next FindElement()
  /// starts at the document level.
  void ResetPos();
  /// Moves the current element to the next element named `name` (any name
  /// when null or empty) after it among the parent's children, and clears the
  /// current child. False, and no change, when there is none.
  bool FindElement(const WChar* name = nullptr);
  /// Moves the current child to the next child named `name` (any when null
  /// or empty) of the current element; without a current element it first
  /// does FindElement(). False, and no change, when there is none.
  bool FindChildElement(const WChar* name = nullptr);
  /// Steps in: the current element becomes the parent and the current child
  /// the current element. False, and no change, without a current element.
  bool IntoElement();
  /// Steps out: the parent becomes the current element, its parent the
  /// parent. False, and no change, at the document level.
  bool OutOfElement();
  /// Position of the parent; 0 at the document level.
  ElementPos GetParentPos() const;
  /// Position of the current element; 0 for none.
  ElementPos GetCurrentPos() const;
  /// Position of the current child; 0 for none.
  ElementPos GetChildPos() const;

  /// @}
  /// @name Reading
  /// Reads never fail: they give the empty text when there is nothing to
  /// read, and when memory runs out.
  /// @{

  /// Character data of the element at `pos` (text and CDATA sections, markup
  /// left out), entity and character references resolved; empty for an
  /// element with children or a position that names no element.
  WString GetElementData(ElementPos pos) const;
  /// Value of the attribute `name` of the element at `pos`, references
  /// resolved; empty when absent.
  WString GetElementAttribute(ElementPos pos, const WChar* name) const;
  /// Tag name of the current element; empty without one.
  WString GetNodeName() const;
  /// Tag name of the element at `pos`; empty for 0 or a position that names
  /// no element.
  WString GetElementName(ElementPos pos) const;
  /// A copy of the record of the element at `pos`; all zero for a position
  /// that lies outside the index. Position 0 is the document itself (its
  /// length is that of the text, its firstChild the root).
  ElementRecord GetRecord(ElementPos pos) const;
  /// Number of records the index holds, the document's record 0 included;
  /// every position of an element lies below it.
  int32_t GetUsedRecords() const;
  /// True when `pos` names an element of the document (not one removed by
  /// an edit).
  bool IsLivePos(ElementPos pos) const;

  /// @}
  /// @name Editing
  /// Edits splice the text and keep the index exact without a re-parse. Each
  /// returns false, and changes nothing, when there is no element to edit or
  /// when the edit would take the text past varo::kMaxTextUnits units; when
  /// memory runs out, false and the empty document. Output layout: one
  /// element per line, CR LF line ends, no indentation, "<name/>" for an
  /// empty element.
  /// @{

  /// Adds the element `<name>value</name>` after the current element, or
  /// under it with ADD_AS_CHILD. The value is escaped, and a null or empty
  /// one gives `<name/>`; with `options` ADD_AS_CHILD the element goes after
  /// the current element's current child (as its last child without one).
  /// The new element becomes the current element (with ADD_AS_CHILD the
  /// current child). False without a place to add (ADD_AS_CHILD and no
  /// current element), and, nothing written, for a name that is not an XML
  /// name (null, empty, "a b", "x/>": a NotAName entry in LastDiagnostic()).
  bool AddElement(const WChar* name, const WChar* value = nullptr, uint32_t options = 0);
  /// AddElement() of the signed decimal text of `value` (the same refusal of
  /// a name that is not an XML name).
  bool AddElementInt(const WChar* name, int32_t value, uint32_t options = 0);
  /// Replaces the data of the element at `pos` by `value` (escaped). False for an element with
  /// children or a position that names no element.
  bool SetElementData(ElementPos pos, const WChar* value);
  /// SetElementData() of the signed decimal text of `value`.
  bool SetElementDataInt(ElementPos pos, int32_t value);
  /// Replaces the current element's content by a markup fragment, inserted
  /// unchanged and indexed. False when the fragment is not well formed (it
  /// is applied anyway) or there is no current element.
  bool SetElementContent(const WChar* markup);
  /// Sets the attribute `name` of the element at `pos` to `value` (escaped,
  /// quotes included), adding it when absent. False for a position that
  /// names no element, and, nothing written, for a name that is not an XML
  /// name (a NotAName entry in LastDiagnostic()).
  bool SetElementAttribute(ElementPos pos, const WChar* name, const WChar* value);
  /// Removes the current element with its line break; the previous sibling
  /// becomes current. False without a current element.
  bool RemoveElement();

  /// @}

  /// The diagnostic of the last exported operation called on this object
  /// (see varo::Diagnostic): its name, its status, and an entry for every
  /// problem it met and every value a read replaced; no entries for a call
  /// that went through cleanly. Valid until the next call on the object.
  /// Read it from the thread that made the call (see
  /// CVAROProtocol::CopyDiagnostic for objects whose heartbeats other threads
  /// read).
  const varo::Diagnostic& LastDiagnostic() const;

  /// Escapes `<`, `&` and `>` (and `'` and `"` with `options` ESCAPE_QUOTES)
  /// as the predefined entities; empty for null, and when memory runs out.
  static WString EscapeText(const WChar* value, uint32_t options = 0);
  /// Signed decimal text of a 32-bit integer; empty when memory runs out.
  static WString FormatInt(int32_t value);

  // The document's state, defined inside the library.
  class Impl;

 private:
  Impl* impl_;
};

#endif  // VARO_PTC_XML_H
