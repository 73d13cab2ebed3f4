// ScanNode: the tokenizer shared by the parser and the mixed-content reader.
//
// One pass, one token per call, no allocation. The state machine reads a
// character at a time; the common stretches (character data, white space,
// names, the inside of tags, comments) are skipped by tight loops that stop
// only at the characters that can change the state.
#include <cstring>
#include <string>

#include "xml/chars.h"
#include "xml/document.h"
#include "xml/scan_fast.h"
#include "xml/scanner.h"

namespace varo {
namespace detail {
namespace {

using scan::Finish;
using scan::ScanEndTag;
using scan::ScanStartTag;
using scan::ScanText;
using scan::StartsElementName;
using scan::UnterminatedWord;

constexpr int32_t kKindUnset = -100;

enum class Pending : uint8_t {
  First,             // nothing read yet
  Whitespace,        // inside a white-space run
  AfterLt,           // just after '<'
  AfterBang,         // after "<!"
  AfterBangDash,     // after "<!-"
  AfterBangBracket,  // after "<!["
  None,              // inside a document type declaration, nothing pending
};

enum class Quote : uint8_t { None, AfterEquals, Single, Double };

int32_t ScanGeneral(ScanCursor& cursor, ScanToken& token) {
  const WChar* p = cursor.text;
  const int32_t start = cursor.next;
  token.offset = start;
  token.empty = false;
  token.error = ScanError::None;
  token.nameStart = 0;
  token.nameLength = 0;
  if (p == nullptr || p[start] == 0) {
    token.kind = NODE_END_OF_TEXT;
    token.length = 0;
    return NODE_END_OF_TEXT;
  }

  int32_t kind = kKindUnset;
  const char* terminator = nullptr;  // none yet
  int32_t terminatorLength = 0;
  Pending pending = Pending::First;
  bool inDoctype = false;
  Quote quote = Quote::None;
  int32_t nameStart = -1;        // >= 0 while a name is being read
  int32_t historyStart = start;  // characters before this are forgotten
  int32_t errorOffset = start;   // N of the "Incorrect ..." messages
  int32_t i = start;
  int32_t end;  // offset of the token's last character

  auto fail = [&](ScanError error) {
    token.error = error;
    token.errorOffset = errorOffset;
    kind = NODE_ERROR;
    terminator = ">";
    terminatorLength = 1;
  };
  auto lastChar = [&](int32_t back) -> WChar { return i - back >= historyStart ? p[i - back] : 0; };

  for (;;) {
    WChar c = p[i];
    if (c == 0) {  // the text ends inside the token
      end = i - 1;
      if (kind != NODE_TEXT && kind != NODE_WHITESPACE) {
        token.error = ScanError::Unterminated;
        token.unterminatedWord = UnterminatedWord(kind, inDoctype);
        kind = NODE_ERROR;
      }
      break;
    }

    if (nameStart >= 0) {  // every unit but white space, '/' and '>' belongs to the name
      while (c != 0 && !IsXmlSpace(c) && c != '/' && c != '>')
        c = p[++i];
      if (c == 0) continue;
      if (kind == NODE_END_TAG) {
        cursor.nameStart = nameStart;
        cursor.nameEnd = i - 1;
      } else {
        token.nameStart = nameStart;
        token.nameLength = i - nameStart;
      }
      nameStart = -1;
      historyStart = i;  // the last two characters are forgotten
    }

    if (terminatorLength > 0) {
      const bool quoted = quote == Quote::Single || quote == Quote::Double;
      if (c == '>' && !quoted) {
        errorOffset = i;
        bool complete;
        if (terminatorLength == 1) {
          if (kind == NODE_ELEMENT && lastChar(1) == '/') {
            const WChar before = lastChar(2);
            if (i - 2 < historyStart || IsXmlSpace(before) || before == '\'' || before == '"')
              token.empty = true;
          }
          complete = true;
        } else {
          const int32_t body = terminatorLength - 1;
          complete = i > terminatorLength;
          for (int32_t k = 0; complete && k < body; ++k)
            complete = p[i - body + k] == static_cast<WChar>(terminator[k]);
        }
        if (complete) {
          terminator = nullptr;
          terminatorLength = 0;
          quote = Quote::None;
          if (!inDoctype) {
            end = i;
            break;
          }
          pending = Pending::None;
        }
        ++i;
        continue;
      }
      if (c == '<' && (kind == NODE_TEXT || kind == NODE_ERROR)) {
        end = i - 1;
        break;
      }
      if (kind == NODE_ELEMENT || kind == NODE_ERROR) {
        switch (quote) {
          case Quote::None:
            if (c == '=' && lastChar(1) != '=') {
              quote = Quote::AfterEquals;
            } else {
              // Skip to the next unit that matters here.
              const bool stopAtLt = kind == NODE_ERROR;
              WChar n = p[i + 1];
              while (n != 0 && n != '>' && n != '=' && !(stopAtLt && n == '<'))
                n = p[++i + 1];
            }
            break;
          case Quote::AfterEquals:
            if (c == '"')
              quote = Quote::Double;
            else if (c == '\'')
              quote = Quote::Single;
            else if (!IsXmlSpace(c))
              quote = Quote::None;
            break;
          case Quote::Double:
          case Quote::Single: {
            const WChar closing = quote == Quote::Double ? '"' : '\'';
            if (c == closing) {
              quote = Quote::None;
            } else {
              const bool stopAtLt = kind == NODE_ERROR;
              WChar n = p[i + 1];
              while (n != 0 && n != closing && !(stopAtLt && n == '<'))
                n = p[++i + 1];
            }
            break;
          }
        }
      } else if (kind == NODE_DOCUMENT_TYPE) {
        if (c == '"' && quote != Quote::Single)
          quote = quote == Quote::Double ? Quote::None : Quote::Double;
        else if (c == '\'' && quote != Quote::Double)
          quote = quote == Quote::Single ? Quote::None : Quote::Single;
      } else if (kind == NODE_TEXT) {
        WChar n = p[i + 1];
        while (n != 0 && n != '<' && n != '>')
          n = p[++i + 1];
      } else {  // end tags, comments, CDATA sections, processing instructions
        WChar n = p[i + 1];
        while (n != 0 && n != '>')
          n = p[++i + 1];
      }
      ++i;
      continue;
    }

    switch (pending) {
      case Pending::First:
        if (c == '<') {
          pending = Pending::AfterLt;
        } else if (IsXmlSpace(c)) {
          kind = NODE_WHITESPACE;
          pending = Pending::Whitespace;
        } else {
          kind = NODE_TEXT;
          terminator = "<";
          terminatorLength = 1;  // this unit is consumed as text
        }
        break;
      case Pending::Whitespace:
        if (c == '<') {
          end = i - 1;
          goto done;
        }
        if (!IsXmlSpace(c)) {
          kind = NODE_TEXT;
          terminator = "<";
          terminatorLength = 1;
          break;
        }
        while (IsXmlSpace(p[i + 1]))
          ++i;
        break;
      case Pending::AfterLt:
        if (StartsElementName(c)) {
          kind = NODE_ELEMENT;
          terminator = ">";
          terminatorLength = 1;
          nameStart = i;
        } else if (c == '/') {
          kind = NODE_END_TAG;
          terminator = ">";
          terminatorLength = 1;
          nameStart = i + 1;
        } else if (c == '?') {
          kind = NODE_PROCESSING_INSTRUCTION;
          terminator = "?>";
          terminatorLength = 2;
          nameStart = i + 1;
        } else if (c == '!') {
          pending = Pending::AfterBang;
        } else {
          fail(ScanError::TagNameCharacter);
        }
        break;
      case Pending::AfterBang:
        if (c == '-') {
          pending = Pending::AfterBangDash;
        } else if (c == '[' && !inDoctype) {
          pending = Pending::AfterBangBracket;
        } else if (c == 'D' && !inDoctype) {
          inDoctype = true;
          pending = Pending::None;
        } else if (c == 'E' || c == 'A' || c == 'N') {
          kind = NODE_DOCUMENT_TYPE;
          terminator = ">";
          terminatorLength = 1;
        } else {
          fail(ScanError::BangTag);
        }
        break;
      case Pending::AfterBangDash:
        if (c == '-') {
          kind = NODE_COMMENT;
          terminator = "-->";
          terminatorLength = 3;
        } else {
          fail(ScanError::CommentTag);
        }
        break;
      case Pending::AfterBangBracket:
        if (c == 'C') {
          kind = NODE_CDATA_SECTION;
          terminator = "]]>";
          terminatorLength = 3;
        } else {
          fail(ScanError::Tag);
        }
        break;
      case Pending::None:  // inside a document type declaration
        if (c == '<') {
          pending = Pending::AfterLt;
        } else if (c == '>') {
          kind = NODE_DOCUMENT_TYPE;
          end = i;
          goto done;
        }
        break;
    }
    ++i;
  }
done:
  cursor.next = end + 1;
  token.length = end + 1 - start;
  token.kind = kind;
  return kind;
}

}  // namespace

int32_t ScanNodeGeneral(ScanCursor& cursor, ScanToken& token) {
  return ScanGeneral(cursor, token);
}

int32_t ScanNode(ScanCursor& cursor, ScanToken& token) {
  const WChar* p = cursor.text;
  const int32_t start = cursor.next;
  if (p == nullptr) return ScanGeneral(cursor, token);
  const WChar c = p[start];
  if (c == '<') {
    const WChar next = p[start + 1];
    if (!StartsElementName(next) && next != '/') return ScanGeneral(cursor, token);
    token.offset = start;
    token.empty = false;
    token.error = ScanError::None;
    token.nameStart = 0;
    token.nameLength = 0;
    return next == '/' ? ScanEndTag(cursor, token, p, start)
                       : ScanStartTag(cursor, token, p, start);
  }
  if (c == 0) return ScanGeneral(cursor, token);
  token.offset = start;
  token.empty = false;
  token.error = ScanError::None;
  token.nameStart = 0;
  token.nameLength = 0;
  if (!IsXmlSpace(c)) return ScanText(cursor, token, p, start + 1);
  int32_t i = start + 1;
  while (IsXmlSpace(p[i]))
    ++i;
  if (p[i] == '<' || p[i] == 0) return Finish(cursor, token, i - 1, NODE_WHITESPACE);
  return ScanText(cursor, token, p, i + 1);  // the run turns into text at p[i]
}

WString ScanToken::Message() const {
  std::string message;
  switch (error) {
    case ScanError::None:
      return WString();
    case ScanError::TagNameCharacter:
      message = "Incorrect tag name character";
      break;
    case ScanError::BangTag:
      message = "Incorrect ! tag";
      break;
    case ScanError::CommentTag:
      message = "Incorrect comment tag";
      break;
    case ScanError::Tag:
      message = "Incorrect tag";
      break;
    case ScanError::Unterminated:
      message =
          std::string(unterminatedWord) + " at offset " + std::to_string(offset) + " unterminated";
      return WString(message.begin(), message.end());
  }
  message += " at offset " + std::to_string(errorOffset);
  return WString(message.begin(), message.end());
}

}  // namespace detail
}  // namespace varo
