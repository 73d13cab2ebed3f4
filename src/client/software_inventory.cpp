// Software inventory: one entry per installed program, item0, item1, ...
// directly under data\param of a CMD_SW_INFO answer.
//
// Every child of param counts as an entry; an entry without a name is
// dropped and the next one takes its record. The other keys are optional.
#include "client/inventory.h"
#include "varo/clt_protocol.h"

using varo::detail::Own;

namespace varo {
namespace detail {

// clang-format off
#define K(...) VARO_INVENTORY_KEY(tagTermSWInfo, __VA_ARGS__)
constexpr InventoryKey kSoftwareRows[] = {
    //key           store   cap   on failure  counts
    K(sw_name,      Text,   256,  Required(), No),
    K(sw_file_name, Text,   256,  Default(),  No),
    K(sw_type,      Low16,  16,   Default(0), No),
    K(sw_ver,       Text,   256,  Default(),  No),
    K(sw_folder,    Text,   1024, Default(),  No),
    K(sw_size,      Number, 16,   Default(0), No),
    K(sw_company,   Text,   256,  Default(),  No),
    K(sw_run,       Number, 16,   Default(0), No),
};
#undef K
// clang-format on
static_assert(KeysFitRecord(kSoftwareRows, sizeof(tagTermSWInfo)), "table matches tagTermSWInfo");

const InventoryList kSoftwareList{VARO_W(""), kSoftwareRows, sizeof(tagTermSWInfo)};

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetTermSWInfoRequestParam(char* buffer, uint32_t& length) {
  if (buffer == nullptr) return PTC_ERR_PARAM;  // a zero capacity: from the serialization
  StartMessage(CMD_SW_INFO);
  return SerializeAnsi(buffer, length);
}

int32_t CCltProtocol::GetTermSWInfoResponseParam(const WChar* text, uint32_t length,
                                                 tagTermSWInfo* records, uint32_t& count) {
  if (text == nullptr || length == 0 || records == nullptr || count == 0) return PTC_ERR_PARAM;
  using namespace varo::detail;
  const int32_t status = ParseAnswer(Own(*this), text, CMD_SW_INFO);
  if (status != PTC_OK) return status;
  return ReadInventoryList(Own(*this), kSoftwareList, records, count);
}
