// Display mode (section "prm_display"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_DISPLAY_SETTINGS_H
#define VARO_CLIENT_DISPLAY_SETTINGS_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kDisplaySettingsTable;
extern const WChar kDisplaySettingsSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_DISPLAY_SETTINGS_H
