// The envelope of a message: taking a received text in, its command and
// result codes, the envelope written for a new message, and the finished
// message as ANSI bytes.
#include "protocol/message_envelope.h"

#include <cstring>

#include "platform/platform.h"
#include "protocol/envelope.h"
#include "protocol/keys.h"
#include "varo/codes.h"
#include "xml/numbers.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {

using varo::kMaxMessageBytes;

namespace {

const WChar kDeclaration[] = VARO_W("<?xml version=\"1.0\" encoding=\"gb2312\"?>");

}  // namespace

bool Envelope::CheckEnvelope() {
  const ElementPos root = xml_.GetRecord(0).firstChild;
  static constexpr WChar kRoot[] = VARO_W("boot");
  static constexpr WChar kCmd[] = VARO_W("cmd");
  if (root != 0 && xml_.NameIs(root, kRoot, 4) && xml_.FindNamedElement(root, 0, kCmd, 3) != 0)
    return true;
  if (DiagnosticEntry* e =
          NewEntry(report_, DiagnosticCause::NoEnvelope, DiagnosticEffect::Noted)) {
    if (root != 0) {
      SetPath(*e, xml_.GetElementName(root).c_str());
      PlaceAt(*e, xml_.GetRecord(root).offset);
    }
  }
  return false;
}

int32_t Envelope::ParseMessage(const WChar* text) {
  return ParseMessage(text, text != nullptr ? scan::TerminatedLength(text) : 0);
}

int32_t Envelope::ParseMessage(const WChar* text, size_t length) {
  switch (xml_.SetDocText(text, length)) {
    case XmlDocument::TextTaken::WellFormed:
      return PTC_OK;
    case XmlDocument::TextTaken::NotWellFormed:
      NoteParseProblems(xml_, report_);
      NewEntry(report_, DiagnosticCause::NotWellFormed, DiagnosticEffect::Failed);
      return PTC_ERR_NODE;
    case XmlDocument::TextTaken::TooLong:
      break;
  }
  if (DiagnosticEntry* e = NewEntry(report_, DiagnosticCause::TooLarge, DiagnosticEffect::Failed)) {
    e->value = length;
    e->limit = kMaxTextUnits;
  }
  return PTC_ERR_MEMORY;
}

namespace {

// Reads the text of the root's child `name` as a signed decimal.
// The code's text as the signed conversion reads it, with what a
// diagnostic says of text that is not a plain number.
void NoteCodeText(XmlDocument& doc, DiagnosticState* report, const WString& text, const WChar* name,
                  int32_t code) {
  const NumberText number = ScanNumber<10, false>(text.c_str(), nullptr, 0x80000000ull);
  DiagnosticCause cause = DiagnosticCause::None;
  if (!number.hasDigits)
    cause = DiagnosticCause::NotANumber;
  else if (*number.end != 0)
    cause = DiagnosticCause::TrailingText;
  else if (number.magnitude > 0x7FFFFFFFull + (number.negative ? 1 : 0))
    cause = DiagnosticCause::Saturated;
  if (cause == DiagnosticCause::None) return;
  if (DiagnosticEntry* e = NewEntry(report, cause, DiagnosticEffect::Replaced)) {
    SetPath(*e, name);
    e->stored = static_cast<uint32_t>(code);
    PlaceAt(*e, doc.GetRecord(doc.GetCurrentPos()).offset);
  }
}

int32_t ReadEnvelopeCode(XmlDocument& doc, DiagnosticState* report, const PlainName& name,
                         int32_t& code) {
  doc.ResetPos();
  doc.FindElement();
  if (!FindChild(doc, name)) {
    const bool command = name.hash == kCmdName.hash;
    if (DiagnosticEntry* e =
            NewEntry(report, command ? DiagnosticCause::NoCommand : DiagnosticCause::NoResult,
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
  if (report != nullptr) NoteCodeText(doc, report, text, name.name, code);
  return PTC_OK;
}

}  // namespace

int32_t Envelope::GetCmd(int32_t& cmd) {
  return ReadEnvelopeCode(xml_, report_, kCmdName, cmd);
}

int32_t Envelope::GetResult(int32_t& result) {
  return ReadEnvelopeCode(xml_, report_, kResultName, result);
}

void Envelope::StartMessage(int32_t cmd) {
  xml_.SetDocText(nullptr);
  xml_.SetDocText(kDeclaration);
  xml_.AddElement(VARO_W("boot"));
  xml_.IntoElement();
  xml_.AddElement(VARO_W("ver"), VARO_W("1.0"));
  xml_.AddElementInt(VARO_W("cmd"), TravellingCommand(cmd));
  xml_.AddElement(VARO_W("data"));
}

void Envelope::SetResult(uint32_t result) {
  xml_.ResetPos();
  xml_.FindElement();
  if (xml_.FindChildElement(VARO_W("result"))) {
    xml_.IntoElement();
    xml_.SetElementDataInt(xml_.GetCurrentPos(), static_cast<int32_t>(result));
    return;
  }
  xml_.FindChildElement(VARO_W("cmd"));  // the new element goes right after cmd
  xml_.AddElementInt(VARO_W("result"), static_cast<int32_t>(result), ADD_AS_CHILD);
}

// The capacity is a signed 32-bit number (2^31 or more is too small, so that
// a caller's "-1" never lets the conversion run past a real buffer); the
// sizes are computed in 64 bits, so that none of them wraps: a message that
// no capacity can take is PTC_ERR_MEMORY, without a size word.
int32_t Envelope::SerializeAnsi(char* buffer, uint32_t& length) {
  if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
  const WString& text = xml_.GetDocText();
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
    if (DiagnosticEntry* e =
            NewEntry(report_, DiagnosticCause::TooLarge, DiagnosticEffect::Failed)) {
      e->value = bytes + 1;
      e->limit = kMaxMessageBytes;
    }
    return PTC_ERR_MEMORY;
  }
  // Here the capacity is below the size needed (a negative one included).
  const uint32_t required = static_cast<uint32_t>(bytes + 1);
  if (length >= 4) std::memcpy(buffer, &required, sizeof required);
  if (DiagnosticEntry* e =
          NewEntry(report_, DiagnosticCause::BufferTooSmall, DiagnosticEffect::Failed)) {
    e->value = required;
    e->limit = length;
  }
  return PTC_ERR_BUFFER;
}

}  // namespace detail
}  // namespace varo
