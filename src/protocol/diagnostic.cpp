// Words for diagnostics.
#include <string>

#include "protocol/utf8.h"
#include "varo/codes.h"
#include "varo/diagnostic.h"

namespace varo {

const char* DescribeCause(DiagnosticCause cause) {
  switch (cause) {
    case DiagnosticCause::None:
      return "no problem";
    case DiagnosticCause::Absent:
      return "absent";
    case DiagnosticCause::Empty:
      return "empty where a value is required";
    case DiagnosticCause::TooLong:
      return "too long";
    case DiagnosticCause::WrongLength:
      return "of the wrong length";
    case DiagnosticCause::NotANumber:
      return "not a number";
    case DiagnosticCause::TrailingText:
      return "a number followed by other characters";
    case DiagnosticCause::Negative:
      return "negative, wrapped modulo 2^32";
    case DiagnosticCause::Saturated:
      return "beyond 32 bits, saturated";
    case DiagnosticCause::Narrowed:
      return "wider than its field";
    case DiagnosticCause::NotAFlag:
      return "a flag other than 0 or 1";
    case DiagnosticCause::OutOfRange:
      return "out of range";
    case DiagnosticCause::NotWellFormed:
      return "text not well formed";
    case DiagnosticCause::NoCommand:
      return "no command code";
    case DiagnosticCause::NoResult:
      return "no result code";
    case DiagnosticCause::WrongCommand:
      return "unexpected command code";
    case DiagnosticCause::NoEntries:
      return "no entries";
    case DiagnosticCause::TooManyEntries:
      return "more entries than records";
    case DiagnosticCause::EntryDropped:
      return "entry left out";
    case DiagnosticCause::ListEnded:
      return "list ends here";
    case DiagnosticCause::NoSuchPosition:
      return "no such position";
    case DiagnosticCause::NotAnAddress:
      return "not an IPv4 address";
    case DiagnosticCause::DifferentNetwork:
      return "addresses in different 24-bit networks";
    case DiagnosticCause::OddIndex:
      return "odd address-range index";
    case DiagnosticCause::NoEnvelope:
      return "no message envelope";
    case DiagnosticCause::UnendedElement:
      return "element never ended";
    case DiagnosticCause::StrayEndTag:
      return "end tag without a start tag";
    case DiagnosticCause::MismatchedEndTag:
      return "end tag of an outer element";
    case DiagnosticCause::Unterminated:
      return "unterminated";
    case DiagnosticCause::BadMarkup:
      return "bad markup";
    case DiagnosticCause::SecondRoot:
      return "second root element";
    case DiagnosticCause::NoRoot:
      return "no root element";
    case DiagnosticCause::Truncated:
      return "text cut short";
    case DiagnosticCause::BadReference:
      return "not a reference, kept as text";
    case DiagnosticCause::NullArgument:
      return "null pointer, or zero length, count or capacity";
    case DiagnosticCause::BufferTooSmall:
      return "buffer too small";
    case DiagnosticCause::TooLarge:
      return "beyond the size limit";
    case DiagnosticCause::OutOfMemory:
      return "out of memory";
    case DiagnosticCause::CannotConvert:
      return "cannot be converted";
    case DiagnosticCause::More:
      return "more entries left out";
    case DiagnosticCause::Skipped:
      return "bytes that start no message, skipped";
    case DiagnosticCause::SizeWordDiffers:
      return "size word differs from the message";
    case DiagnosticCause::NoSizeWord:
      return "message without its size word";
    case DiagnosticCause::Torn:
      return "message torn off";
    case DiagnosticCause::NotAName:
      return "not an XML name";
    case DiagnosticCause::NotCarried:
      return "not carried as it is by the message";
  }
  return "unknown cause";
}

namespace {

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
