// Browser policy: one item per user account under "prm_ie".
//
// Keys are written and read in the table's order, which puts dnHint last
// although its field lies between dnFile and javaScrpt in the record. Texts
// travel as string parameters; flags and codes alike as integer parameters.
#include "client/browser_policy.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member) VARO_MEMBER(IEParamInfo, member)
constexpr Field kBrowserPolicyFields[] = {
    //  key                       field             store          cap    when the read fails
    Key(VARO_W("user"),           M(user),          Store::Text,   256,   Required()),
    Key(VARO_W("home_page"),      M(home_page),     Store::Text,   1024,  Default()),
    Key(VARO_W("trust_site"),     M(trust_site),    Store::Text,   10240, Default()),
    Key(VARO_W("b_addr_bar"),     M(b_addr_bar),    Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_r_mouse"),      M(b_r_mouse),     Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_key"),          M(b_key),         Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_new"),          M(b_new),         Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_open"),         M(b_open),        Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_frm_save"),     M(b_frm_save),    Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_saveas"),       M(b_saveas),      Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_source"),       M(b_source),      Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_pwd_save"),     M(b_pwd_save),    Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_favorite"),     M(b_favorite),    Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_clr_tmp"),      M(b_clr_tmp),     Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_opt"),          M(b_opt),         Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_debug"),        M(b_debug),       Store::Flag,   16,    Default(0)),
    Key(VARO_W("b_proxy"),        M(b_proxy),       Store::Flag,   16,    Default(0)),
    Key(VARO_W("proxyEnable"),    M(proxyEnable),   Store::Flag,   16,    Default(0)),
    Key(VARO_W("proxyServer"),    M(proxyServer),   Store::Text,   256,   Default()),
    Key(VARO_W("ActxHint"),       M(ActxHint),      Store::Number, 16,    Default(1)),
    Key(VARO_W("ActxExec"),       M(ActxExec),      Store::Number, 16,    Default(1)),
    Key(VARO_W("NoActxExec"),     M(NoActxExec),    Store::Number, 16,    Default(1)),
    Key(VARO_W("bin_scrpt"),      M(bin_scrpt),     Store::Number, 16,    Default(1)),
    Key(VARO_W("dnNoActx"),       M(dnNoActx),      Store::Number, 16,    Default(1)),
    Key(VARO_W("dnActx"),         M(dnActx),        Store::Number, 16,    Default(1)),
    Key(VARO_W("runActx"),        M(runActx),       Store::Number, 16,    Default(1)),
    Key(VARO_W("dnFile"),         M(dnFile),        Store::Number, 16,    Default(1)),
    Key(VARO_W("javaScrpt"),      M(javaScrpt),     Store::Number, 16,    Default(1)),
    Key(VARO_W("loadApp"),        M(loadApp),       Store::Number, 16,    Default(1)),
    Key(VARO_W("JavaRight"),      M(JavaRight),     Store::Number, 16,    Default(1)),
    Key(VARO_W("dnHint"),         M(dnHint),        Store::Number, 16,    Default(1)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kBrowserPolicyFields, sizeof(IEParamInfo)), "table matches IEParamInfo");
static_assert(sizeof(kBrowserPolicyFields) / sizeof(Field) == 31, "31 keys");

const FieldTable kBrowserPolicyTable(kBrowserPolicyFields);
const WChar kBrowserPolicySection[] = VARO_W("prm_ie");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetIEItemParam(int32_t cmd, uint32_t item, const IEParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetItem(Working(*this), cmd, item, kBrowserPolicySection, info, kBrowserPolicyTable);
  });
}

int32_t CCltProtocol::GetIEParam(uint32_t item, IEParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetItem(Working(*this), item, kBrowserPolicySection, info, kBrowserPolicyTable);
  });
}
