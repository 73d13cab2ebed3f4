// Start menu policy: one item per user account under "prm_start_menu".
//
// user is required; each of the seven switches is sent whole and read as 0
// or 1, 0 when absent.
#include "client/start_menu.h"

#include "protocol/guard.h"
#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member) VARO_MEMBER(StartMenuParamInfo, member)
constexpr Field kStartMenuFields[] = {
    //  key                     field           store        cap  when the read fails
    Key(VARO_W("user"),         M(user),        Store::Text, 256, Required()),
    Key(VARO_W("b_run"),        M(b_run),       Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_login_off"),  M(b_login_off), Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_find"),       M(b_find),      Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_setting"),    M(b_setting),   Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_document"),   M(b_document),  Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_help"),       M(b_help),      Store::Flag, 16,  Default(0)),
    Key(VARO_W("b_program"),    M(b_program),   Store::Flag, 16,  Default(0)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kStartMenuFields, sizeof(StartMenuParamInfo)),
              "table matches StartMenuParamInfo");
static_assert(TextsReadWholeFields(kStartMenuFields), "texts read their whole fields");

const FieldTable kStartMenuTable(kStartMenuFields);
const WChar kStartMenuSection[] = VARO_W("prm_start_menu");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetStMenuItemParam(int32_t cmd, uint32_t item,
                                         const StartMenuParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetItem(Working(*this), cmd, item, kStartMenuSection, info, kStartMenuTable);
  });
}

int32_t CCltProtocol::GetStMenuParam(uint32_t item, StartMenuParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetItem(Working(*this), item, kStartMenuSection, info, kStartMenuTable);
  });
}
