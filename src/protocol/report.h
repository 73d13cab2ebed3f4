// Recording the diagnostic of the call in progress.
//
// A document records into the diagnostic of the object whose exported
// operation is running on it (the guard of that operation sets it up); a
// document that no such call uses records nothing, so that internal use and
// clean calls pay nothing but a pointer test. Entries are only made on the
// paths of problems; line, column and byte offset are worked out once, when
// the call ends, in one pass over the text.
#ifndef VARO_PROTOCOL_REPORT_H
#define VARO_PROTOCOL_REPORT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "varo/diagnostic.h"
#include "xml/document.h"

namespace varo {
namespace detail {

class ProtocolDocument;

// The diagnostic of an object and the call in progress on it.
struct DiagnosticState {
  Diagnostic last;  // the last call's, as the object shows it
  int depth = 0;    // exported operations running on the object (nested ones record into the outer)
  // Where the received bytes came from, when the library converted them
  // itself: their offsets are reported too.
  const char* bytes = nullptr;
  size_t byteCount = 0;
  bool utf8 = false;       // the bytes are UTF-8, not the ANSI code page
  bool truncated = false;  // entries were left out (kMaxEntries)
  // Entries of earlier calls, kept for their paths' storage: a call that
  // notes no more values than an earlier one allocates nothing.
  std::vector<DiagnosticEntry> spare;
  // Where the last located entry's line started, in the text of that
  // version: the next call on the same text counts lines from there, so
  // that reading the items of a message one by one counts its lines once.
  struct LineMark {
    uint64_t textVersion = 0;
    uint32_t offset = 0, line = 1, lineStart = 0;
  } mark;
};

// At most this many entries per call; one more says how many were left out.
constexpr size_t kMaxEntries = 10000;

// A new entry of the call that `doc` records into, or null when it records
// nothing (or memory runs out: the entry is then left out, never the call).
DiagnosticEntry* NewEntry(ProtocolDocument& doc, DiagnosticCause cause, DiagnosticEffect effect);
// Places an entry at an offset of the document's text.
inline void PlaceAt(DiagnosticEntry& entry, uint32_t offset) {
  entry.offset = offset;
}
// The path of a value: `prefix` (ending with a backslash, or empty) and `key`.
void SetPath(DiagnosticEntry& entry, const WString& prefix, const WChar* key) noexcept;
void SetPath(DiagnosticEntry& entry, const WChar* path) noexcept;

// The parse problems of the document's last parse, as entries.
void NoteParseProblems(ProtocolDocument& doc);

// Starts and ends the diagnostic of an exported operation on `state` (the
// outermost one of nested calls). Finish adds an entry for a failing status
// that no entry explains, and works out every entry's line and column in the
// text of `doc` (and byte offset in the converted bytes).
void StartDiagnostic(DiagnosticState& state, const char* operation) noexcept;
void FinishDiagnostic(DiagnosticState& state, int32_t status, const XmlDocument& doc) noexcept;

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_REPORT_H
