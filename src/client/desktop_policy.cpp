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
#define M(member) VARO_MEMBER(DesktopParamInfo, member)
constexpr Field kDesktopPolicyFields[] = {
    //  key                             field                   store          cap  when the read fails  R
    Key(VARO_W("user"),                 M(user),                Store::Text,   256, Required()),      // 1
    Key(VARO_W("b_ico_my_computer"),    M(b_ico_my_computer),   Store::Flag,   16,  Default(0)),      // 2
    Key(VARO_W("b_ico_my_doc"),         M(b_ico_my_doc),        Store::Flag,   16,  Default(0)),      // 3
    Key(VARO_W("b_ico_recycle"),        M(b_ico_recycle),       Store::Flag,   16,  Default(0)),      // 4
    Key(VARO_W("b_ico_network"),        M(b_ico_network),       Store::Flag,   16,  Default(0)),      // 5
    Key(VARO_W("b_ico_ie"),             M(b_ico_ie),            Store::Flag,   16,  Default(0)),      // 6
    Key(VARO_W("b_ico_all"),            M(b_ico_all),           Store::Flag,   16,  Default(0)),      // 7
    Key(VARO_W("use_menu_classical"),   M(use_menu_classical),  Store::Flag,   16,  Default(0)),      // 8
    Key(VARO_W("b_sys_r_mouse"),        M(b_sys_r_mouse),       Store::Flag,   16,  Default(0)),      // 9
    Key(VARO_W("b_regedit"),            M(b_regedit),           Store::Flag,   16,  Default(0)),      // 10
    Key(VARO_W("b_msdos"),              M(b_msdos),             Store::Flag,   16,  Default(0)),      // 11
    Key(VARO_W("exit_sys_clr_doc"),     M(exit_sys_clr_doc),    Store::Flag,   16,  Default(0)),      // 12
    Key(VARO_W("b_shield"),             M(b_shield),            Store::Flag,   16,  Default(0)),      // 13
    Key(VARO_W("shield_interval"),      M(shield_interval),     Store::Number, 16,  Default(0)),      // 15
    Key(VARO_W("b_password"),           M(b_password),          Store::Flag,   16,  Default(0)),      // 14
    Key(VARO_W("b_task_rmouse"),        M(b_task_rmouse),       Store::Flag,   16,  Default(0)),      // 16
    Key(VARO_W("b_lock_task"),          M(b_lock_task),         Store::Flag,   16,  Default(0)),      // 17
    Key(VARO_W("b_task"),               M(b_task),              Store::Flag,   16,  Default(0)),      // 18
    Key(VARO_W("b_hide_taskbar"),       M(b_hide_taskbar),      Store::Flag,   16,  Default(0)),      // 19
    Key(VARO_W("b_hide_browse"),        M(b_hide_browse),       Store::Flag,   16,  Default(0)),      // 20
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
