// Network settings: one item per adapter under "prm_net".
//
// The keys are written and read in the table's order, mac first, which is not
// the record's. Every key but b_status is required; mac and net_name must
// also be non-empty. The library does not look inside the address texts.
#include "client/network_settings.h"

#include "protocol/guard.h"
#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(NetworkParamInfo, member, store, rule)
constexpr Field kNetworkSettingsFields[] = {
    //field     store when the read fails
    M(mac,      Text, Required()),
    M(net_name, Text, Required()),
    M(b_dhcp,   Flag, Stop()),
    M(ip,       Text, Stop()),
    M(sub_mask, Text, Stop()),
    M(gateway,  Text, Stop()),
    M(b_dns,    Flag, Stop()),
    M(dns,      Text, Stop()),
    M(wins,     Text, Stop()),
    M(b_status, Flag, Default(0)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kNetworkSettingsFields, sizeof(NetworkParamInfo)),
              "table matches NetworkParamInfo");
static_assert(TextsReadWholeFields(kNetworkSettingsFields), "texts read their whole fields");

const FieldTable kNetworkSettingsTable(kNetworkSettingsFields);
const WChar kNetworkSettingsSection[] = VARO_W("prm_net");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetNetworkItemParam(int32_t cmd, uint32_t item,
                                          const NetworkParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetItem(Working(*this), cmd, item, kNetworkSettingsSection, info, kNetworkSettingsTable);
  });
}

int32_t CCltProtocol::GetNetworkParam(uint32_t item, NetworkParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetItem(Working(*this), item, kNetworkSettingsSection, info, kNetworkSettingsTable);
  });
}
