// Firewall switch (section "prm_firewall"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_FIREWALL_SETTINGS_H
#define VARO_CLIENT_FIREWALL_SETTINGS_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kFirewallSettingsTable;
extern const WChar kFirewallSettingsSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_FIREWALL_SETTINGS_H
