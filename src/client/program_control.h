// Program control (section "prm_program"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_PROGRAM_CONTROL_H
#define VARO_CLIENT_PROGRAM_CONTROL_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kProgramControlTable;
extern const WChar kProgramControlSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_PROGRAM_CONTROL_H
