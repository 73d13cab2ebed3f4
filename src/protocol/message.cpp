// The envelope's table, the one place a received message is taken in, and
// the finished message handed to the caller.
#include <cstring>

#include "platform/platform.h"
#include "protocol/document.h"
#include "protocol/envelope.h"
#include "protocol/guard.h"
#include "protocol/keys.h"
#include "varo/clt_protocol.h"
#include "xml/numbers.h"
#include "xml/scanner_simd.h"

using varo::detail::Guard;
using varo::detail::Guarded;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(EnvelopeValues, member, store, rule)
constexpr Field kEnvelopeFields[] = {
    //field   store   when the read fails
    M(ver,    Text,   Keep()),
    M(cmd,    Number, Stop(PTC_ERR_NODE)),
    M(result, Number, Stop(PTC_ERR_NODE)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kEnvelopeFields, sizeof(EnvelopeValues)), "table matches the values");
const FieldTable kEnvelopeTable(kEnvelopeFields);

int32_t ReceiveMessage(ProtocolDocument& doc, const WChar* text, CommandCheck check, int32_t* cmd) {
  const int32_t status = doc.envelope.ParseMessage(text);
  if (status != PTC_OK) return status;
  return CheckCommand(doc, check, cmd);
}

int32_t CheckCommand(ProtocolDocument& doc, CommandCheck check, int32_t* cmd) {
  int32_t code = 0;
  const int32_t status = doc.envelope.GetCmd(code);
  if (status != PTC_OK) return status;
  if (cmd != nullptr) *cmd = code;
  if (check.any || code == check.expected) return PTC_OK;
  if (DiagnosticEntry* e = NewEntry(doc, DiagnosticCause::WrongCommand, DiagnosticEffect::Failed)) {
    SetPath(*e, kCmdName.name);
    e->value = static_cast<uint32_t>(code);
    e->limit = static_cast<uint32_t>(check.expected);
    PlaceAt(*e, doc.xml.GetRecord(doc.xml.GetCurrentPos()).offset);  // GetCmd leaves it on cmd
  }
  return PTC_ERR_CMD;
}

int32_t ReceiveReply(ProtocolDocument& doc, const WChar* text, int32_t& result) {
  const int32_t status = doc.envelope.ParseMessage(text);
  if (status != PTC_OK) return status;
  return doc.envelope.GetResult(result);
}

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::GetProtocolBuf(char* buffer, uint32_t& length) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
    varo::detail::ProtocolDocument& doc = varo::detail::Working(*this);
    doc.envelope.CheckEnvelope();
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}

int32_t CCltProtocol::GetProtocolBuf(std::string& bytes) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    bytes.clear();
    varo::detail::ProtocolDocument& doc = varo::detail::Working(*this);
    doc.envelope.CheckEnvelope();
    // A first guess that fits most texts; the size word gives the rest.
    const size_t units = doc.xml.GetDocText().size();
    uint32_t capacity = units < varo::kMaxMessageBytes / 2 ? static_cast<uint32_t>(units * 2 + 1)
                                                           : varo::kMaxMessageBytes;
    for (int attempt = 0; attempt < 2; ++attempt) {
      bytes.resize(capacity < 4 ? 4 : capacity);
      uint32_t length = static_cast<uint32_t>(bytes.size());
      const int32_t status = doc.envelope.SerializeAnsi(&bytes[0], length);
      if (status == PTC_OK) {
        bytes.resize(length - 1);  // without the NUL
        return PTC_OK;
      }
      if (status != PTC_ERR_BUFFER) {
        bytes.clear();
        return status;
      }
      std::memcpy(&capacity, bytes.data(), sizeof capacity);  // the size needed
    }
    bytes.clear();
    return PTC_ERR_BUFFER;
  });
}
