// The table engine's helpers beside the item pattern of fields.h, which the
// policy domains share: the single-record messages (a section holding one
// record's keys directly, no items), a slice of a table for reads that a
// rule interrupts, and emptying a text field.
#ifndef VARO_PROTOCOL_TABLE_RULES_H
#define VARO_PROTOCOL_TABLE_RULES_H

#include <cstddef>
#include <cstdint>

#include "protocol/fields.h"

namespace varo {
namespace detail {

// Rows [first, first + count) of a table, in its order.
inline FieldTable TableRows(FieldTable table, size_t first, size_t count) {
  if (first > table.count) first = table.count;
  if (count > table.count - first) count = table.count - first;
  table.fields += first;
  table.count = count;
  return table;
}

// Checks that every text row reads its whole field: the read capacity is the
// array's length, terminator included.
template <size_t N>
constexpr bool TextsReadWholeFields(const Field (&table)[N]) {
  for (const Field& f : table)
    if (f.store == Store::Text && f.capacity * sizeof(WChar) != f.size) return false;
  return true;
}

// Sets a text field to the empty text, every unit of its array zero, so that
// nothing of the former text stays behind the terminator.
void ClearText(void* record, const Field& field);

// A single-record message: every call starts a new message with `cmd`, adds
// the section branch and writes the table's keys directly below it. A null
// record is PTC_ERR_PARAM, before anything is written.
[[nodiscard]] int32_t SetSectionRecord(ProtocolDocument& doc, int32_t cmd, const WChar* section,
                                       const void* record, FieldTable table);
// Reads the table's keys from directly below the section. A null record is
// PTC_ERR_PARAM.
[[nodiscard]] int32_t GetSectionRecord(ProtocolDocument& doc, const WChar* section, void* record,
                                       FieldTable table);

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_TABLE_RULES_H
