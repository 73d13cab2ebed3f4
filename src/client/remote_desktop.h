// Remote desktop (section "prm_vnc"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_REMOTE_DESKTOP_H
#define VARO_CLIENT_REMOTE_DESKTOP_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kRemoteDesktopTable;
extern const WChar kRemoteDesktopSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_REMOTE_DESKTOP_H
