// Base inventory (section "prm_base" of a CMD_TERM_QUERY answer): the key
// table, for the operations, the catalogue and tests.
#ifndef VARO_CLIENT_BASE_INVENTORY_H
#define VARO_CLIENT_BASE_INVENTORY_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const WChar kBaseSection[];   // "prm_base"
extern const FieldTable kBaseTable;  // TermBaseInfo
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_BASE_INVENTORY_H
