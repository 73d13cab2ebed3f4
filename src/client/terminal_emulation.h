// Terminal-emulation entries (section "prm_emul"): the key table, for the
// operations, the catalogue and tests.
#ifndef VARO_CLIENT_TERMINAL_EMULATION_H
#define VARO_CLIENT_TERMINAL_EMULATION_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kTelnetTable;      // TelnetDataInfo
extern const FieldTable kTelnetNameTable;  // ItemValue: the name of each entry
extern const WChar kTelnetSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_TERMINAL_EMULATION_H
