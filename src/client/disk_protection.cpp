// Disk write protection: one EWFInfo record directly under "prm_disk".
//
// Every key is required; the three codes are 8 bits wide and keep the low
// bits of the number received. The writing order is the table's, not the
// record's: the volume comes first.
#include "client/disk_protection.h"

#include "protocol/guard.h"
#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(EWFInfo, member, store, rule)
constexpr Field kDiskProtectionFields[] = {
    //field       store   when the read fails
    M(safe_vol,   Text,   Required()),
    M(safe_type,  Number, Stop()),
    M(safe_state, Number, Stop()),
    M(safe_cmd,   Number, Stop()),
};
#undef M
// clang-format on
static_assert(FitsRecord(kDiskProtectionFields, sizeof(EWFInfo)), "table matches EWFInfo");
static_assert(TextsReadWholeFields(kDiskProtectionFields), "texts read their whole fields");

const FieldTable kDiskProtectionTable(kDiskProtectionFields);
const WChar kDiskProtectionSection[] = VARO_W("prm_disk");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetDskCtrlParam(int32_t cmd, const EWFInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetSectionRecord(Working(*this), cmd, kDiskProtectionSection, info,
                            kDiskProtectionTable);
  });
}

int32_t CCltProtocol::GetDskCtrlParam(EWFInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetSectionRecord(Working(*this), kDiskProtectionSection, info, kDiskProtectionTable);
  });
}
