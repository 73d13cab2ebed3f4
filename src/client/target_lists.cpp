// Template requests and target lists.
//
// A template request names a branch, sent empty under command code 16. The
// target lists collect the "user" (or "mac") value of every item of a section
// that a received message holds, as the policy lists carry them.
#include "client/item_values.h"
#include "varo/clt_protocol.h"

using varo::detail::Working;

namespace varo {
namespace detail {
namespace {

// clang-format off
//                                       key             cap  length  a failing item gives
constexpr ItemValueRule kRequestUsers{VARO_W("user"), 256, 0,      PTC_ERR_MISSING};
// A MAC address as six two-digit groups with separators: exactly 17 units.
// A value of any other length empties the list without an error status.
constexpr ItemValueRule kRequestMacs {VARO_W("mac"),  18,  17,     PTC_OK};
// clang-format on
static_assert(ValidRule(kRequestUsers) && ValidRule(kRequestMacs), "rules fit the lister");

}  // namespace
}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetTemplateRequestParam(const varo::WChar* path, uint32_t length) {
  if (path == nullptr || length == 0) return PTC_ERR_PARAM;
  Working(*this).StartMessage(CMD_TERM_QUERY);
  return Working(*this).SetParamBranch(path);
}

int32_t CCltProtocol::GetRequestUsers(varo::WString section, varo::WStringArray* users) {
  using namespace varo::detail;
  return CollectItemValues(Working(*this), section, kRequestUsers, users);
}

int32_t CCltProtocol::GetRequestMacs(varo::WString section, varo::WStringArray* macs) {
  using namespace varo::detail;
  return CollectItemValues(Working(*this), section, kRequestMacs, macs);
}
