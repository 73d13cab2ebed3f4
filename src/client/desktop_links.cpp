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
#define M(member) VARO_MEMBER(DesktopLinkParamInfo, member)
constexpr Field kDesktopLinksFields[] = {
    //  key                     field           store          cap   when the read fails
    Key(VARO_W("Opt_type"),     M(Opt_type),    Store::Flag,   16,   Default(0)),
    Key(VARO_W("Link_type"),    M(Link_type),   Store::Number, 10,   Stop(PTC_ERR_ITEM)),
    Key(VARO_W("name"),         M(name),        Store::Text,   256,  Stop(PTC_ERR_ITEM)),
    Key(VARO_W("context"),      M(context),     Store::Text,   1536, Default()),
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
