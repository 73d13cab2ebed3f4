// Start menu policy (section "prm_start_menu"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_START_MENU_H
#define VARO_CLIENT_START_MENU_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kStartMenuTable;
extern const WChar kStartMenuSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_START_MENU_H
