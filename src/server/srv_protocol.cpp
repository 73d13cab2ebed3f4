// The relay server's operations, all on the own document: the head and the
// destinations of a console message, the parameters of the two commands the
// server handles itself, the message to forward, and the reply to the console.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "protocol/destinations.h"
#include "protocol/document.h"
#include "protocol/fields.h"
#include "protocol/guard.h"
#include "protocol/report.h"
#include "server/server_commands.h"
#include "varo/srv_protocol.h"
#include "xml/numbers.h"

using varo::detail::Guard;
using varo::detail::Guarded;

namespace {

using varo::DiagnosticCause;
using varo::DiagnosticEffect;
using varo::DiagnosticEntry;
using varo::WChar;
using varo::detail::kDestCapacity;
using varo::detail::Own;
using varo::detail::ProtocolDocument;

// GetDestInfo shares its result between counts and statuses: from this value
// on it is a status.
constexpr uint32_t kFirstStatusResult = static_cast<uint32_t>(PTC_ERR_CMD);

// Notes a problem of the current destination (the one GetDest just read).
void NoteDestination(ProtocolDocument& doc, DiagnosticCause cause, DiagnosticEffect effect,
                     uint64_t value = 0) {
  DiagnosticEntry* e = varo::detail::NewEntry(doc, cause, effect);
  if (e == nullptr) return;
  const varo::ElementPos pos = doc.xml.GetCurrentPos();
  varo::detail::SetPath(*e, VARO_W("dest\\"), doc.xml.GetElementName(pos).c_str());
  e->value = value;
  varo::detail::PlaceAt(*e, doc.xml.GetRecord(pos).offset);
}

// Destination `index` as an IPv4 address: its text in 16 units, converted to
// the ANSI code page in 16 bytes (15 and a NUL), then the platform's inet_addr.
int32_t ReadAddress(ProtocolDocument& doc, uint32_t index, uint32_t& address) {
  WChar text[kDestCapacity];
  const int32_t status = doc.dests.GetDest(static_cast<int32_t>(index), text, kDestCapacity);
  if (status != PTC_OK) return status;
  char ansi[kDestCapacity];
  const size_t units = std::char_traits<WChar>::length(text);  // up to an escaped NUL, if any
  const size_t bytes = varo::platform::WideToAnsi(text, units, ansi, sizeof ansi - 1);
  if (bytes > sizeof ansi - 1) return PTC_ERR_VALUE;  // nothing was written
  ansi[bytes] = '\0';
  address = varo::platform::InetAddr(ansi);
  // The platform reads what is not an address as 255.255.255.255, which the
  // range check then takes as it is: worth a word.
  if (address == 0xFFFFFFFFu && std::strcmp(ansi, "255.255.255.255") != 0)
    NoteDestination(doc, DiagnosticCause::NotAnAddress, DiagnosticEffect::Noted);
  return PTC_OK;
}

// The reply in the own document, with or without the summary.
int32_t BuildReply(ProtocolDocument& doc, char* buffer, uint32_t& length, int32_t cmd,
                   uint32_t result, const uint32_t* summary) {
  if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
  doc.envelope.StartMessage(cmd);
  doc.envelope.SetResult(result);
  // SetSummary fails only without data, which StartMessage has just written.
  if (summary != nullptr) (void)doc.dests.SetSummary(summary[0], summary[1]);
  return doc.envelope.SerializeAnsi(buffer, length);
}

}  // namespace

int32_t CSrvProtocol::GetProtocolHeadInfo(const WChar* text, uint32_t length, int32_t& cmd,
                                          uint8_t& destType, uint32_t& destCount) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (text == nullptr || length == 0) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Own(*this);
    const int32_t status = varo::detail::ReceiveMessage(doc, text, varo::detail::kAnyCommand, &cmd);
    if (status != PTC_OK) return status;
    const uint32_t count = doc.dests.GetDestInfo(destType);
    if (count >= kFirstStatusResult) {
      destCount = 0;
      return PTC_ERR_MISSING;
    }
    destCount = count;
    return PTC_OK;
  });
}

int32_t CSrvProtocol::SrvProtocolToClt(char* buffer, uint32_t& length) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Own(*this);
    doc.dests.RemoveDest();
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}

int32_t CSrvProtocol::SetReplyUserParam(char* buffer, uint32_t& length, int32_t cmd,
                                        uint32_t result, uint32_t total, uint32_t succ) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    const uint32_t summary[] = {total, succ};
    return BuildReply(Own(*this), buffer, length, cmd, result, summary);
  });
}

int32_t CSrvProtocol::SetReplyUserParam(char* buffer, uint32_t& length, int32_t cmd,
                                        uint32_t result) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    return BuildReply(Own(*this), buffer, length, cmd, result, nullptr);
  });
}

int32_t CSrvProtocol::GetIPSeg(uint32_t index, uint32_t& first, uint32_t& last) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    ProtocolDocument& doc = Own(*this);
    if (index % 2 != 0) {
      if (DiagnosticEntry* e =
              varo::detail::NewEntry(doc, DiagnosticCause::OddIndex, DiagnosticEffect::Failed)) {
        varo::detail::SetPath(*e, VARO_W("dest"));
        e->value = index;
      }
      return PTC_ERR_SEGMENT;
    }
    int32_t status = ReadAddress(doc, index, first);
    if (status != PTC_OK) return status;
    status = ReadAddress(doc, index + 1, last);
    if (status != PTC_OK) return status;
    // Network byte order: the first three components are the first three bytes.
    if (std::memcmp(&first, &last, 3) == 0) return PTC_OK;
    NoteDestination(doc, DiagnosticCause::DifferentNetwork, DiagnosticEffect::Failed, index + 1);
    return PTC_ERR_VALUE;
  });
}

// A value that is not read stays as the caller passed it.
int32_t CSrvProtocol::GetSearchCmdParam(uint32_t& termType, uint32_t& time) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    varo::detail::SearchCommand command{termType, time};
    const int32_t status = varo::detail::ReadFields(Own(*this), varo::WString(), &command,
                                                    varo::detail::kSearchCommandTable);
    termType = command.term_type;
    time = command.time;
    return status;
  });
}

int32_t CSrvProtocol::GetTermSyncCmdParam(uint32_t* dbid) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    if (dbid == nullptr) return PTC_ERR_PARAM;
    varo::detail::SyncCommand command{*dbid};
    const int32_t status = varo::detail::ReadFields(Own(*this), varo::WString(), &command,
                                                    varo::detail::kSyncCommandTable);
    *dbid = command.dbid;
    return status;
  });
}

int32_t CSrvProtocol::GetAllDest(uint32_t count, varo::DWordArray* values) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    if (values == nullptr || count == 0) return PTC_ERR_PARAM;
    values->clear();
    ProtocolDocument& doc = Own(*this);
    // One walk over the list: the same reads as GetDest of 0 to count - 1.
    if (doc.dests.FindDestList() != PTC_OK) return PTC_ERR_PATH;
    // Room for what the list holds, however many the caller asks for.
    values->reserve(
        std::min(count, varo::detail::CountChildElements(doc.xml, doc.xml.GetCurrentPos())));
    return doc.dests.ReadDestNumbers(count, *values);
  });
}
