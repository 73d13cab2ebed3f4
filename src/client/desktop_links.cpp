// Desktop links: one item per link under "prm_desktop_link".
//
// A missing Link_type or name fails the item with PTC_ERR_ITEM, as the USB
// list does. Link_type is read into a 10-unit text, so nine digits at most.
// context is cleared whole before it is read; reserved is carried by no
// operation and never touched. The capitals of Opt_type and Link_type are
// part of the keys.
#include "client/desktop_links.h"

#include <cstddef>
#include "protocol/guard.h"

#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(DesktopLinkParamInfo, member, store, rule)
constexpr Field kDesktopLinksFields[] = {
    //field     store when the read fails
    M(Opt_type, Flag, Default(0)),
    Capacity(M(Link_type, Number, Stop(PTC_ERR_ITEM)), 10),
    M(name,     Text, Stop(PTC_ERR_ITEM)),
    M(context,  Text, Default()),
};
#undef M
// clang-format on
static_assert(FitsRecord(kDesktopLinksFields, sizeof(DesktopLinkParamInfo)),
              "table matches DesktopLinkParamInfo");
static_assert(TextsReadWholeFields(kDesktopLinksFields), "texts read their whole fields");

constexpr size_t kContextRow = 3;
static_assert(kDesktopLinksFields[kContextRow].offset == offsetof(DesktopLinkParamInfo, context),
              "context is the last row");

const FieldTable kDesktopLinksTable(kDesktopLinksFields);
const WChar kDesktopLinksSection[] = VARO_W("prm_desktop_link");

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetDesktopLinkParam(int32_t cmd, uint32_t item,
                                          const DesktopLinkParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetItem(Working(*this), cmd, item, kDesktopLinksSection, info, kDesktopLinksTable);
  });
}

int32_t CCltProtocol::GetDesktopLinkParam(uint32_t item, DesktopLinkParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    const varo::WString prefix = ItemPrefix(kDesktopLinksSection, item);
    const int32_t status =
        ReadFields(Working(*this), prefix, info, TableRows(kDesktopLinksTable, 0, kContextRow));
    if (status != PTC_OK) return status;
    ClearText(info, kDesktopLinksFields[kContextRow]);
    return ReadField(Working(*this), prefix, info, kDesktopLinksFields[kContextRow]);
  });
}
