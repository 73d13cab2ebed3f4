// Software update: the key table of the command, for the operations and tests.
#ifndef VARO_CLIENT_SOFTWARE_UPDATE_H
#define VARO_CLIENT_SOFTWARE_UPDATE_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kSoftwareUpdateTable;  // UpdateCmdParam, in wire order
extern const WChar kUpdateStatusKey[];         // the reply's status value
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_SOFTWARE_UPDATE_H
