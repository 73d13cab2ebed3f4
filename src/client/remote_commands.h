// Shutdown, message and rename commands: the key tables, for the operations
// and tests. Their keys lie directly under data\param.
#ifndef VARO_CLIENT_REMOTE_COMMANDS_H
#define VARO_CLIENT_REMOTE_COMMANDS_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kShutdownTable;     // RmtShutDownParam
extern const FieldTable kSendMessageTable;  // RmtSendMsgParam
extern const FieldTable kRenameTable;       // the new terminal name, into a caller's buffer
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_REMOTE_COMMANDS_H
