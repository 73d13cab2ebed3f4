// Remote shutdown, on-screen message and rename: commands that the console
// sends to a terminal, with their keys directly under data\param.
//
// The shutdown command is built without its "execmd" (command code 48): a
// command to run is read when a peer sends one, never written and never run
// by the library. The message and rename commands are built as they are read.
#include "client/remote_commands.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"
#include "xml/chars.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(RmtShutDownParam, member, store, rule)
constexpr Field kShutdownFields[] = {
    //field    store   when the read fails
    M(type,    Number, Stop()),
    M(confirm, Flag,   Stop()),
    M(delay,   Number, Stop()),
    ReadOnly(M(execmd, Text, Keep())),
};
#undef M
#define M(member, store, rule) VARO_ROW(RmtSendMsgParam, member, store, rule)
constexpr Field kSendMessageFields[] = {
    M(length,  Number, Stop()),
    M(content, Text,   Stop()),
};
#undef M
// clang-format on
static_assert(FitsRecord(kShutdownFields, sizeof(RmtShutDownParam)), "table matches the record");
static_assert(FitsRecord(kSendMessageFields, sizeof(RmtSendMsgParam)), "table matches the record");

// The new name goes into the caller's buffer, with the caller's capacity.
constexpr Field kRenameFields[] = {
    ReadOnly(Key(VARO_W("name"), 0, 0, "name", Store::Text, 0, Stop())),
};

const FieldTable kShutdownTable(kShutdownFields);
const FieldTable kSendMessageTable(kSendMessageFields);
const FieldTable kRenameTable(kRenameFields);

namespace {

// The text is read only when the length announces one; the length is not
// compared with the text.
int32_t ReadSendMessage(ProtocolDocument& doc, RmtSendMsgParam* info) {
  const WString prefix;
  const int32_t status = ReadField(doc, prefix, info, kSendMessageFields[0]);
  if (status != PTC_OK || info->length == 0) return status;
  return ReadField(doc, prefix, info, kSendMessageFields[1]);
}

}  // namespace
}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetRmtShutDownParam(const RmtShutDownParam* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    Working(*this).envelope.StartMessage(CMD_SHUTDOWN);
    return WriteFields(Working(*this), WString(), info, kShutdownTable);
  });
}

int32_t CCltProtocol::GetRmtShutDownParam(RmtShutDownParam* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    return ReadFields(Working(*this), WString(), info, kShutdownTable);
  });
}

int32_t CCltProtocol::GetRmtSendMsgParam(RmtSendMsgParam* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    if (info == nullptr) return PTC_ERR_PARAM;
    return varo::detail::ReadSendMessage(Working(*this), info);
  });
}

int32_t CCltProtocol::GetModifyTermNameParam(varo::WChar* name, uint32_t capacity) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    if (name == nullptr) return PTC_ERR_PARAM;
    // A capacity beyond the signed range of the read is as good as unlimited.
    const int32_t units = capacity > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(capacity);
    const int32_t read = varo::detail::ReadText(Working(*this), varo::WString(),
                                                varo::detail::kRenameFields[0], name, units);
    return read == PTC_OK ? PTC_OK : PTC_ERR_MISSING;
  });
}

int32_t CCltProtocol::SetRmtSendMsgParam(int32_t cmd, const RmtSendMsgParam* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Working(*this);
    if (!MirrorFits(doc, WString(), info, kSendMessageTable)) return PTC_ERR_PARAM;
    doc.envelope.StartMessage(cmd);
    return WriteMirror(doc, WString(), info, kSendMessageTable);
  });
}

int32_t CCltProtocol::SetModifyTermNameParam(int32_t cmd, const varo::WChar* name) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (name == nullptr || name[0] == 0) return PTC_ERR_PARAM;  // the read refuses an empty name
    ProtocolDocument& doc = Working(*this);
    const size_t at = ParamTree::FirstUnitNotCarried(name, WideLength(name));
    if (at != ParamTree::kCarried) {  // the read would give back another name
      if (varo::DiagnosticEntry* e =
              NewEntry(doc, varo::DiagnosticCause::NotCarried, varo::DiagnosticEffect::Failed)) {
        SetPath(*e, kRenameFields[0].key);
        e->value = at;
      }
      return PTC_ERR_PARAM;
    }
    doc.envelope.StartMessage(cmd);
    return doc.params.WriteParamValue(doc.params.MakeParamBranch(VARO_W("")), kRenameFields[0].key,
                                      PARAM_STRING, name);
  });
}
