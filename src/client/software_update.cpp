// Software update: a command naming the FTP server, account, path and
// configuration to fetch an update from, and the reply with its result code
// and a status value, all directly under data\param.
//
// The keys travel in the table's order, which is not the record's: ftp_ip
// comes before ftp_port. The account password is an ordinary string value,
// as the peers expect it; it goes into the message document and nowhere else.
#include "client/software_update.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(UpdateCmdParam, member, store, rule)
constexpr Field kSoftwareUpdateFields[] = {
    //field        store   when the read fails
    M(type,        Number, Stop()),
    M(ftp_ip,      Text,   Stop()),
    M(ftp_port,    Number, Stop()),
    M(ftp_user,    Text,   Stop()),
    M(ftp_pws,     Text,   Stop()),
    M(ftp_path,    Text,   Stop()),
    M(config_name, Text,   Stop()),
};
#undef M
// clang-format on
static_assert(FitsRecord(kSoftwareUpdateFields, sizeof(UpdateCmdParam)),
              "table matches the record");

// The reply: the result code in the envelope, the status value below param.
constexpr Field kUpdateReplyFields[] = {
    VARO_ROW(UpdateReply, status, Number, PassStatus()),
};
static_assert(FitsRecord(kUpdateReplyFields, sizeof(UpdateReply)), "table matches the record");

const FieldTable kSoftwareUpdateTable(kSoftwareUpdateFields);
const FieldTable kUpdateReplyTable(kUpdateReplyFields);

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetSWUpdateParam(int32_t cmd, const UpdateCmdParam* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    Working(*this).envelope.StartMessage(cmd);
    return WriteFields(Working(*this), WString(), info, kSoftwareUpdateTable);
  });
}

int32_t CCltProtocol::GetSWUpdateParam(UpdateCmdParam* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    return ReadFields(Working(*this), WString(), info, kSoftwareUpdateTable);
  });
}

int32_t CCltProtocol::SetUpdateReplyParam(char* buffer, uint32_t& length, int32_t cmd,
                                          uint32_t result, uint32_t status) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Working(*this);
    doc.envelope.StartMessage(cmd);
    doc.envelope.SetResult(result);
    const UpdateReply reply{static_cast<int32_t>(status)};
    const int32_t written = WriteFields(doc, WString(), &reply, kUpdateReplyTable);
    if (written != PTC_OK) return written;
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}

// Reads the own document. A reply without "status" keeps the GetParam status
// (PTC_ERR_PATH, or PTC_ERR_BUFFER when it is too long), with the result code
// already stored.
int32_t CCltProtocol::GetSWUpdateResult(const varo::WChar* text, uint32_t length, int32_t& result,
                                        int32_t& status) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (text == nullptr || length == 0) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Own(*this);
    const int32_t step = ReceiveReply(doc, text, result);
    if (step != PTC_OK) return step;
    UpdateReply reply{status};
    const int32_t read = ReadFields(doc, WString(), &reply, kUpdateReplyTable);
    status = reply.status;
    return read;
  });
}
