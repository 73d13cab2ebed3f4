// Words for diagnostics.
#include <cstddef>
#include <string>

#include "protocol/utf8.h"
#include "varo/codes.h"
#include "varo/diagnostic.h"

namespace varo {

namespace {

// The words of each cause, in the order of the enumeration.
struct CauseRow {
  DiagnosticCause cause;
  const char* words;
};
constexpr CauseRow kCauses[] = {
    {DiagnosticCause::None, "no problem"},
    {DiagnosticCause::Absent, "absent"},
    {DiagnosticCause::Empty, "empty where a value is required"},
    {DiagnosticCause::TooLong, "too long"},
    {DiagnosticCause::WrongLength, "of the wrong length"},
    {DiagnosticCause::NotANumber, "not a number"},
    {DiagnosticCause::TrailingText, "a number followed by other characters"},
    {DiagnosticCause::Negative, "negative, wrapped modulo 2^32"},
    {DiagnosticCause::Saturated, "beyond 32 bits, saturated"},
    {DiagnosticCause::Narrowed, "wider than its field"},
    {DiagnosticCause::NotAFlag, "a flag other than 0 or 1"},
    {DiagnosticCause::OutOfRange, "out of range"},
    {DiagnosticCause::NotWellFormed, "text not well formed"},
    {DiagnosticCause::NoCommand, "no command code"},
    {DiagnosticCause::NoResult, "no result code"},
    {DiagnosticCause::WrongCommand, "unexpected command code"},
    {DiagnosticCause::NoEntries, "no entries"},
    {DiagnosticCause::TooManyEntries, "more entries than records"},
    {DiagnosticCause::EntryDropped, "entry left out"},
    {DiagnosticCause::ListEnded, "list ends here"},
    {DiagnosticCause::NoSuchPosition, "no such position"},
    {DiagnosticCause::NotAnAddress, "not an IPv4 address"},
    {DiagnosticCause::DifferentNetwork, "addresses in different 24-bit networks"},
    {DiagnosticCause::OddIndex, "odd address-range index"},
    {DiagnosticCause::NoEnvelope, "no message envelope"},
    {DiagnosticCause::UnendedElement, "element never ended"},
    {DiagnosticCause::StrayEndTag, "end tag without a start tag"},
    {DiagnosticCause::MismatchedEndTag, "end tag of an outer element"},
    {DiagnosticCause::Unterminated, "unterminated"},
    {DiagnosticCause::BadMarkup, "bad markup"},
    {DiagnosticCause::SecondRoot, "second root element"},
    {DiagnosticCause::NoRoot, "no root element"},
    {DiagnosticCause::Truncated, "text cut short"},
    {DiagnosticCause::BadReference, "not a reference, kept as text"},
    {DiagnosticCause::NullArgument, "null pointer, or zero length, count or capacity"},
    {DiagnosticCause::BufferTooSmall, "buffer too small"},
    {DiagnosticCause::TooLarge, "beyond the size limit"},
    {DiagnosticCause::OutOfMemory, "out of memory"},
    {DiagnosticCause::CannotConvert, "cannot be converted"},
    {DiagnosticCause::More, "more entries left out"},
    {DiagnosticCause::Skipped, "bytes that start no message, skipped"},
    {DiagnosticCause::SizeWordDiffers, "size word differs from the message"},
    {DiagnosticCause::NoSizeWord, "message without its size word"},
    {DiagnosticCause::Torn, "message torn off"},
    {DiagnosticCause::NotAName, "not an XML name"},
    {DiagnosticCause::NotCarried, "not carried as it is by the message"},
};
// The last cause of the enumeration: a cause added to it needs its row here,
// in its place, which the checks below make sure of.
constexpr DiagnosticCause kLastCause = DiagnosticCause::NotCarried;
constexpr size_t kCauseCount = static_cast<size_t>(kLastCause) + 1;

constexpr bool CausesInOrder() {
  for (size_t i = 0; i < kCauseCount; ++i)
    if (static_cast<size_t>(kCauses[i].cause) != i) return false;
  return true;
}
static_assert(sizeof kCauses / sizeof kCauses[0] == kCauseCount, "a row for every cause");
static_assert(CausesInOrder(), "the rows in the order of the causes");

}  // namespace

const char* DescribeCause(DiagnosticCause cause) {
  const size_t index = static_cast<size_t>(cause);
  return index < kCauseCount ? kCauses[index].words : "unknown cause";
}

namespace {

// The empty text for Noted tells FormatDiagnosticEntry to leave the effect out. The words for
// Defaulted and Replaced are completed there by the stored number.
const char* DescribeEffect(DiagnosticEffect effect) {
  switch (effect) {
    case DiagnosticEffect::Failed:
      return "the call fails";
    case DiagnosticEffect::Emptied:
      return "emptied";
    case DiagnosticEffect::Defaulted:
      return "default";
    case DiagnosticEffect::Kept:
      return "kept as it was";
    case DiagnosticEffect::Replaced:
      return "read as";
    case DiagnosticEffect::Dropped:
      return "left out";
    case DiagnosticEffect::Noted:
      return "";
  }
  return "";
}

// The figures the cause speaks of, in words.
std::string Figures(const DiagnosticEntry& e) {
  const std::string value = std::to_string(e.value);
  const std::string limit = std::to_string(e.limit);
  switch (e.cause) {
    case DiagnosticCause::TooLong:
      return value + " units for a capacity of " + limit;
    case DiagnosticCause::WrongLength:
      return value + " units, " + limit + " required";
    case DiagnosticCause::WrongCommand:
      return "received " + std::to_string(static_cast<int32_t>(e.value)) + ", expected " +
             std::to_string(static_cast<int32_t>(e.limit));
    case DiagnosticCause::TooManyEntries:
      return value + " entries where " + limit + " fit";
    case DiagnosticCause::NoSuchPosition:
      return "position " + value + " of " + limit;
    case DiagnosticCause::BufferTooSmall:
      return value + " needed, " + limit + " given";
    case DiagnosticCause::TooLarge:
      return value + " for a limit of " + limit;
    case DiagnosticCause::CannotConvert:
      return value + " units for a limit of " + limit;
    case DiagnosticCause::OutOfRange:
      return value + " against the bound " + limit;
    case DiagnosticCause::Narrowed:
      return value + " kept as " + limit;
    case DiagnosticCause::More:
      return value + " more";
    case DiagnosticCause::Skipped:
    case DiagnosticCause::Torn:
      return value + " bytes";
    case DiagnosticCause::SizeWordDiffers:
      return "the word says " + value + " bytes, the message has " + limit;
    case DiagnosticCause::Negative:
      return "-" + value;
    case DiagnosticCause::BadReference:
      return value + (e.value == 1 ? " such reference" : " such references");
    case DiagnosticCause::NotAName:
    case DiagnosticCause::NotCarried:
      return "at unit " + value;
    default:
      return "";
  }
}

// The line of FormatDiagnosticEntry; throws when memory runs out, so that
// a whole diagnostic never holds an entry that lost its words.
std::string EntryLine(const DiagnosticEntry& e) {
  std::string line;
  if (!e.path.empty()) line = detail::EncodeUtf8(e.path.data(), e.path.size());
  if (e.field != nullptr && e.field[0] != 0)
    line += (line.empty() ? "" : " ") + std::string("(") + e.field + ")";
  if (!line.empty()) line += ": ";
  line += DescribeCause(e.cause);
  const std::string figures = Figures(e);
  if (!figures.empty()) line += ", " + figures;
  const char* effect = DescribeEffect(e.effect);
  if (effect[0] != 0) {
    line += std::string(", ") + effect;
    const bool number =
        e.effect == DiagnosticEffect::Defaulted || e.effect == DiagnosticEffect::Replaced;
    if (number) line += " " + std::to_string(e.stored);
  }
  if (e.offset != DiagnosticEntry::kNowhere) {
    line += ", at line " + std::to_string(e.line) + ", column " + std::to_string(e.column) +
            " (offset " + std::to_string(e.offset);
    if (e.byteOffset >= 0) line += ", byte " + std::to_string(e.byteOffset);
    line += ")";
  } else if (e.byteOffset >= 0) {
    line += ", at byte " + std::to_string(e.byteOffset);  // a place in a stream of bytes
  }
  return line;
}

}  // namespace

std::string FormatDiagnosticEntry(const DiagnosticEntry& e) {
  try {
    return EntryLine(e);
  } catch (...) {
    return std::string();
  }
}

namespace {

// The words of a failing status for the cause that explains it: the
// cause's own words, where they say it; a status of its own words for the
// causes that never fail a call.
const char* FailureWords(int32_t status, DiagnosticCause cause) {
  // The parse problems (UnendedElement to Truncated, in the enumeration's order).
  const bool parseProblem = cause >= DiagnosticCause::UnendedElement &&
                            cause <= DiagnosticCause::Truncated && cause != DiagnosticCause::NoRoot;
  if (parseProblem) return "text not well formed";
  switch (cause) {
    case DiagnosticCause::Absent:
      return status == PTC_ERR_PATH   ? "parameter path absent"
             : status == PTC_ERR_ITEM ? "an item lacks one of its values"
                                      : "required value absent";
    case DiagnosticCause::Empty:
      return "required value empty";
    case DiagnosticCause::TooLong:
      return status == PTC_ERR_MISSING ? "required value too long" : "value too long";
    case DiagnosticCause::WrongLength:
      return "value of the wrong length";
    case DiagnosticCause::OutOfRange:
      return "value out of range";
    case DiagnosticCause::NoEntries:
      return "list without entries";
    case DiagnosticCause::TooManyEntries:
      return "more entries than room for them";
    case DiagnosticCause::NoSuchPosition:
      return "list position past its end";
    case DiagnosticCause::None:
    case DiagnosticCause::NotANumber:
    case DiagnosticCause::TrailingText:
    case DiagnosticCause::Negative:
    case DiagnosticCause::Saturated:
    case DiagnosticCause::Narrowed:
    case DiagnosticCause::NotAFlag:
    case DiagnosticCause::More:
      return DescribeStatus(status);
    default:
      return DescribeCause(cause);
  }
}

}  // namespace

const char* DescribeOutcome(const Diagnostic& diagnostic) {
  if (diagnostic.status == PTC_OK) return DescribeStatus(PTC_OK);
  const DiagnosticEntry* cause = nullptr;
  for (const DiagnosticEntry& e : diagnostic.entries)
    if (e.effect == DiagnosticEffect::Failed) {
      cause = &e;
      break;
    }
  if (cause == nullptr && !diagnostic.entries.empty()) cause = &diagnostic.entries.front();
  return cause != nullptr ? FailureWords(diagnostic.status, cause->cause)
                          : DescribeStatus(diagnostic.status);
}

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  try {
    std::string line = std::string(diagnostic.operation) + ": " + DescribeOutcome(diagnostic);
    for (const DiagnosticEntry& e : diagnostic.entries)
      line += "; " + EntryLine(e);
    return line;
  } catch (...) {
    return std::string();
  }
}

}  // namespace varo
