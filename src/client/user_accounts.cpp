// User accounts: one item per account under "prm_user".
//
// Two linked pairs: new_name is read only when b_mdy_name asks for a rename,
// pwd only when b_mdy_pwd asks for a password change; otherwise the text is
// emptied. The writer empties the caller's new_name or pwd when its flag is 0
// and always writes both keys. The password travels as a plain string
// parameter, as the peers expect it; it goes into the message document and
// nowhere else.
#include "client/user_accounts.h"

#include <cstddef>
#include "protocol/guard.h"

#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(UserParamInfo, member, store, rule)
constexpr Field kUserAccountsFields[] = {
    //field             store   when the read fails
    M(user,             Text,   Required()),
    M(as_group,         Text,   Default()),
    M(name,             Text,   Default()),
    M(desc,             Text,   Default()),
    M(b_chg_pw_nxt_log, Flag,   Default(0)),
    M(b_chg_pws,        Flag,   Default(0)),
    M(b_pws_long_time,  Flag,   Default(0)),
    M(acct_stoped,      Flag,   Default(0)),
    M(acct_locked,      Flag,   Default(0)),
    M(opt_type,         Number, Default(0)),
    M(b_mdy_name,       Flag,   Default(0)),  // then new_name
    M(new_name,         Text,   Required()),  // if b_mdy_name
    M(b_mdy_pwd,        Flag,   Default(0)),  // then pwd
    M(pwd,              Text,   Stop()),  // if b_mdy_pwd
};
#undef M
// clang-format on
static_assert(FitsRecord(kUserAccountsFields, sizeof(UserParamInfo)),
              "table matches UserParamInfo");
static_assert(TextsReadWholeFields(kUserAccountsFields), "texts read their whole fields");

// The linked pairs: a flag row and the text row it asks for, right after it.
constexpr size_t kRenameRow = 10;
constexpr size_t kPasswordRow = 12;
static_assert(kUserAccountsFields[kRenameRow].offset == offsetof(UserParamInfo, b_mdy_name) &&
                  kUserAccountsFields[kRenameRow + 1].offset == offsetof(UserParamInfo, new_name),
              "rename pair");
static_assert(kUserAccountsFields[kPasswordRow].offset == offsetof(UserParamInfo, b_mdy_pwd) &&
                  kUserAccountsFields[kPasswordRow + 1].offset == offsetof(UserParamInfo, pwd),
              "password pair");
static_assert(kPasswordRow + 2 == sizeof(kUserAccountsFields) / sizeof(Field), "pairs come last");

const FieldTable kUserAccountsTable(kUserAccountsFields);
const WChar kUserAccountsSection[] = VARO_W("prm_user");

namespace {

// Reads the flag of a linked pair (0 when absent); the text is read only when
// the flag is set and emptied otherwise.
int32_t ReadLinked(ProtocolDocument& doc, const WString& prefix, UserParamInfo* info,
                   size_t flagRow) {
  const Field& flag = kUserAccountsFields[flagRow];
  const Field& text = kUserAccountsFields[flagRow + 1];
  // The flag's row defaults to 0 when its read fails: it never ends the
  // record, so there is no status to take.
  (void)ReadField(doc, prefix, info, flag);
  if (FieldNumber(info, flag) == 0) {
    ClearText(info, text);
    return PTC_OK;
  }
  return ReadField(doc, prefix, info, text);
}

}  // namespace

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetUserItemParam(int32_t cmd, uint32_t item, UserParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    if (info->b_mdy_name == 0) ClearText(info, kUserAccountsFields[kRenameRow + 1]);
    if (info->b_mdy_pwd == 0) ClearText(info, kUserAccountsFields[kPasswordRow + 1]);
    return SetItem(Working(*this), cmd, item, kUserAccountsSection, info, kUserAccountsTable);
  });
}

int32_t CCltProtocol::GetUserParam(uint32_t item, UserParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    const varo::WString prefix = ItemPrefix(kUserAccountsSection, item);
    int32_t status =
        ReadFields(Working(*this), prefix, info, TableRows(kUserAccountsTable, 0, kRenameRow));
    if (status == PTC_OK) status = ReadLinked(Working(*this), prefix, info, kRenameRow);
    if (status == PTC_OK) status = ReadLinked(Working(*this), prefix, info, kPasswordRow);
    return status;
  });
}
