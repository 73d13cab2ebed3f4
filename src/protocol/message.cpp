// Received messages (command and result codes) and the outgoing envelope.
#include <cstring>

#include "platform/platform.h"
#include "protocol/document.h"
#include "protocol/envelope.h"
#include "protocol/guard.h"
#include "protocol/keys.h"
#include "varo/clt_protocol.h"
#include "xml/numbers.h"

using varo::detail::Guard;
using varo::detail::Guarded;

namespace varo {
namespace detail {

using varo::kMaxMessageBytes;

// clang-format off
#define M(member) VARO_MEMBER(EnvelopeValues, member)
constexpr Field kEnvelopeFields[] = {
    //  key                 field        store          cap  when the read fails
    Key(VARO_W("ver"),      M(ver),      Store::Text,   4,   Keep()),
    Key(VARO_W("cmd"),      M(cmd),      Store::Number, 16,  Stop(PTC_ERR_NODE)),
    Key(VARO_W("result"),   M(result),   Store::Number, 16,  Stop(PTC_ERR_NODE)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kEnvelopeFields, sizeof(EnvelopeValues)), "table matches the values");
const FieldTable kEnvelopeTable(kEnvelopeFields);

namespace {

const WChar kDeclaration[] = VARO_W("<?xml version=\"1.0\" encoding=\"gb2312\"?>");

}  // namespace

int32_t ProtocolDocument::ParseMessage(const WChar* text) {
  switch (SetDocText(text, WideLength(text))) {
    case TextTaken::WellFormed:
      return PTC_OK;
    case TextTaken::NotWellFormed:
      return PTC_ERR_NODE;
    case TextTaken::TooLong:
      break;
  }
  return PTC_ERR_MEMORY;
}

namespace {

// Reads the text of the root's child `name` as a signed decimal.
int32_t ReadEnvelopeCode(ProtocolDocument& doc, const PlainName& name, int32_t& code) {
  doc.ResetPos();
  doc.FindElement();
  if (!FindChild(doc, name)) return PTC_ERR_NODE;
  doc.IntoElement();
  code = ParseSigned(doc.GetElementData(doc.GetCurrentPos()).c_str());
  return PTC_OK;
}

}  // namespace

int32_t ReceiveMessage(ProtocolDocument& doc, const WChar* text, CommandCheck check, int32_t* cmd) {
  int32_t status = doc.ParseMessage(text);
  if (status != PTC_OK) return status;
  int32_t code = 0;
  status = doc.GetCmd(code);
  if (status != PTC_OK) return status;
  if (cmd != nullptr) *cmd = code;
  return check.any || code == check.expected ? PTC_OK : PTC_ERR_CMD;
}

int32_t ReceiveReply(ProtocolDocument& doc, const WChar* text, int32_t& result) {
  const int32_t status = doc.ParseMessage(text);
  if (status != PTC_OK) return status;
  return doc.GetResult(result);
}

int32_t ProtocolDocument::GetCmd(int32_t& cmd) {
  return ReadEnvelopeCode(*this, kCmdName, cmd);
}

int32_t ProtocolDocument::GetResult(int32_t& result) {
  return ReadEnvelopeCode(*this, kResultName, result);
}

int32_t ProtocolDocument::StartMessage(int32_t cmd) {
  SetDocText(nullptr);
  SetDocText(kDeclaration);
  AddElement(VARO_W("boot"));
  IntoElement();
  AddElement(VARO_W("ver"), VARO_W("1.0"));
  AddElementInt(VARO_W("cmd"), static_cast<int8_t>(cmd & 0xFF));  // only the low 8 bits travel
  AddElement(VARO_W("data"));
  return PTC_OK;
}

int32_t ProtocolDocument::SetResult(uint32_t result) {
  ResetPos();
  FindElement();
  if (FindChildElement(VARO_W("result"))) {
    IntoElement();
    SetElementDataInt(GetCurrentPos(), static_cast<int32_t>(result));
    return PTC_OK;
  }
  FindChildElement(VARO_W("cmd"));  // the new element goes right after cmd
  AddElementInt(VARO_W("result"), static_cast<int32_t>(result), ADD_AS_CHILD);
  return PTC_OK;
}

// The capacity is a signed 32-bit number (2^31 or more is too small, so that
// a caller's "-1" never lets the conversion run past a real buffer); the
// sizes are computed in 64 bits, so that none of them wraps: a message that
// no capacity can take is PTC_ERR_MEMORY, without a size word.
int32_t ProtocolDocument::SerializeAnsi(char* buffer, uint32_t& length) {
  if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
  const WString& text = GetDocText();
  const int64_t capacity = static_cast<int32_t>(length);
  // A unit takes at most two bytes: with room for that, one pass converts.
  if (capacity > 0 && static_cast<uint64_t>(capacity - 1) / 2 >= text.size()) {
    const size_t written = varo::platform::WideToAnsi(text.data(), text.size(), buffer,
                                                      static_cast<size_t>(capacity - 1));
    buffer[written] = '\0';
    length = static_cast<uint32_t>(written + 1);
    return PTC_OK;
  }
  const size_t bytes = varo::platform::WideToAnsi(text.data(), text.size(), nullptr, 0);
  if (bytes >= kMaxMessageBytes) return PTC_ERR_MEMORY;  // no buffer can take it
  const uint32_t required = static_cast<uint32_t>(bytes + 1);
  if (capacity < static_cast<int64_t>(required)) {
    if (length >= 4) std::memcpy(buffer, &required, sizeof required);
    return PTC_ERR_BUFFER;
  }
  varo::platform::WideToAnsi(text.data(), text.size(), buffer, bytes);
  buffer[bytes] = '\0';
  length = required;
  return PTC_OK;
}

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::GetProtocolBuf(char* buffer, uint32_t& length) {
  return Guarded<Guard::ReadsWorking>(*this, [&]() -> int32_t {
    if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
    return varo::detail::Working(*this).SerializeAnsi(buffer, length);
  });
}
