// Checking a message as its receiver would read it: the typed operations
// that the catalogue names for the matched entry run on it, and every entry
// of their diagnostics is reported (path, field, cause, figures, offset,
// line and column, and the byte in the input), with the keys that no row
// reads and the problems of the parse.
#ifndef VARO_MSG_CHECK_H
#define VARO_MSG_CHECK_H

#include <string>
#include <vector>

#include "input.h"
#include "message.h"
#include "show.h"

namespace varo_msg {

enum class Severity : uint8_t { Note, Warning, Error };

struct Finding {
  Severity severity;
  std::string text;  // one line
};

struct CheckReport {
  std::vector<Finding> findings;
  std::vector<std::string> reads;  // each read and its status: "GetIEParam(item 1): PTC_OK"
  size_t Count(Severity s) const;
};

// Runs the reads of the message's entry on it: the entry its receiver reads
// it as (the code's, when the content is another's), after what the framing
// and the envelope say. `piece` places the entries in the input's bytes
// (null: the text stands alone); `reader` is the one that read the message
// (its object holds the message parsed).
CheckReport CheckMessage(const Message& message, const Piece* piece, Reader& reader);
// The same with a reader of its own.
CheckReport CheckMessage(const Message& message, const Piece* piece);

// The findings of notes met outside any message (the end of an input).
CheckReport CheckNotes(const Piece& piece);

std::string ShowReport(const CheckReport& report, const Style& style);
// The same appended to `out`.
void AppendReport(const CheckReport& report, const Style& style, std::string& out);

}  // namespace varo_msg

#endif  // VARO_MSG_CHECK_H
