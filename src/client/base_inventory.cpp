// Base inventory: the terminal's name, operating system, group and component
// versions, under "prm_base" of a CMD_TERM_QUERY answer.
//
// The name and the system code are required; the other texts are emptied
// when absent, and the status of the last read, ie_version, is the result:
// an answer without it fills every other field and still says PTC_ERR_PATH.
#include "client/inventory.h"
#include "varo/clt_protocol.h"

using varo::detail::Own;

namespace varo {
namespace detail {

// clang-format off
#define K(...) VARO_INVENTORY_KEY(TermBaseInfo, __VA_ARGS__)
constexpr InventoryKey kBaseRows[] = {
    //key               store  cap  on failure  counts
    K(term_name,        Text,  256, Required(), No),
    K(term_os,          Low16, 16,  Required(), No),
    K(term_group,       Text,  256, Default(),  No),
    K(term_os_core_ver, Text,  256, Default(),  No),
    K(varo_ver,         Text,  256, Default(),  No),
    K(mgr_version,      Text,  256, Default(),  No),
    K(tel_version,      Text,  256, Default(),  No),
    K(ie_version,       Text,  256, Default(),  Yes),
};
#undef K
// clang-format on
static_assert(KeysFitRecord(kBaseRows, sizeof(TermBaseInfo)), "table matches TermBaseInfo");

const WChar kBaseSection[] = VARO_W("prm_base");
const InventoryKeys kBaseKeys(kBaseRows);

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetTermBaseInfoRequestParam(char* buffer, uint32_t& length) {
  if (buffer == nullptr) return PTC_ERR_PARAM;  // a zero capacity: from the serialization
  StartMessage(CMD_TERM_QUERY);
  SetParamBranch(varo::detail::kBaseSection);
  return SerializeAnsi(buffer, length);
}

int32_t CCltProtocol::GetTermBaseInfoResponseParam(const WChar* text, uint32_t length,
                                                   TermBaseInfo* info) {
  if (text == nullptr || length == 0 || info == nullptr) return PTC_ERR_PARAM;
  const int32_t status = varo::detail::ParseAnswer(Own(*this), text, CMD_TERM_QUERY);
  if (status != PTC_OK) return status;
  return GetTermBaseInfoResponseParam(info);
}

int32_t CCltProtocol::GetTermBaseInfoResponseParam(TermBaseInfo* info) {
  using namespace varo::detail;
  if (info == nullptr) return PTC_ERR_PARAM;
  int32_t result = PTC_OK;
  const int32_t status =
      ReadInventoryKeys(Own(*this), SectionPrefix(kBaseSection), info, kBaseKeys, result);
  return status != PTC_OK ? status : result;
}
