// Display mode: one DisplayCfgInfo record directly under "prm_display".
//
// Every value is required; refresh keeps only the low 16 bits of the number
// received. The numbers carry no unit and no range check.
#include "client/display_settings.h"

#include "protocol/guard.h"
#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(DisplayCfgInfo, member, store, rule)
constexpr Field kDisplaySettingsFields[] = {
    //field    store   when the read fails
    M(x,       Number, Stop()),
    M(y,       Number, Stop()),
    M(color,   Number, Stop()),
    M(refresh, Low16,  Stop()),
};
#undef M
// clang-format on
static_assert(FitsRecord(kDisplaySettingsFields, sizeof(DisplayCfgInfo)),
              "table matches DisplayCfgInfo");

const FieldTable kDisplaySettingsTable(kDisplaySettingsFields);
const WChar kDisplaySettingsSection[] = VARO_W("prm_display");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetDisplayParam(int32_t cmd, const DisplayCfgInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetSectionRecord(Working(*this), cmd, kDisplaySettingsSection, info,
                            kDisplaySettingsTable);
  });
}

int32_t CCltProtocol::GetDisplayParam(DisplayCfgInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetSectionRecord(Working(*this), kDisplaySettingsSection, info, kDisplaySettingsTable);
  });
}
