// Diagnostics: what the last call on an object did wrong or replaced, on which
// value, and where in the message.
//
// Every call on an object that is not const leaves a diagnostic in it, its
// early refusals included: the operation's name and status, and one entry
// per problem. A call that succeeds with nothing to say leaves no entry. The
// const calls (the accessors, LastDiagnostic itself) change nothing and
// leave the last diagnostic in place. Besides the reasons of a
// failing status, the entries say which values a read replaced without
// failing (absent, too long, not a number, out of range, ...), so that a
// terminal that ignores a policy can be told which value of which item, at
// which place of the message, and why. The statuses themselves never change:
// the diagnostic only adds information beside them.
#ifndef VARO_DIAGNOSTIC_H
#define VARO_DIAGNOSTIC_H

#include <cstdint>
#include <string>
#include <vector>

#include "varo/export.h"
#include "varo/types.h"

namespace varo {

/// Why an entry was made. `value` and `limit` of the entry hold the figures
/// that a cause names.
enum class DiagnosticCause : uint8_t {
  None,  ///< no cause: an entry not yet filled in
  // ---- Values read from a message ----
  Absent,        ///< the value's element is absent
  Empty,         ///< the value is empty where one is required
  TooLong,       ///< the value has `value` units; the read takes `limit` - 1 (its capacity, NUL
                 ///< included)
  WrongLength,   ///< the value has `value` units where `limit` are required
  NotANumber,    ///< no digits: read as 0
  TrailingText,  ///< digits followed by other characters: only the digits count
  Negative,      ///< a leading '-': the value wrapped modulo 2^32 (`value` the magnitude of the
                 ///< digits, `stored` what the field received)
  Saturated,     ///< a magnitude beyond 32 bits: read as 0xFFFFFFFF
  Narrowed,    ///< a number wider than its field: only the low bits are kept (`value` read, `limit`
               ///< kept)
  NotAFlag,    ///< a flag other than 0 or 1: read as 1
  OutOfRange,  ///< a number outside its range [0, `limit`]
  // ---- Messages ----
  NotWellFormed,     ///< the text is not well formed (see the parse entries)
  NoCommand,         ///< the message has no `cmd` element
  NoResult,          ///< the message has no `result` element
  WrongCommand,      ///< the message carries command `value` where `limit` is expected
  NoEntries,         ///< a list answer holds no entry
  TooManyEntries,    ///< a list holds `value` entries where `limit` fit (the records given
                     ///< to a read, the entries a list of the message can take)
  EntryDropped,      ///< an entry of a list answer lacks a required value and is left out
  ListEnded,         ///< a list ends at this item (it lacks the value that starts an item)
  NoSuchPosition,    ///< position `value` of a list of `limit` (a destination, an item)
  NotAnAddress,      ///< a destination is not an IPv4 address
  DifferentNetwork,  ///< the two addresses of a range lie in different 24-bit networks
  OddIndex,          ///< an address range must start at an even index
  NoEnvelope,        ///< the working document holds no message envelope
  // ---- Parse problems ----
  UnendedElement,    ///< an element is never ended (its start tag at the entry's place)
  StrayEndTag,       ///< an end tag closes no open element
  MismatchedEndTag,  ///< an end tag closes an outer element: the inner ones end here
  Unterminated,  ///< a tag, comment, CDATA section, processing instruction or attribute value is
                 ///< cut (the entry stands where it starts; `path` names the element of a cut
                 ///< tag)
  BadMarkup,     ///< a character that cannot start a tag, "<!" or "<![" not followed as it must be
  SecondRoot,    ///< a second top-level element
  NoRoot,        ///< the text holds no element
  Truncated,     ///< the text ends inside an element or a tag: the message was cut (`path`
                 ///< names the innermost element left open, `value` the text's length)
  BadReference,  ///< a value holds a reference that is not one ("&x;", "&#;"), which the read
                 ///< keeps as text (`value` such references in the value; the entry stands at
                 ///< the first)
  // ---- Arguments and buffers ----
  NullArgument,    ///< a pointer argument is null, or a length, count or capacity is 0
  BufferTooSmall,  ///< `value` bytes (units) needed, `limit` given
  TooLarge,        ///< a text or message beyond the size limits (`value` against `limit`)
  OutOfMemory,     ///< an allocation failed
  CannotConvert,   ///< input bytes that cannot be taken over (`value` units against `limit`)
  More,            ///< `value` more entries were left out (a call keeps at most 10,000
                   ///< entries, this one included)
  // ---- Framing of a stream (varo::StreamReader) ----
  Skipped,          ///< `value` bytes that start no message were passed over
  SizeWordDiffers,  ///< the size word says `value` bytes, the message has `limit`
  NoSizeWord,       ///< a message without the size word that the stream requires
  Torn,  ///< a message cut off after `value` bytes: the stream ended, or another message started
  // ---- What a builder writes ----
  NotAName,    ///< a name to write (an element of a path, a section) is not an XML name: `path`
               ///< holds what was given, `value` the offset in units of its first unit that no
               ///< name takes there (an empty name: its offset)
  NotCarried,  ///< the message cannot carry the value as it is: its reader would give back
               ///< another text (a NUL inside, half a surrogate pair, a character the ANSI code
               ///< page lacks, text such as "&amp;" that the read turns into its character);
               ///< `value` is the offset in units of the first unit concerned
};

/// What happened to the value, or to the call.
enum class DiagnosticEffect : uint8_t {
  Failed,     ///< the call failed on it (its status)
  Emptied,    ///< the field was left empty
  Defaulted,  ///< the field received its default (`stored`)
  Kept,       ///< the field kept what the caller left in it
  Replaced,   ///< the field received a value other than the text says (`stored`)
  Dropped,    ///< the entry or item was left out
  Noted,      ///< nothing was replaced: a fact about the message
};

/// One problem of a call: what it was (`cause`), what the call did about it
/// (`effect`), which value it concerns and where that stands in the message.
struct DiagnosticEntry {
  /// Why the entry was made.
  DiagnosticCause cause = DiagnosticCause::None;
  /// What happened to the value.
  DiagnosticEffect effect = DiagnosticEffect::Noted;
  /// The value's path below `data\param` (`prm_ie\item2\home_page`), or the
  /// element's name (a parse problem's, `dest`, `cmd`); empty when the entry
  /// concerns no value or element (NotWellFormed, NullArgument, ...).
  WString path;
  /// The record field the value goes to (`"home_page"`), or `""` when the
  /// entry concerns no record field (parse problems, envelope, arguments).
  const char* field = "";
  /// The first figure of the cause (a length, a count, a number read).
  uint64_t value = 0;
  /// The second figure of the cause (a capacity, a limit, the expected value).
  uint64_t limit = 0;
  /// For a number: what the field received.
  uint32_t stored = 0;
  /// Offset of the place in code units of the document's text; kNowhere
  /// when it is not in the text.
  uint32_t offset = kNowhere;
  /// Line of the place, from 1; 0 with kNowhere.
  uint32_t line = 0;
  /// Column of the place in code units, from 1; 0 with kNowhere.
  uint32_t column = 0;
  /// Where the library converted the received bytes itself (GetHeartBeatInfo,
  /// ParseInitAnsi, ParseInitUtf8): the offset of the place in those bytes,
  /// given where the text up to the place converts back to exactly the bytes
  /// up to it; -1 from the first byte that does not (an invalid sequence, a
  /// character the conversion replaced), and where the library did not
  /// convert the bytes.
  int64_t byteOffset = -1;

  /// The `offset` of an entry whose place is not in the text.
  static constexpr uint32_t kNowhere = 0xFFFFFFFFu;
};

/// The diagnostic of one call, which the object keeps until its next call
/// (CPtcXml::LastDiagnostic). It adds information beside the status and never
/// changes it.
struct Diagnostic {
  const char* operation = "";  ///< the exported operation ("GetIEParam")
  int32_t status = 0;          ///< what it returned (PTC_OK for success)
  /// One entry per problem, in the order met; a parse lists its problems in
  /// text order, the cut first for a truncated text. At most 10,000: a call
  /// with more to say keeps its first 9,999 and one of cause More that
  /// counts the others.
  std::vector<DiagnosticEntry> entries;

  /// True when the call had nothing to say: no entries.
  bool empty() const { return entries.empty(); }
};

/// A short English description of a cause (`"too long"`); never null.
VARO_API const char* DescribeCause(DiagnosticCause cause);
/// One line of text (UTF-8) for an entry, such as
/// `prm_ie\item2\home_page (home_page): too long, 1100 units for a capacity of 1024`
/// followed by `, emptied, at line 40, column 17 (offset 1234)`. The empty
/// text when memory runs out.
VARO_API std::string FormatDiagnosticEntry(const DiagnosticEntry& entry);
/// The words of a call's outcome: "success" for PTC_OK; for a failure, the
/// words of its status for the cause at hand, taken from its first entry
/// that failed the call (else its first entry): `required value absent`
/// for GetIEParam's PTC_ERR_MISSING on an absent `user`, where
/// DescribeStatus() words every cause the status has in any operation.
/// DescribeStatus() of the status when no entry says more. Never null.
VARO_API const char* DescribeOutcome(const Diagnostic& diagnostic);
/// The whole diagnostic as one line of UTF-8 text: the operation and the
/// words of its outcome (`GetIEParam: required value absent`, see
/// DescribeOutcome()), then each entry as FormatDiagnosticEntry() writes
/// it, separated by "; ". The empty text when memory runs out. For logs:
/// `log(varo::FormatDiagnostic(object.LastDiagnostic()))`.
VARO_API std::string FormatDiagnostic(const Diagnostic& diagnostic);

}  // namespace varo

#endif  // VARO_DIAGNOSTIC_H
