// Program control (section "prm_program"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_PROGRAM_CONTROL_H
#define VARO_CLIENT_PROGRAM_CONTROL_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kProgramControlTable;  // ProgramCtrlParamInfo
// The form with narrow lists: the same keys, read into wide lists, an 8-bit
// mem_list and b_control written as a boolean.
extern const FieldTable kProgramScalarTable;
extern const WChar kProgramControlSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_PROGRAM_CONTROL_H
