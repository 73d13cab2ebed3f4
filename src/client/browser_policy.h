// Browser policy (section "prm_ie"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_BROWSER_POLICY_H
#define VARO_CLIENT_BROWSER_POLICY_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kBrowserPolicyTable;
extern const WChar kBrowserPolicySection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_BROWSER_POLICY_H
