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
#define M(member, store, rule) VARO_ROW(ControlPanelParamInfo, member, store, rule)
constexpr Field kControlPanelFields[] = {
    //field            store when the read fails
    M(user,            Text, Required()),
    M(b_add_del,       Flag, Default(0)),
    M(b_display,       Flag, Default(0)),
    M(b_win_firewall,  Flag, Default(0)),
    M(b_add_hw,        Flag, Default(0)),
    M(b_internet_opt,  Flag, Default(0)),
    M(b_mouse,         Flag, Default(0)),
    M(b_audio,         Flag, Default(0)),
    M(b_net_link,      Flag, Default(0)),
    M(b_user_account,  Flag, Default(0)),
    M(b_date_time,     Flag, Default(0)),
    M(b_secure_center, Flag, Default(0)),
    M(b_sys,           Flag, Default(0)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kControlPanelFields, sizeof(ControlPanelParamInfo)),
              "table matches ControlPanelParamInfo");
// Ties the cap of user, the only text here, to the size of its field. Resizing the field without
// adjusting the 256 fails the build instead of cutting names short.
static_assert(TextsReadWholeFields(kControlPanelFields), "texts read their whole fields");

// Both operations below take their keys from this one table, which keeps writing and reading in
// step.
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
