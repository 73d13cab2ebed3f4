// Disk write protection (section "prm_disk"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_DISK_PROTECTION_H
#define VARO_CLIENT_DISK_PROTECTION_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kDiskProtectionTable;
extern const WChar kDiskProtectionSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_DISK_PROTECTION_H
