// Firewall switch: one FirewallParamInfo record directly under "prm_firewall".
//
// The switch is required; the writer sends the stored value whole, the reader
// stores 0 or 1.
#include "client/firewall_settings.h"

#include "protocol/guard.h"
#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
constexpr Field kFirewallSettingsFields[] = {
    VARO_ROW(FirewallParamInfo, b_firewall, Flag, Stop()),
};
// clang-format on
static_assert(FitsRecord(kFirewallSettingsFields, sizeof(FirewallParamInfo)),
              "table matches FirewallParamInfo");

const FieldTable kFirewallSettingsTable(kFirewallSettingsFields);
const WChar kFirewallSettingsSection[] = VARO_W("prm_firewall");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetFirewallParam(int32_t cmd, const FirewallParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetSectionRecord(Working(*this), cmd, kFirewallSettingsSection, info,
                            kFirewallSettingsTable);
  });
}

int32_t CCltProtocol::GetFirewallParam(FirewallParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetSectionRecord(Working(*this), kFirewallSettingsSection, info, kFirewallSettingsTable);
  });
}
