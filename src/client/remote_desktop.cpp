// Remote desktop (VNC): one record directly under "prm_vnc".
//
// The password is required only while b_password is set (absent b_password
// reads as 1): without that flag an absent, too long or empty password reads
// as the empty text. It travels as a plain string parameter, as the peers
// expect it, and is read straight into the caller's record.
#include "client/remote_desktop.h"

#include "protocol/guard.h"
#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(VncParamInfo, member, store, rule)
constexpr Field kRemoteDesktopFields[] = {
    //field         store when the read fails
    M(b_auto,       Flag, Default(1)),
    M(b_user,       Flag, Default(0)),
    M(b_control,    Flag, Default(1)),
    M(b_password,   Flag, Default(1)),
    M(vnc_password, Text, Required()),  // if b_password
};
#undef M
// clang-format on
static_assert(FitsRecord(kRemoteDesktopFields, sizeof(VncParamInfo)), "table matches VncParamInfo");
static_assert(TextsReadWholeFields(kRemoteDesktopFields), "texts read their whole fields");

const FieldTable kRemoteDesktopTable(kRemoteDesktopFields);
const WChar kRemoteDesktopSection[] = VARO_W("prm_vnc");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetVncParam(int32_t cmd, const VncParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetSectionRecord(Working(*this), cmd, kRemoteDesktopSection, info, kRemoteDesktopTable);
  });
}

int32_t CCltProtocol::GetVncParam(VncParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    // Only the password row can fail: the flags all have defaults.
    const int32_t status =
        GetSectionRecord(Working(*this), kRemoteDesktopSection, info, kRemoteDesktopTable);
    if (status == PTC_ERR_MISSING && info->b_password == 0) {
      info->vnc_password[0] = 0;  // a password that is not required may be missing
      return PTC_OK;
    }
    return status;
  });
}
