// Template requests and target lists: the rows of the user and MAC lists, for
// the operations, the catalogue and tests.
#ifndef VARO_CLIENT_TARGET_LISTS_H
#define VARO_CLIENT_TARGET_LISTS_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kRequestUserTable;  // ItemValue: "user" of each item
extern const FieldTable kRequestMacTable;   // ItemValue: "mac" of each item, 17 units
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_TARGET_LISTS_H
