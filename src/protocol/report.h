// Recording the diagnostic of the call in progress.
//
// A document records into the diagnostic of the object whose exported
// operation is running on it (the guard of that operation sets it up); a
// document that no such call uses records nothing, so that internal use and
// clean calls pay nothing but a pointer test. Entries are only made on the
// paths of problems. Byte offsets are worked out when the call ends (the
// received bytes are the caller's, and gone after it); lines and columns
// when the diagnostic is read, from a table of line starts that each
// document builds once per text, so that neither costs anything to a caller
// that does not read its diagnostics, and neither depends on the order in
// which entries were made.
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

// Where the lines of one version of a document's text start, sampled: the
// line (from 1) and the start of that line at every multiple of kStride
// units, as far into the text as a place was asked for. A place then costs
// at most kStride units of counting, whatever came before.
struct LineTable {
  static constexpr uint32_t kStride = 2048;
  struct Mark {
    uint32_t line;
    uint32_t lineStart;
  };
  uint64_t textVersion = ~uint64_t{0};
  std::vector<Mark> marks;  // marks[i] describes offset i * kStride
};

// The diagnostic of an object and the call in progress on it.
struct DiagnosticState {
  Diagnostic last;  // the last call's, as the object shows it
  int depth = 0;    // exported operations running on the object (nested ones record into the outer)
  // Where the received bytes came from, when the library converted them
  // itself: their offsets are reported too.
  const char* bytes = nullptr;
  size_t byteCount = 0;
  bool utf8 = false;     // the bytes are UTF-8, not the ANSI code page
  uint64_t leftOut = 0;  // entries left out of this call's diagnostic (kMaxEntries)
  // Entries of earlier calls, kept for their paths' storage: a call that
  // notes no more values than an earlier one allocates nothing. Entries only
  // move between `last.entries` and here, so the two never hold more than
  // the largest diagnostic made.
  std::vector<DiagnosticEntry> spare;
  // The entries of `last` still lack their lines and columns: they stand in
  // this document's text of version `unplacedVersion`.
  bool unplaced = false;
  uint64_t unplacedVersion = 0;
  // The line starts of this document's text (not of the texts its entries
  // may stand in: those are in the table of the document they stand in).
  LineTable lines;
};

// At most this many entries per call, the last one then of cause More.
constexpr size_t kMaxEntries = 10000;

// A new entry of the call that `doc` records into, or null when it records
// nothing (or memory runs out, or the call has kMaxEntries - 1 entries: the
// entry is then left out and counted, never the call).
DiagnosticEntry* NewEntry(ProtocolDocument& doc, DiagnosticCause cause, DiagnosticEffect effect);
// The same for a part of a document, which holds where its calls record.
DiagnosticEntry* NewEntry(DiagnosticState* report, DiagnosticCause cause, DiagnosticEffect effect);
// Places an entry at an offset of the document's text.
inline void PlaceAt(DiagnosticEntry& entry, uint32_t offset) {
  entry.offset = offset;
}
// The path of a value: `prefix` (ending with a backslash, or empty) and `key`.
void SetPath(DiagnosticEntry& entry, const WString& prefix, const WChar* key) noexcept;
void SetPath(DiagnosticEntry& entry, const WChar* path) noexcept;

// The parse problems of the document's last parse, as entries of `report`.
void NoteParseProblems(const XmlDocument& doc, DiagnosticState* report);

// Starts and ends the diagnostic of an exported operation on `state` (the
// outermost one of nested calls). Finish adds an entry for a failing status
// that no entry explains and one for the entries left out, works out the
// byte offsets in the converted bytes, and the lines and columns in the
// text of `doc` when `doc` is not the document that owns `state` (that
// one's are worked out when the diagnostic is read: PlaceEntries).
void StartDiagnostic(DiagnosticState& state, const char* operation) noexcept;
void FinishDiagnostic(DiagnosticState& state, int32_t status, ProtocolDocument& doc) noexcept;
// Gives the entries of the last call on `doc`'s object their lines and
// columns, if they still lack them; before the diagnostic is shown.
void PlaceEntries(ProtocolDocument& doc) noexcept;

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_REPORT_H
