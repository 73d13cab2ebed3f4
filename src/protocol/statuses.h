// The status codes of <varo/codes.h> as one table: each code with its name,
// its words (varo::DescribeStatus) and the cause that a failing call's
// diagnostic gives it when no entry says why. Everything that names or
// describes a status takes it from here.
#ifndef VARO_PROTOCOL_STATUSES_H
#define VARO_PROTOCOL_STATUSES_H

#include <cstddef>
#include <cstdint>

#include "varo/codes.h"
#include "varo/diagnostic.h"

namespace varo {
namespace detail {

struct StatusRow {
  int32_t code;
  const char* name;
  const char* words;
  DiagnosticCause cause;  // of a failing call whose diagnostic has no entry of its own
};

// In the order of <varo/codes.h>.
inline constexpr StatusRow kStatuses[] = {
    {PTC_OK, "PTC_OK", "success", DiagnosticCause::None},
    {PTC_ERR_CONVERT, "PTC_ERR_CONVERT",
     "input cannot be converted or the list position does not exist",
     DiagnosticCause::CannotConvert},
    {PTC_ERR_ITEM, "PTC_ERR_ITEM", "an item of a list lacks one of its values",
     DiagnosticCause::Absent},
    {PTC_ERR_PARAM, "PTC_ERR_PARAM", "null pointer, or zero length, count or capacity",
     DiagnosticCause::NullArgument},
    {PTC_ERR_BUFFER, "PTC_ERR_BUFFER", "buffer or record array too small",
     DiagnosticCause::BufferTooSmall},
    {PTC_ERR_MEMORY, "PTC_ERR_MEMORY", "out of memory, or a text or message beyond the size limits",
     DiagnosticCause::OutOfMemory},
    {PTC_ERR_SEGMENT, "PTC_ERR_SEGMENT", "address-segment index is odd", DiagnosticCause::OddIndex},
    {PTC_ERR_CMD, "PTC_ERR_CMD", "unexpected command code", DiagnosticCause::WrongCommand},
    {PTC_ERR_MISSING, "PTC_ERR_MISSING",
     "required value absent, empty or too long, or a message head without destination list",
     DiagnosticCause::Absent},
    {PTC_ERR_VALUE, "PTC_ERR_VALUE", "value out of range or not convertible",
     DiagnosticCause::OutOfRange},
    {PTC_ERR_PATH, "PTC_ERR_PATH", "parameter path or destination list absent",
     DiagnosticCause::Absent},
    {PTC_ERR_NODE, "PTC_ERR_NODE",
     "text not well formed, a required element absent, or a list position past its end",
     DiagnosticCause::NotWellFormed},
};

// How many status codes <varo/codes.h> defines: a code added there needs its
// row here, which this count makes sure of.
inline constexpr size_t kStatusCount = 12;

constexpr bool EachStatusOnce() {
  constexpr size_t rows = sizeof kStatuses / sizeof kStatuses[0];
  for (size_t i = 0; i < rows; ++i)
    for (size_t j = i + 1; j < rows; ++j)
      if (kStatuses[i].code == kStatuses[j].code) return false;
  return true;
}
static_assert(sizeof kStatuses / sizeof kStatuses[0] == kStatusCount, "a row for every status");
static_assert(EachStatusOnce(), "every status once");

// The row of a status, or null for a value that is none.
constexpr const StatusRow* FindStatus(int32_t code) {
  for (const StatusRow& row : kStatuses)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_STATUSES_H
