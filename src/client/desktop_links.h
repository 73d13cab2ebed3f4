// Desktop links (section "prm_desktop_link"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_DESKTOP_LINKS_H
#define VARO_CLIENT_DESKTOP_LINKS_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kDesktopLinksTable;
extern const WChar kDesktopLinksSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_DESKTOP_LINKS_H
