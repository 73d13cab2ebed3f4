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
#define M(member) VARO_MEMBER(NetworkParamInfo, member)
constexpr Field kNetworkSettingsFields[] = {
    //  key                     field           store         cap  when the read fails
    Key(VARO_W("mac"),          M(mac),         Store::Text,  18,  Required()),
    Key(VARO_W("net_name"),     M(net_name),    Store::Text,  256, Required()),
    Key(VARO_W("b_dhcp"),       M(b_dhcp),      Store::Flag,  16,  Stop()),
    Key(VARO_W("ip"),           M(ip),          Store::Text,  16,  Stop()),
    Key(VARO_W("sub_mask"),     M(sub_mask),    Store::Text,  16,  Stop()),
    Key(VARO_W("gateway"),      M(gateway),     Store::Text,  16,  Stop()),
    Key(VARO_W("b_dns"),        M(b_dns),       Store::Flag,  16,  Stop()),
    Key(VARO_W("dns"),          M(dns),         Store::Text,  80,  Stop()),
    Key(VARO_W("wins"),         M(wins),        Store::Text,  80,  Stop()),
    Key(VARO_W("b_status"),     M(b_status),    Store::Flag,  16,  Default(0)),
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
