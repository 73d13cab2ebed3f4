// The destination list data\dest of a console message: a hexadecimal `type`
// attribute and one child per destination, of any name.
#ifndef VARO_PROTOCOL_DESTINATIONS_H
#define VARO_PROTOCOL_DESTINATIONS_H

#include <cstdint>

#include "protocol/fields.h"
#include "varo/types.h"

namespace varo {
namespace detail {

// Full path of the list below the root.
constexpr WChar kDestPath[] = VARO_W("data\\dest");
// The server reads each destination into 15 characters and a NUL.
constexpr int32_t kDestCapacity = 16;

// One destination as the server reads it: a decimal number, or an IPv4
// address of which two in a row bound a range.
struct DestinationValue {
  WChar text[kDestCapacity];
};
// The summary of the server's reply, data\summary: untyped elements.
struct SummaryValues {
  uint32_t total;
  uint32_t succ;
};
extern const FieldTable kDestTable;     // DestinationValue, one per child of data\dest
extern const FieldTable kSummaryTable;  // SummaryValues

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_DESTINATIONS_H
