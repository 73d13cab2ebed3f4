// Terminal-emulation entries: one item per entry under "prm_emul", numbered
// from 1 by the item pattern.
//
// The writer writes name, file and size; opt_type is read when a peer sends
// it and is 0 otherwise. A message may also carry the section alone.
#include "client/terminal_emulation.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(TelnetDataInfo, member, store, rule)
constexpr Field kTelnetFields[] = {
    //field store   when the read fails
    M(name, Text,   Stop()),
    M(file, Text,   Stop()),
    ReadOnly(M(opt_type, Number, Default(0))),
    M(size, Number, Default(1024)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kTelnetFields, sizeof(TelnetDataInfo)), "table matches the record");

const FieldTable kTelnetTable(kTelnetFields);
const WChar kTelnetSection[] = VARO_W("prm_emul");

// GetTelnetItemsParam: the name of every entry; a missing one fails the list.
constexpr Field kTelnetNameFields[] = {
    Keyed(VARO_ROW(ItemValue, value, Text, Stop()), VARO_W("name")),
};
static_assert(FitsRecord(kTelnetNameFields, sizeof(ItemValue)), "row fits the lister");
const FieldTable kTelnetNameTable(kTelnetNameFields);

}  // namespace detail
}  // namespace varo

// With the section-only switch set, item 1 starts the message with the empty
// section and any other item writes nothing; the record is then not needed.
int32_t CCltProtocol::SetTelnetItemsParam(int32_t cmd, uint32_t item, int32_t sectionOnly,
                                          const TelnetDataInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (sectionOnly != 0)
      return item == 1 ? StartSection(Working(*this), cmd, kTelnetSection) : PTC_OK;
    return SetItem(Working(*this), cmd, item, kTelnetSection, info, kTelnetTable);
  });
}

int32_t CCltProtocol::GetTelParam(uint32_t item, TelnetDataInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetItem(Working(*this), item, kTelnetSection, info, kTelnetTable);
  });
}

int32_t CCltProtocol::GetTelnetItemsParam(varo::WString section, varo::WStringArray* names) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return ReadValueList(Working(*this), section, kTelnetNameFields[0], names);
  });
}
