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
#define M(member, store, rule) VARO_ROW(IEParamInfo, member, store, rule)
constexpr Field kBrowserPolicyFields[] = {
    //field        store   when the read fails
    M(user,        Text,   Required()),
    M(home_page,   Text,   Default()),
    M(trust_site,  Text,   Default()),
    M(b_addr_bar,  Flag,   Default(0)),
    M(b_r_mouse,   Flag,   Default(0)),
    M(b_key,       Flag,   Default(0)),
    M(b_new,       Flag,   Default(0)),
    M(b_open,      Flag,   Default(0)),
    M(b_frm_save,  Flag,   Default(0)),
    M(b_saveas,    Flag,   Default(0)),
    M(b_source,    Flag,   Default(0)),
    M(b_pwd_save,  Flag,   Default(0)),
    M(b_favorite,  Flag,   Default(0)),
    M(b_clr_tmp,   Flag,   Default(0)),
    M(b_opt,       Flag,   Default(0)),
    M(b_debug,     Flag,   Default(0)),
    M(b_proxy,     Flag,   Default(0)),
    M(proxyEnable, Flag,   Default(0)),
    M(proxyServer, Text,   Default()),
    M(ActxHint,    Number, Default(1)),
    M(ActxExec,    Number, Default(1)),
    M(NoActxExec,  Number, Default(1)),
    M(bin_scrpt,   Number, Default(1)),
    M(dnNoActx,    Number, Default(1)),
    M(dnActx,      Number, Default(1)),
    M(runActx,     Number, Default(1)),
    M(dnFile,      Number, Default(1)),
    M(javaScrpt,   Number, Default(1)),
    M(loadApp,     Number, Default(1)),
    M(JavaRight,   Number, Default(1)),
    M(dnHint,      Number, Default(1)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kBrowserPolicyFields, sizeof(IEParamInfo)), "table matches IEParamInfo");
// The array's length comes from its initialisers, so a row dropped or added by accident stops the
// build here: 4 texts, 15 flags and 12 codes make 31. Change the number together with the rows.
static_assert(sizeof(kBrowserPolicyFields) / sizeof(Field) == 31, "31 keys");

// A const at namespace scope is private to its file by default; the extern declaration in
// browser_policy.h is what lets tests link to this table and to the section name.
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
