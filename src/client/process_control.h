// Process control: the key tables of the process list and the kill command,
// for the operations and tests.
#ifndef VARO_CLIENT_PROCESS_CONTROL_H
#define VARO_CLIENT_PROCESS_CONTROL_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
// The kill command's one value; built by the caller, read here.
struct KillCommand {
  uint32_t pid;
};
extern const FieldTable kProcessTable;      // ProcessInfo, in each item0, item1, ...
extern const RecordList kProcessList;       // the list answer: item0, item1, ... below data\param
extern const FieldTable kKillCommandTable;  // KillCommand
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_PROCESS_CONTROL_H
