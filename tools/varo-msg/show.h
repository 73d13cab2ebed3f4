// Text output: the envelope, destination list and parameter tree of a
// message as an indented tree, each value with its type letter, its decoded
// text and the record field that reads it; colour optional.
#ifndef VARO_MSG_SHOW_H
#define VARO_MSG_SHOW_H

#include <string>

#include "input.h"
#include "message.h"

namespace varo_msg {

// ANSI colours, or none.
struct Style {
  bool colour = false;
  std::string Paint(const char* code, const std::string& text) const {
    return colour ? "\x1b[" + std::string(code) + "m" + text + "\x1b[0m" : text;
  }
  std::string Name(const std::string& t) const { return Paint("1", t); }
  std::string Type(const std::string& t) const { return Paint("36", t); }
  std::string Value(const std::string& t) const { return Paint("32", t); }
  std::string Dim(const std::string& t) const { return Paint("2", t); }
  std::string Warn(const std::string& t) const { return Paint("33", t); }
  std::string Error(const std::string& t) const { return Paint("31", t); }
};

// A value between quotes, as it is: only control characters are written as
// \r \n \t or \xHH, so that a value shows where it ends.
std::string Quote(const std::string& utf8);

// "[from, to)": a range of bytes or units, always half-open.
std::string Range(uint64_t from, uint64_t to);

// The heading of message `number` (from 1) of an input named `file` (empty
// when there is only one): where it lies in the input or the capture, how
// it was decoded, whether it came after a size word or is torn.
std::string PieceHeading(const Piece& piece, size_t number, const std::string& file,
                         const std::string& codepage, const Style& style);
// The same appended to `out`.
void AppendPieceHeading(const Piece& piece, size_t number, const std::string& file,
                        const std::string& codepage, const Style& style, std::string& out);

// The notes met before a message (skipped bytes, a dropped message, a gap),
// one line each; with `framing`, those about the message's own framing.
std::string ShowNotes(const Piece& piece, bool framing, const Style& style);

// The whole message as text.
std::string ShowMessage(const Message& message, const Style& style);
// The same appended to `out`.
void AppendMessage(const Message& message, const Style& style, std::string& out);

}  // namespace varo_msg

#endif  // VARO_MSG_SHOW_H
