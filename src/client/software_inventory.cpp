// Software inventory: one entry per installed program, item0, item1, ...
// directly under data\param of a CMD_SW_INFO answer.
//
// Every child of param counts as an entry; an entry without a name is
// dropped and the next one takes its record. The other keys are optional.
#include "client/software_inventory.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Own;

namespace varo {
namespace detail {

// clang-format off
#define K(...) VARO_ROW(tagTermSWInfo, __VA_ARGS__)
constexpr Field kSoftwareFields[] = {
    //field         store   when the read fails
    K(sw_name,      Text,   Required()),
    K(sw_file_name, Text,   Default()),
    K(sw_type,      Low16,  Default(0)),
    K(sw_ver,       Text,   Default()),
    K(sw_folder,    Text,   Default()),
    K(sw_size,      Number, Default(0)),
    K(sw_company,   Text,   Default()),
    K(sw_run,       Number, Default(0)),
};
#undef K
// clang-format on
static_assert(FitsRecord(kSoftwareFields, sizeof(tagTermSWInfo)), "table matches tagTermSWInfo");

const RecordList kSoftwareList{VARO_W(""), kSoftwareFields, sizeof(tagTermSWInfo)};

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetTermSWInfoRequestParam(char* buffer, uint32_t& length) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (buffer == nullptr) return PTC_ERR_PARAM;  // a zero capacity: from the serialization
    varo::detail::ProtocolDocument& doc = Own(*this);
    doc.envelope.StartMessage(CMD_SW_INFO);
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}

int32_t CCltProtocol::GetTermSWInfoResponseParam(const WChar* text, uint32_t length,
                                                 tagTermSWInfo* records, uint32_t& count) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (text == nullptr || length == 0 || records == nullptr || count == 0) return PTC_ERR_PARAM;
    const int32_t status = ReceiveMessage(Own(*this), text, Expect(CMD_SW_INFO), nullptr);
    if (status != PTC_OK) return status;
    return ReadRecordList(Own(*this), kSoftwareList, records, count);
  });
}

int32_t CCltProtocol::SetTermSWInfoResponseParam(char* buffer, uint32_t& length,
                                                 const tagTermSWInfo* records, uint32_t count) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (buffer == nullptr || length == 0 || records == nullptr || count == 0) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Own(*this);
    if (!RecordListFits(doc, kSoftwareList, records, count)) return PTC_ERR_PARAM;
    doc.envelope.StartMessage(CMD_SW_INFO);
    doc.envelope.SetResult(0);
    const int32_t status = WriteRecordList(doc, kSoftwareList, records, count);
    if (status != PTC_OK) return status;
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}
