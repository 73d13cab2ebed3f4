// Base inventory: the terminal's name, operating system, group and component
// versions, under "prm_base" of a CMD_TERM_QUERY answer.
//
// The name and the system code are required; the other texts are emptied
// when absent, and the status of the last read, ie_version, is the result:
// an answer without it fills every other field and still says PTC_ERR_PATH.
#include "client/base_inventory.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Own;

namespace varo {
namespace detail {

// clang-format off
#define K(member, store, rule, counts) \
  Counting(VARO_ROW(TermBaseInfo, member, store, rule), Counts::counts)
constexpr Field kBaseFields[] = {
    //field             store  on failure  counts
    K(term_name,        Text,  Required(), No),
    K(term_os,          Low16, Required(), No),
    K(term_group,       Text,  Default(),  No),
    K(term_os_core_ver, Text,  Default(),  No),
    K(varo_ver,         Text,  Default(),  No),
    K(mgr_version,      Text,  Default(),  No),
    K(tel_version,      Text,  Default(),  No),
    K(ie_version,       Text,  Default(),  Yes),
};
#undef K
// clang-format on
static_assert(FitsRecord(kBaseFields, sizeof(TermBaseInfo)), "table matches TermBaseInfo");

const WChar kBaseSection[] = VARO_W("prm_base");
const FieldTable kBaseTable(kBaseFields);

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetTermBaseInfoRequestParam(char* buffer, uint32_t& length) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (buffer == nullptr) return PTC_ERR_PARAM;  // a zero capacity: from the serialization
    varo::detail::ProtocolDocument& doc = Own(*this);
    doc.envelope.StartMessage(CMD_TERM_QUERY);
    const int32_t status = doc.params.SetParamBranch(varo::detail::kBaseSection);
    if (status != PTC_OK) return status;
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}

int32_t CCltProtocol::GetTermBaseInfoResponseParam(const WChar* text, uint32_t length,
                                                   TermBaseInfo* info) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (text == nullptr || length == 0 || info == nullptr) return PTC_ERR_PARAM;
    const int32_t status = ReceiveMessage(Own(*this), text, Expect(CMD_TERM_QUERY), nullptr);
    if (status != PTC_OK) return status;
    return GetTermBaseInfoResponseParam(info);
  });
}

int32_t CCltProtocol::GetTermBaseInfoResponseParam(TermBaseInfo* info) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    RecordRead read;
    ReadRecord(Own(*this), SectionPrefix(kBaseSection), info, kBaseTable, read);
    return read.stopped ? read.status : read.counted;
  });
}

int32_t CCltProtocol::SetTermBaseInfoResponseParam(char* buffer, uint32_t& length,
                                                   const TermBaseInfo* info) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (buffer == nullptr || length == 0 || info == nullptr) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Own(*this);
    const WString prefix = SectionPrefix(kBaseSection);
    if (!MirrorFits(doc, prefix, info, kBaseTable)) return PTC_ERR_PARAM;
    doc.envelope.StartMessage(CMD_TERM_QUERY);
    doc.envelope.SetResult(0);
    const int32_t status = WriteMirror(doc, prefix, info, kBaseTable);
    if (status != PTC_OK) return status;
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}
