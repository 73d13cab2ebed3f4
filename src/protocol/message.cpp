// Received messages (command and result codes) and the outgoing envelope.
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

using varo::kMaxMessageBytes;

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

namespace {

const WChar kDeclaration[] = VARO_W("<?xml version=\"1.0\" encoding=\"gb2312\"?>");

}  // namespace

bool ProtocolDocument::CheckEnvelope() {
  const ElementPos root = GetRecord(0).firstChild;
  static constexpr WChar kRoot[] = VARO_W("boot");
  static constexpr WChar kCmd[] = VARO_W("cmd");
  if (root != 0 && NameIs(root, kRoot, 4) && FindNamedElement(root, 0, kCmd, 3) != 0) return true;
  if (DiagnosticEntry* e = NewEntry(*this, DiagnosticCause::NoEnvelope, DiagnosticEffect::Noted)) {
    if (root != 0) {
      SetPath(*e, GetElementName(root).c_str());
      PlaceAt(*e, GetRecord(root).offset);
    }
  }
  return false;
}

int32_t ProtocolDocument::ParseMessage(const WChar* text) {
  return ParseMessage(text, text != nullptr ? scan::TerminatedLength(text) : 0);
}

int32_t ProtocolDocument::ParseMessage(const WChar* text, size_t length) {
  switch (SetDocText(text, length)) {
    case TextTaken::WellFormed:
      return PTC_OK;
    case TextTaken::NotWellFormed:
      NoteParseProblems(*this);
      NewEntry(*this, DiagnosticCause::NotWellFormed, DiagnosticEffect::Failed);
      return PTC_ERR_NODE;
    case TextTaken::TooLong:
      break;
  }
  if (DiagnosticEntry* e = NewEntry(*this, DiagnosticCause::TooLarge, DiagnosticEffect::Failed)) {
    e->value = length;
    e->limit = kMaxTextUnits;
  }
  return PTC_ERR_MEMORY;
}

namespace {

// Reads the text of the root's child `name` as a signed decimal.
// The code's text as the signed conversion reads it, with what a
// diagnostic says of text that is not a plain number.
void NoteCodeText(ProtocolDocument& doc, const WString& text, const WChar* name, int32_t code) {
  const NumberText number = ScanNumber<10, false>(text.c_str(), nullptr, 0x80000000ull);
  DiagnosticCause cause = DiagnosticCause::None;
  if (!number.hasDigits)
    cause = DiagnosticCause::NotANumber;
  else if (*number.end != 0)
    cause = DiagnosticCause::TrailingText;
  else if (number.magnitude > 0x7FFFFFFFull + (number.negative ? 1 : 0))
    cause = DiagnosticCause::Saturated;
  if (cause == DiagnosticCause::None) return;
  if (DiagnosticEntry* e = NewEntry(doc, cause, DiagnosticEffect::Replaced)) {
    SetPath(*e, name);
    e->stored = static_cast<uint32_t>(code);
    PlaceAt(*e, doc.GetRecord(doc.GetCurrentPos()).offset);
  }
}

int32_t ReadEnvelopeCode(ProtocolDocument& doc, const PlainName& name, int32_t& code) {
  doc.ResetPos();
  doc.FindElement();
  if (!FindChild(doc, name)) {
    const bool command = name.hash == kCmdName.hash;
    if (DiagnosticEntry* e =
            NewEntry(doc, command ? DiagnosticCause::NoCommand : DiagnosticCause::NoResult,
                     DiagnosticEffect::Failed)) {
      SetPath(*e, name.name);
      const ElementPos root = doc.GetRecord(0).firstChild;
      if (root != 0) PlaceAt(*e, doc.GetRecord(root).offset);
    }
    return PTC_ERR_NODE;
  }
  doc.IntoElement();
  const WString text = doc.GetElementData(doc.GetCurrentPos());
  code = ParseSigned(text.c_str());
  if (doc.report != nullptr) NoteCodeText(doc, text, name.name, code);
  return PTC_OK;
}

}  // namespace

int32_t ReceiveMessage(ProtocolDocument& doc, const WChar* text, CommandCheck check, int32_t* cmd) {
  const int32_t status = doc.ParseMessage(text);
  if (status != PTC_OK) return status;
  return CheckCommand(doc, check, cmd);
}

int32_t CheckCommand(ProtocolDocument& doc, CommandCheck check, int32_t* cmd) {
  int32_t code = 0;
  const int32_t status = doc.GetCmd(code);
  if (status != PTC_OK) return status;
  if (cmd != nullptr) *cmd = code;
  if (check.any || code == check.expected) return PTC_OK;
  if (DiagnosticEntry* e = NewEntry(doc, DiagnosticCause::WrongCommand, DiagnosticEffect::Failed)) {
    SetPath(*e, kCmdName.name);
    e->value = static_cast<uint32_t>(code);
    e->limit = static_cast<uint32_t>(check.expected);
    PlaceAt(*e, doc.GetRecord(doc.GetCurrentPos()).offset);  // GetCmd leaves it on cmd
  }
  return PTC_ERR_CMD;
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

void ProtocolDocument::StartMessage(int32_t cmd) {
  SetDocText(nullptr);
  SetDocText(kDeclaration);
  AddElement(VARO_W("boot"));
  IntoElement();
  AddElement(VARO_W("ver"), VARO_W("1.0"));
  AddElementInt(VARO_W("cmd"), TravellingCommand(cmd));
  AddElement(VARO_W("data"));
}

void ProtocolDocument::SetResult(uint32_t result) {
  ResetPos();
  FindElement();
  if (FindChildElement(VARO_W("result"))) {
    IntoElement();
    SetElementDataInt(GetCurrentPos(), static_cast<int32_t>(result));
    return;
  }
  FindChildElement(VARO_W("cmd"));  // the new element goes right after cmd
  AddElementInt(VARO_W("result"), static_cast<int32_t>(result), ADD_AS_CHILD);
}

// The capacity is a signed 32-bit number (2^31 or more is too small, so that
// a caller's "-1" never lets the conversion run past a real buffer); the
// sizes are computed in 64 bits, so that none of them wraps: a message that
// no capacity can take is PTC_ERR_MEMORY, without a size word.
int32_t ProtocolDocument::SerializeAnsi(char* buffer, uint32_t& length) {
  if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
  const WString& text = GetDocText();
  const int64_t capacity = static_cast<int32_t>(length);
  // The conversion writes only what fits whole, and sizes the text in the
  // same call: when the bytes fit, that one call has converted them.
  size_t bytes;
  if (capacity > 0) {
    const size_t room = static_cast<size_t>(capacity - 1);
    bytes = varo::platform::WideToAnsi(text.data(), text.size(), buffer, room);
    if (bytes <= room) {
      buffer[bytes] = '\0';
      length = static_cast<uint32_t>(bytes + 1);
      return PTC_OK;
    }
  } else {
    bytes = varo::platform::WideToAnsi(text.data(), text.size(), nullptr, 0);
  }
  if (bytes >= kMaxMessageBytes) {  // no buffer can take it
    if (DiagnosticEntry* e = NewEntry(*this, DiagnosticCause::TooLarge, DiagnosticEffect::Failed)) {
      e->value = bytes + 1;
      e->limit = kMaxMessageBytes;
    }
    return PTC_ERR_MEMORY;
  }
  // Here the capacity is below the size needed (a negative one included).
  const uint32_t required = static_cast<uint32_t>(bytes + 1);
  if (length >= 4) std::memcpy(buffer, &required, sizeof required);
  if (DiagnosticEntry* e =
          NewEntry(*this, DiagnosticCause::BufferTooSmall, DiagnosticEffect::Failed)) {
    e->value = required;
    e->limit = length;
  }
  return PTC_ERR_BUFFER;
}

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::GetProtocolBuf(char* buffer, uint32_t& length) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
    varo::detail::ProtocolDocument& doc = varo::detail::Working(*this);
    doc.CheckEnvelope();
    return doc.SerializeAnsi(buffer, length);
  });
}

int32_t CCltProtocol::GetProtocolBuf(std::string& bytes) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    bytes.clear();
    varo::detail::ProtocolDocument& doc = varo::detail::Working(*this);
    doc.CheckEnvelope();
    // A first guess that fits most texts; the size word gives the rest.
    const size_t units = doc.GetDocText().size();
    uint32_t capacity = units < varo::kMaxMessageBytes / 2 ? static_cast<uint32_t>(units * 2 + 1)
                                                           : varo::kMaxMessageBytes;
    for (int attempt = 0; attempt < 2; ++attempt) {
      bytes.resize(capacity < 4 ? 4 : capacity);
      uint32_t length = static_cast<uint32_t>(bytes.size());
      const int32_t status = doc.SerializeAnsi(&bytes[0], length);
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
