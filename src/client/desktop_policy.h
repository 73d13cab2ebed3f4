// Desktop policy (section "prm_desktop"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_DESKTOP_POLICY_H
#define VARO_CLIENT_DESKTOP_POLICY_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kDesktopPolicyTable;
extern const WChar kDesktopPolicySection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_DESKTOP_POLICY_H
