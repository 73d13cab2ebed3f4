// Desktop policy: one item per user account under "prm_desktop".
//
// The table is in record order, which is also the order in which the keys are
// written: shield_interval before b_password. The reader takes those two the
// other way round; every key is found by its path, so a sender that writes
// them in either order reads the same. user is a string parameter; the flags
// and shield_interval are integer parameters.
#include "client/desktop_policy.h"

#include <cstdint>
#include "protocol/guard.h"

#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(DesktopParamInfo, member, store, rule)
constexpr Field kDesktopPolicyFields[] = {
    //field               store   when the read fails  R
    M(user,               Text,   Required()),  // 1
    M(b_ico_my_computer,  Flag,   Default(0)),  // 2
    M(b_ico_my_doc,       Flag,   Default(0)),  // 3
    M(b_ico_recycle,      Flag,   Default(0)),  // 4
    M(b_ico_network,      Flag,   Default(0)),  // 5
    M(b_ico_ie,           Flag,   Default(0)),  // 6
    M(b_ico_all,          Flag,   Default(0)),  // 7
    M(use_menu_classical, Flag,   Default(0)),  // 8
    M(b_sys_r_mouse,      Flag,   Default(0)),  // 9
    M(b_regedit,          Flag,   Default(0)),  // 10
    M(b_msdos,            Flag,   Default(0)),  // 11
    M(exit_sys_clr_doc,   Flag,   Default(0)),  // 12
    M(b_shield,           Flag,   Default(0)),  // 13
    M(shield_interval,    Number, Default(0)),  // 15
    M(b_password,         Flag,   Default(0)),  // 14
    M(b_task_rmouse,      Flag,   Default(0)),  // 16
    M(b_lock_task,        Flag,   Default(0)),  // 17
    M(b_task,             Flag,   Default(0)),  // 18
    M(b_hide_taskbar,     Flag,   Default(0)),  // 19
    M(b_hide_browse,      Flag,   Default(0)),  // 20
};
#undef M
// The reading order (column R): the table's rows with b_password before shield_interval.
constexpr uint8_t kDesktopReadOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                         10, 11, 12, 14, 13, 15, 16, 17, 18, 19};
// clang-format on
static_assert(FitsRecord(kDesktopPolicyFields, sizeof(DesktopParamInfo)),
              "table matches DesktopParamInfo");
static_assert(TextsReadWholeFields(kDesktopPolicyFields), "texts read their whole fields");
static_assert(sizeof(kDesktopReadOrder) == sizeof(kDesktopPolicyFields) / sizeof(Field),
              "every row read once");

const FieldTable kDesktopPolicyTable(kDesktopPolicyFields);
const WChar kDesktopPolicySection[] = VARO_W("prm_desktop");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetDesktopItemParam(int32_t cmd, uint32_t item,
                                          const DesktopParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetItem(Working(*this), cmd, item, kDesktopPolicySection, info, kDesktopPolicyTable);
  });
}

int32_t CCltProtocol::GetDesktopParam(uint32_t item, DesktopParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    const varo::WString prefix = ItemPrefix(kDesktopPolicySection, item);
    for (const uint8_t row : kDesktopReadOrder) {
      const int32_t status = ReadField(Working(*this), prefix, info, kDesktopPolicyFields[row]);
      if (status != PTC_OK) return status;
    }
    return PTC_OK;
  });
}
