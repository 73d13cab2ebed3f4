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

// The kind before the opening characters have decided one. A text that is just "<" ends in this
// state, and UnterminatedWord falls to its default: "tag at offset 0 unterminated".
constexpr int32_t kKindUnset = -100;

// How much of a token's opening has been read. It is consulted only while no terminator is set;
// once the kind is known, the terminator branch takes over.
enum class Pending : uint8_t {
  First,             // nothing read yet
  Whitespace,        // inside a white-space run
  AfterLt,           // just after '<'
  AfterBang,         // after "<!"
  AfterBangDash,     // after "<!-"
  AfterBangBracket,  // after "<!["
  None,              // inside a document type declaration, nothing pending
};

// AfterEquals means that '=' was read and its value has not begun. It does not count as quoted, so
// the '>' in "<a b=>" still ends the tag.
enum class Quote : uint8_t { None, AfterEquals, Single, Double };

// The general steps: the state of one token being scanned, one unit at a
// time, and a step for each thing that unit can be part of.
class GeneralScan {
 public:
  GeneralScan(ScanCursor& cursor, ScanToken& token)
      : cursor_(cursor), token_(token), p_(cursor.text), start_(cursor.next) {
    historyStart_ = errorOffset_ = i_ = start_;
  }

  int32_t Run() {
    token_.offset = start_;
    token_.empty = false;
    token_.error = ScanError::None;
    token_.nameStart = 0;
    token_.nameLength = 0;
    if (p_ == nullptr || p_[start_] == 0) {
      token_.kind = NODE_END_OF_TEXT;
      token_.length = 0;
      return NODE_END_OF_TEXT;
    }
    while (!Step()) {
    }
    cursor_.next = end_ + 1;
    token_.length = end_ + 1 - start_;
    token_.kind = kind_;
    return kind_;
  }

 private:
  // One unit (or a run the unit starts); true when the token has ended.
  bool Step() {
    WChar c = p_[i_];
    if (c == 0) return EndOfText();
    if (nameStart_ >= 0) {
      c = EndName(c);
      if (c == 0) return false;  // the text ended inside the name: said on the next step
    }
    if (terminatorLength_ > 0) return InsideToken(c);
    if (BeforeKind(c)) return true;
    ++i_;
    return false;
  }

  // The text ends inside the token.
  bool EndOfText() {
    end_ = i_ - 1;
    if (kind_ != NODE_TEXT && kind_ != NODE_WHITESPACE) {
      token_.error = ScanError::Unterminated;
      token_.unterminatedWord = UnterminatedWord(kind_, inDoctype_);
      kind_ = NODE_ERROR;
    }
    return true;
  }

  // Every unit but white space, '/' and '>' belongs to the name; returns the
  // unit after it (0 when the text ends first).
  WChar EndName(WChar c) {
    while (c != 0 && !IsXmlSpace(c) && c != '/' && c != '>')
      c = p_[++i_];
    if (c == 0) return 0;
    if (kind_ == NODE_END_TAG) {
      cursor_.nameStart = nameStart_;
      cursor_.nameEnd = i_ - 1;
    } else {
      token_.nameStart = nameStart_;
      token_.nameLength = i_ - nameStart_;
    }
    nameStart_ = -1;
    historyStart_ = i_;  // the last two characters are forgotten
    return c;
  }

  // A unit of a token whose terminator is known.
  bool InsideToken(WChar c) {
    const bool quoted = quote_ == Quote::Single || quote_ == Quote::Double;
    if (c == '>' && !quoted) return AtGreaterThan();
    if (c == '<' && (kind_ == NODE_TEXT || kind_ == NODE_ERROR)) {
      end_ = i_ - 1;
      return true;
    }
    if (kind_ == NODE_ELEMENT || kind_ == NODE_ERROR) {
      InsideTag(c);
    } else if (kind_ == NODE_DOCUMENT_TYPE) {
      if (c == '"' && quote_ != Quote::Single)
        quote_ = quote_ == Quote::Double ? Quote::None : Quote::Double;
      else if (c == '\'' && quote_ != Quote::Double)
        quote_ = quote_ == Quote::Single ? Quote::None : Quote::Single;
    } else if (kind_ == NODE_TEXT) {
      SkipTo([](WChar n) { return n == '<' || n == '>'; });
    } else {  // end tags, comments, CDATA sections, processing instructions
      SkipTo([](WChar n) { return n == '>'; });
    }
    ++i_;
    return false;
  }

  // Moves i_ to the unit before the next that `stops` (or the text's end).
  template <class Stops>
  void SkipTo(Stops&& stops) {
    WChar n = p_[i_ + 1];
    while (n != 0 && !stops(n))
      n = p_[++i_ + 1];
  }

  // A '>' outside quotes: the end of the token when the terminator is
  // complete.
  bool AtGreaterThan() {
    errorOffset_ = i_;
    bool complete;
    if (terminatorLength_ == 1) {
      if (kind_ == NODE_ELEMENT && LastChar(1) == '/') {
        const WChar before = LastChar(2);
        if (i_ - 2 < historyStart_ || IsXmlSpace(before) || before == '\'' || before == '"')
          token_.empty = true;
      }
      complete = true;
    } else {
      const int32_t body = terminatorLength_ - 1;
      complete = i_ > terminatorLength_;
      for (int32_t k = 0; complete && k < body; ++k)
        complete = p_[i_ - body + k] == static_cast<WChar>(terminator_[k]);
    }
    if (complete) {
      terminator_ = nullptr;
      terminatorLength_ = 0;
      quote_ = Quote::None;
      if (!inDoctype_) {
        end_ = i_;
        return true;
      }
      pending_ = Pending::None;
    }
    ++i_;
    return false;
  }

  // A unit inside a start tag (or the rest of a bad one): attribute values
  // in quotes hide their '>'.
  void InsideTag(WChar c) {
    const bool stopAtLt = kind_ == NODE_ERROR;
    switch (quote_) {
      case Quote::None:
        if (c == '=' && LastChar(1) != '=') {
          quote_ = Quote::AfterEquals;
        } else {  // skip to the next unit that matters here
          SkipTo([&](WChar n) { return n == '>' || n == '=' || (stopAtLt && n == '<'); });
        }
        break;
      case Quote::AfterEquals:
        if (c == '"')
          quote_ = Quote::Double;
        else if (c == '\'')
          quote_ = Quote::Single;
        else if (!IsXmlSpace(c))
          quote_ = Quote::None;
        break;
      case Quote::Double:
      case Quote::Single: {
        const WChar closing = quote_ == Quote::Double ? '"' : '\'';
        if (c == closing)
          quote_ = Quote::None;
        else
          SkipTo([&](WChar n) { return n == closing || (stopAtLt && n == '<'); });
        break;
      }
    }
  }

  // A unit before the token's kind is known; true when the token has ended.
  bool BeforeKind(WChar c) {
    switch (pending_) {
      case Pending::First:
        First(c);
        return false;
      case Pending::Whitespace:
        return InWhitespace(c);
      case Pending::AfterLt:
        AfterLt(c);
        return false;
      case Pending::AfterBang:
        AfterBang(c);
        return false;
      case Pending::AfterBangDash:
        if (c == '-')
          Expect(NODE_COMMENT, "-->");
        else
          Fail(ScanError::CommentTag);
        return false;
      case Pending::AfterBangBracket:
        if (c == 'C')
          Expect(NODE_CDATA_SECTION, "]]>");
        else
          Fail(ScanError::Tag);
        return false;
      case Pending::None:  // inside a document type declaration
        if (c == '<') {
          pending_ = Pending::AfterLt;
        } else if (c == '>') {
          kind_ = NODE_DOCUMENT_TYPE;
          end_ = i_;
          return true;
        }
        return false;
    }
    return false;
  }

  void First(WChar c) {
    if (c == '<') {
      pending_ = Pending::AfterLt;
    } else if (IsXmlSpace(c)) {
      kind_ = NODE_WHITESPACE;
      pending_ = Pending::Whitespace;
    } else {
      Expect(NODE_TEXT, "<");  // this unit is consumed as text
    }
  }

  bool InWhitespace(WChar c) {
    if (c == '<') {
      end_ = i_ - 1;
      return true;
    }
    if (!IsXmlSpace(c)) {
      Expect(NODE_TEXT, "<");
      return false;
    }
    while (IsXmlSpace(p_[i_ + 1]))
      ++i_;
    return false;
  }

  void AfterLt(WChar c) {
    if (StartsElementName(c)) {
      Expect(NODE_ELEMENT, ">");
      nameStart_ = i_;
    } else if (c == '/') {
      Expect(NODE_END_TAG, ">");
      nameStart_ = i_ + 1;
    } else if (c == '?') {
      Expect(NODE_PROCESSING_INSTRUCTION, "?>");
      nameStart_ = i_ + 1;
    } else if (c == '!') {
      pending_ = Pending::AfterBang;
    } else {
      Fail(ScanError::TagNameCharacter);
    }
  }

  void AfterBang(WChar c) {
    if (c == '-') {
      pending_ = Pending::AfterBangDash;
    } else if (c == '[' && !inDoctype_) {
      pending_ = Pending::AfterBangBracket;
    } else if (c == 'D' && !inDoctype_) {
      inDoctype_ = true;
      pending_ = Pending::None;
    } else if (c == 'E' || c == 'A' || c == 'N') {
      Expect(NODE_DOCUMENT_TYPE, ">");
    } else {
      Fail(ScanError::BangTag);
    }
  }

  // The token is of `kind`, ended by `terminator`.
  void Expect(int32_t kind, const char* terminator) {
    kind_ = kind;
    terminator_ = terminator;
    terminatorLength_ = static_cast<int32_t>(std::strlen(terminator));
  }

  void Fail(ScanError error) {
    token_.error = error;
    token_.errorOffset = errorOffset_;
    Expect(NODE_ERROR, ">");
  }

  WChar LastChar(int32_t back) const { return i_ - back >= historyStart_ ? p_[i_ - back] : 0; }

  ScanCursor& cursor_;
  ScanToken& token_;
  const WChar* p_;
  const int32_t start_;
  int32_t kind_ = kKindUnset;
  const char* terminator_ = nullptr;  // none yet
  int32_t terminatorLength_ = 0;
  Pending pending_ = Pending::First;
  bool inDoctype_ = false;
  Quote quote_ = Quote::None;
  int32_t nameStart_ = -1;  // >= 0 while a name is being read
  int32_t historyStart_;    // characters before this are forgotten
  int32_t errorOffset_;     // N of the "Incorrect ..." messages
  int32_t i_;
  int32_t end_ = 0;  // offset of the token's last character
};

int32_t ScanGeneral(ScanCursor& cursor, ScanToken& token) {
  return GeneralScan(cursor, token).Run();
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
    // Reading one unit ahead stays inside the text: p[start] is '<', so the terminator is at start
    // + 1 at the earliest.
    const WChar next = p[start + 1];
    if (!StartsElementName(next) && next != '/') return ScanGeneral(cursor, token);
    // The fast paths set only what they find, and empty only ever to true, so values left from the
    // previous token must be cleared first.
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
      // This message names the token's start, the others errorOffset. It returns at once so that
      // the shared suffix is not added to it.
      message =
          std::string(unterminatedWord) + " at offset " + std::to_string(offset) + " unterminated";
      return WString(message.begin(), message.end());
  }
  message += " at offset " + std::to_string(errorOffset);
  return WString(message.begin(), message.end());
}

}  // namespace detail
}  // namespace varo
