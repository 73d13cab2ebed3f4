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

class VARO_API CPtcXml {
 public:
  using ElementPos = varo::ElementPos;
  using WChar = varo::WChar;
  using WString = varo::WString;

  // A copy of one element's index record: where the element stands in the
  // text (offsets and lengths in code units) and how it is linked.
  struct ElementRecord {
    uint32_t offset;          // offset of the '<' that opens the start tag
    int32_t length;           // '<' to the element's last '>', inclusive
    uint32_t startTagLength;  // '<' to the start tag's '>', inclusive
    uint32_t endTagLength;    // 0 when the element has no end tag
    uint32_t flags;           // REC_* flags
    ElementPos parent;        // 0 for a top-level element
    ElementPos firstChild;    // 0 when none
    ElementPos nextSibling;   // 0 for the last child
    ElementPos prevSibling;   // for the first child: the last child
  };

  // An empty document.
  CPtcXml();
  // A copy of the source's text, index and navigation.
  CPtcXml(const CPtcXml& source);
  // Makes this document a copy of `source` (text, index and navigation).
  CPtcXml& operator=(const CPtcXml& source);
  ~CPtcXml();

  // ---- Parsing ----
  // Replaces the text (null gives the empty text) and rebuilds the index;
  // true when the text is well formed. A text that is not well formed is
  // indexed as far as it goes and GetParseError says why. Only a text of more
  // than varo::kMaxTextUnits units is refused: false, the document unchanged.
  bool SetDocText(const WChar* text);
  // The document's text, as parsed or as the edits left it.
  const WString& GetDocText() const;
  // The first problem met by the last parse ("Root element has sibling",
  // "Element 'a' at offset 0 not ended", ...); empty when there was none.
  const WString& GetParseError() const;

  // ---- Navigation ----
  // Three positions: the parent, the current element (one of the parent's
  // children, 0 for none) and the current child (one of the current
  // element's children, 0 for none).
  //
  // Clears the parent, current and child positions.
  void ResetPos();
  // Moves to the next element named `name` (any name when null or empty)
  // after the current one among the parent's children; false and no change
  // if there is none.
  bool FindElement(const WChar* name = nullptr);
  // Moves the current child to the next child named `name` (any when null or
  // empty) of the current element; without a current element it first does
  // FindElement(). False if none.
  bool FindChildElement(const WChar* name = nullptr);
  // The current child becomes the current element; false, and no change,
  // without a current element.
  bool IntoElement();
  // The parent becomes the current element; false at the document level.
  bool OutOfElement();
  // Position of the parent, the current element and the current child (0: none).
  ElementPos GetParentPos() const;
  ElementPos GetCurrentPos() const;
  ElementPos GetChildPos() const;

  // ---- Reading; never fails: empty text when there is nothing to read ----
  // Character data of the element at pos (text and CDATA sections, markup
  // left out), references resolved; empty for an element with children or a
  // position that names no element.
  WString GetElementData(ElementPos pos) const;
  // Value of the named attribute of the element at pos, references resolved;
  // empty when absent.
  WString GetElementAttribute(ElementPos pos, const WChar* name) const;
  // Tag name of the current element; empty without one.
  WString GetNodeName() const;
  // Tag name of the element at pos; empty for 0 or a position that names no
  // element.
  WString GetElementName(ElementPos pos) const;
  // A copy of the record of the element at pos; all zero for a position that
  // lies outside the index. Position 0 is the document itself (its length is
  // that of the text, its firstChild the root).
  ElementRecord GetRecord(ElementPos pos) const;
  // Number of records the index holds, the document's record 0 included;
  // every position of an element lies below it.
  int32_t GetUsedRecords() const;
  // True when pos names an element of the document (not one removed by an edit).
  bool IsLivePos(ElementPos pos) const;

  // ---- Editing; false and no change when there is no element to edit, or
  // when the edit would take the text past varo::kMaxTextUnits units ----
  // Adds <name>value</name> (value escaped; "<name/>" for a null or empty
  // value) after the current element, or, with ADD_AS_CHILD, under the
  // current element after its current child (as its last child without
  // one). The new element becomes the current element (with ADD_AS_CHILD the
  // current child). False without a place to add: ADD_AS_CHILD and no
  // current element.
  bool AddElement(const WChar* name, const WChar* value = nullptr, uint32_t options = 0);
  // AddElement of the signed decimal text of `value`.
  bool AddElementInt(const WChar* name, int32_t value, uint32_t options = 0);
  // Replaces the data of the element at pos by `value` (escaped); false for an
  // element with children or a position that names no element.
  bool SetElementData(ElementPos pos, const WChar* value);
  bool SetElementDataInt(ElementPos pos, int32_t value);
  // Replaces the current element's content by a markup fragment, inserted
  // unchanged and indexed; false when the fragment is not well formed
  // (applied anyway) or there is no current element.
  bool SetElementContent(const WChar* markup);
  // Sets the attribute `name` of the element at pos to `value` (escaped,
  // quotes included), adding it when absent; false for a position that
  // names no element.
  bool SetElementAttribute(ElementPos pos, const WChar* name, const WChar* value);
  // Removes the current element with its line break; the previous sibling
  // becomes current. False without a current element.
  bool RemoveElement();

  // ---- Diagnostics ----
  // The diagnostic of the last exported operation called on this object
  // (see <varo/diagnostic.h>): its name, its status, and an entry for every
  // problem it met and every value a read replaced. Empty entries for a call
  // that went through cleanly. Valid until the next call on the object; read
  // it from the thread that made the call (see CVAROProtocol::CopyDiagnostic
  // for objects whose heartbeats other threads read).
  const varo::Diagnostic& LastDiagnostic() const;

  // ---- Text services ----
  // Escapes < & > (and ' " with ESCAPE_QUOTES) as the predefined entities;
  // empty for null.
  static WString EscapeText(const WChar* value, uint32_t options = 0);
  // Signed decimal text of a 32-bit integer.
  static WString FormatInt(int32_t value);

  // The document's state, defined inside the library.
  class Impl;

 private:
  Impl* impl_;
};

#endif  // VARO_PTC_XML_H
