// User accounts (section "prm_user"): the key table, for the operations and tests.
#ifndef VARO_CLIENT_USER_ACCOUNTS_H
#define VARO_CLIENT_USER_ACCOUNTS_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kUserAccountsTable;
extern const WChar kUserAccountsSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_USER_ACCOUNTS_H
