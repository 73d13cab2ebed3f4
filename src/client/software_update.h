// Software update: the key tables of the command and of its reply, for the
// operations, the catalogue and tests.
#ifndef VARO_CLIENT_SOFTWARE_UPDATE_H
#define VARO_CLIENT_SOFTWARE_UPDATE_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
// The update reply's value beside its result code.
struct UpdateReply {
  int32_t status;
};
extern const FieldTable kSoftwareUpdateTable;  // UpdateCmdParam, in wire order
extern const FieldTable kUpdateReplyTable;     // UpdateReply
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_SOFTWARE_UPDATE_H
