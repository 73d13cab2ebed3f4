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
#define M(member, store, rule) VARO_ROW(StartMenuParamInfo, member, store, rule)
constexpr Field kStartMenuFields[] = {
    //field        store when the read fails
    M(user,        Text, Required()),
    M(b_run,       Flag, Default(0)),
    M(b_login_off, Flag, Default(0)),
    M(b_find,      Flag, Default(0)),
    M(b_setting,   Flag, Default(0)),
    M(b_document,  Flag, Default(0)),
    M(b_help,      Flag, Default(0)),
    M(b_program,   Flag, Default(0)),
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
