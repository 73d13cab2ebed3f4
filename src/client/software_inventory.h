// Software inventory (item0, item1, ... directly under data\param of a
// CMD_SW_INFO answer): the record list, for the operations, the catalogue and
// tests.
#ifndef VARO_CLIENT_SOFTWARE_INVENTORY_H
#define VARO_CLIENT_SOFTWARE_INVENTORY_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const RecordList kSoftwareList;  // tagTermSWInfo
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_SOFTWARE_INVENTORY_H
