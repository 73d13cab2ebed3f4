// Network settings (section "prm_net"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_NETWORK_SETTINGS_H
#define VARO_CLIENT_NETWORK_SETTINGS_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kNetworkSettingsTable;
extern const WChar kNetworkSettingsSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_NETWORK_SETTINGS_H
