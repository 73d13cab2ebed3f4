// The scanner's fast paths, inline so that the parser's loop takes the
// common tokens without a call: start tags, end tags and character data.
// ScanNode gives exactly the tokens of its full state machine through them
// (a test compares the two on random texts).
#ifndef VARO_XML_SCAN_FAST_H
#define VARO_XML_SCAN_FAST_H

#include <cstdint>

#include "xml/chars.h"
#include "xml/document.h"

namespace varo {
namespace detail {
namespace scan {

using WChar = varo::WChar;

inline bool StartsElementName(WChar c) {
  return (c >= 'A' && c <= 'Z') || c >= 'a' || c == '_' || c == ':';
}

inline const char* UnterminatedWord(int32_t kind, bool inDoctype) {
  if (inDoctype || kind == NODE_DOCUMENT_TYPE) return "Doctype";
  switch (kind) {
    case NODE_ELEMENT:
      return "Element tag";
    case NODE_END_TAG:
      return "Element end tag";
    case NODE_CDATA_SECTION:
      return "CDATA Section";
    case NODE_PROCESSING_INSTRUCTION:
      return "Processing instruction";
    case NODE_COMMENT:
      return "Comment";
    default:
      return "tag";
  }
}

// The token ends at `end` with `kind`.
inline int32_t Finish(ScanCursor& cursor, ScanToken& token, int32_t end, int32_t kind) {
  cursor.next = end + 1;
  token.length = end + 1 - token.offset;
  token.kind = kind;
  return kind;
}

inline int32_t Unterminated(ScanCursor& cursor, ScanToken& token, int32_t end, int32_t kind) {
  token.error = ScanError::Unterminated;
  token.unterminatedWord = UnterminatedWord(kind, false);
  return Finish(cursor, token, end, NODE_ERROR);
}

// Character data from `i` on, its first unit already taken: it ends before
// the next '<', at the next '>' (inclusive), or at the end of the text.
inline int32_t ScanText(ScanCursor& cursor, ScanToken& token, const WChar* p, int32_t i) {
  WChar c = p[i];
  while (c != '<' && c != '>' && c != 0)
    c = p[++i];
  return Finish(cursor, token, c == '>' ? i : i - 1, NODE_TEXT);
}

// A start tag "<name ...>" whose name begins at start + 1.
inline int32_t ScanStartTag(ScanCursor& cursor, ScanToken& token, const WChar* p, int32_t start) {
  int32_t i = start + 1;
  WChar c = p[i];
  while (c != 0 && !IsXmlSpace(c) && c != '/' && c != '>')
    c = p[++i];
  if (c == 0) return Unterminated(cursor, token, i - 1, NODE_ELEMENT);
  token.nameStart = start + 1;
  token.nameLength = i - start - 1;
  const int32_t history = i;  // units before it are forgotten
  auto complete = [&]() {
    const WChar last = i - 1 >= history ? p[i - 1] : 0;
    const WChar before = i - 2 >= history ? p[i - 2] : 0;
    if (last == '/' && (i - 2 < history || IsXmlSpace(before) || before == '\'' || before == '"'))
      token.empty = true;
    return Finish(cursor, token, i, NODE_ELEMENT);
  };
  for (;;) {
    // Outside any value: only '>', '=' and the end of the text matter.
    while (c != '>' && c != '=' && c != 0)
      c = p[++i];
    if (c == '>') return complete();
    if (c == 0) return Unterminated(cursor, token, i - 1, NODE_ELEMENT);
    if (i - 1 >= history && p[i - 1] == '=') {  // '=' right after '=' starts no value
      c = p[++i];
      continue;
    }
    // After '=': white space waits, a quote opens a value that only the same
    // quote closes, anything else is an unquoted value.
    c = p[++i];
    while (IsXmlSpace(c))
      c = p[++i];
    if (c == '"' || c == '\'') {
      const WChar quote = c;
      c = p[++i];
      while (c != quote && c != 0)
        c = p[++i];
      if (c == 0) return Unterminated(cursor, token, i - 1, NODE_ELEMENT);
      c = p[++i];
      continue;
    }
    if (c == '>') return complete();
    if (c == 0) return Unterminated(cursor, token, i - 1, NODE_ELEMENT);
    c = p[++i];  // the first unit of an unquoted value
  }
}

// An end tag "</name ...>".
inline int32_t ScanEndTag(ScanCursor& cursor, ScanToken& token, const WChar* p, int32_t start) {
  int32_t i = start + 2;
  WChar c = p[i];
  while (c != 0 && !IsXmlSpace(c) && c != '/' && c != '>')
    c = p[++i];
  if (c == 0) return Unterminated(cursor, token, i - 1, NODE_END_TAG);
  cursor.nameStart = start + 2;
  cursor.nameEnd = i - 1;
  while (c != 0 && c != '>')
    c = p[++i];
  if (c == 0) return Unterminated(cursor, token, i - 1, NODE_END_TAG);
  return Finish(cursor, token, i, NODE_END_TAG);
}

}  // namespace scan
}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_SCAN_FAST_H
