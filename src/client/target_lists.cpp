// Template requests and target lists.
//
// A template request names a branch, sent empty under command code 16. The
// target lists collect the "user" (or "mac") value of every item of a section
// that a received message holds, as the policy lists carry them.
#include "client/target_lists.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(ItemValue, member, store, rule)
constexpr Field kRequestUserFields[] = {
    Keyed(M(value, Text, Stop()), VARO_W("user")),
};
// A MAC address as six two-digit groups with separators: exactly 17 units.
// A value of any other length empties the list without an error status.
constexpr Field kRequestMacFields[] = {
    ExactLength(Capacity(Keyed(M(value, Text, Stop(PTC_OK)), VARO_W("mac")), 18), 17),
};
#undef M
// clang-format on
static_assert(FitsRecord(kRequestUserFields, sizeof(ItemValue)), "row fits the lister");
static_assert(FitsRecord(kRequestMacFields, sizeof(ItemValue)), "row fits the lister");

const FieldTable kRequestUserTable(kRequestUserFields);
const FieldTable kRequestMacTable(kRequestMacFields);

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetTemplateRequestParam(const varo::WChar* path, uint32_t length) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    if (path == nullptr || length == 0) return PTC_ERR_PARAM;
    if (!Working(*this).params.CheckNames(path)) return PTC_ERR_PARAM;  // before the document goes
    Working(*this).envelope.StartMessage(CMD_TERM_QUERY);
    return Working(*this).params.SetParamBranch(path);
  });
}

int32_t CCltProtocol::GetRequestUsers(varo::WString section, varo::WStringArray* users) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return ReadValueList(Working(*this), section, kRequestUserFields[0], users);
  });
}

int32_t CCltProtocol::GetRequestMacs(varo::WString section, varo::WStringArray* macs) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return ReadValueList(Working(*this), section, kRequestMacFields[0], macs);
  });
}

namespace {

int32_t SetValueList(CCltProtocol& object, const char* operation, const varo::WString& section,
                     const varo::WStringArray* values, const varo::detail::Field& row) {
  using namespace varo::detail;
  return Guarded<Guard::BuildsWorking>(object, operation, [&]() -> int32_t {
    if (values == nullptr) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Working(object);
    // Every segment of the section is an element's name (a NUL inside is none).
    if (!doc.params.CheckNames(section.data(), section.size())) return PTC_ERR_PARAM;
    if (!ValueListFits(doc, section, row, *values)) return PTC_ERR_PARAM;
    doc.envelope.CheckEnvelope();  // written into the message under construction
    return WriteValueList(doc, section, row, *values);
  });
}

}  // namespace

int32_t CCltProtocol::SetRequestUsersParam(const varo::WString& section,
                                           const varo::WStringArray* users) {
  return SetValueList(*this, __func__, section, users, varo::detail::kRequestUserFields[0]);
}

int32_t CCltProtocol::SetRequestMacsParam(const varo::WString& section,
                                          const varo::WStringArray* macs) {
  return SetValueList(*this, __func__, section, macs, varo::detail::kRequestMacFields[0]);
}
