// Control panel policy (section "prm_control_panel"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_CONTROL_PANEL_H
#define VARO_CLIENT_CONTROL_PANEL_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kControlPanelTable;
extern const WChar kControlPanelSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_CONTROL_PANEL_H
