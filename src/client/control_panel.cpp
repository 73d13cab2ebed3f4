// Control panel policy: one item per user account under "prm_control_panel".
//
// user is required; each of the twelve switches is sent whole and read as 0
// or 1, 0 when absent.
#include "client/control_panel.h"

#include "protocol/guard.h"
#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member) VARO_MEMBER(ControlPanelParamInfo, member)
constexpr Field kControlPanelFields[] = {
    //  key                         field               store        cap  when the read fails
    Key(VARO_W("user"),             M(user),            Store::Text, 256, Required()),
    Key(VARO_W("b_add_del"),        M(b_add_del),       Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_display"),        M(b_display),       Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_win_firewall"),   M(b_win_firewall),  Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_add_hw"),         M(b_add_hw),        Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_internet_opt"),   M(b_internet_opt),  Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_mouse"),          M(b_mouse),         Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_audio"),          M(b_audio),         Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_net_link"),       M(b_net_link),      Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_user_account"),   M(b_user_account),  Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_date_time"),      M(b_date_time),     Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_secure_center"),  M(b_secure_center), Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_sys"),            M(b_sys),           Store::Flag, 16,  Default(0)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kControlPanelFields, sizeof(ControlPanelParamInfo)),
              "table matches ControlPanelParamInfo");
static_assert(TextsReadWholeFields(kControlPanelFields), "texts read their whole fields");

const FieldTable kControlPanelTable(kControlPanelFields);
const WChar kControlPanelSection[] = VARO_W("prm_control_panel");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetCtlPanelItemParam(int32_t cmd, uint32_t item,
                                           const ControlPanelParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetItem(Working(*this), cmd, item, kControlPanelSection, info, kControlPanelTable);
  });
}

int32_t CCltProtocol::GetCtlPnlParam(uint32_t item, ControlPanelParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetItem(Working(*this), item, kControlPanelSection, info, kControlPanelTable);
  });
}
