// The destination list of a console message, data\dest: the terminals or
// address ranges that the relay server forwards the message to, written into
// the message under construction, before or after its parameters.
//
// The server reads each destination as a text of at most 15 units: terminal
// numbers as unsigned decimals, addresses as dotted IPv4 text, two in a row
// bounding a range within one 24-bit network; the list's type attribute as
// hexadecimal.
#include <cstdio>
#include <cstring>

#include "protocol/destinations.h"
#include "protocol/document.h"
#include "protocol/guard.h"
#include "protocol/report.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace {

using varo::WChar;
using varo::detail::ProtocolDocument;

// The text the server reads back as `value`, by the format given.
varo::WString Widen(const char* text) {
  varo::WString wide;
  for (; *text != 0; ++text)
    wide.push_back(static_cast<WChar>(*text));
  return wide;
}

varo::WString NumberText(uint32_t value) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));  // fits
  return Widen(text);
}

// An address as GetIPSeg returns it: network byte order, so that its bytes
// in memory are the components in order.
varo::WString AddressText(uint32_t address) {
  unsigned char b[4];
  std::memcpy(b, &address, sizeof b);
  char text[16];
  (void)std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);  // fits
  return Widen(text);
}

// Replaces the list of the message with one holding `texts`.
int32_t WriteList(ProtocolDocument& doc, uint8_t type, const varo::WStringArray& texts) {
  if (doc.params.FindPath(VARO_W("data"), 0) != PTC_OK) {
    doc.envelope.CheckEnvelope();
    return PTC_ERR_PATH;
  }
  doc.dests.RemoveDest();
  (void)doc.params.FindPath(VARO_W("data"),
                            0);  // found above: data again, after the list's removal
  if (!doc.xml.AddElement(VARO_W("dest"), nullptr, ADD_AS_CHILD)) return PTC_ERR_MEMORY;
  doc.xml.IntoElement();
  char hex[4];
  (void)std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(type));  // fits
  doc.xml.SetElementAttribute(doc.xml.GetCurrentPos(), VARO_W("type"), Widen(hex).c_str());
  for (const varo::WString& text : texts)
    if (!doc.xml.AddElement(VARO_W("id"), text.c_str(), ADD_AS_CHILD)) return PTC_ERR_MEMORY;
  return PTC_OK;
}

}  // namespace

int32_t CCltProtocol::SetDestParam(uint8_t type, const varo::DWordArray* terminals) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    if (terminals == nullptr || terminals->empty()) return PTC_ERR_PARAM;
    varo::WStringArray texts;
    for (uint32_t terminal : *terminals)
      texts.push_back(NumberText(terminal));
    return WriteList(Working(*this), type, texts);
  });
}

int32_t CCltProtocol::SetDestRangeParam(uint8_t type, const varo::DWordArray* addresses) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (addresses == nullptr || addresses->empty() || addresses->size() % 2 != 0)
      return PTC_ERR_PARAM;
    ProtocolDocument& doc = Working(*this);
    for (size_t i = 0; i < addresses->size(); i += 2) {
      const uint32_t first = (*addresses)[i], last = (*addresses)[i + 1];
      if (std::memcmp(&first, &last, 3) == 0) continue;
      // The server would refuse this range: refused here.
      if (varo::DiagnosticEntry* e = NewEntry(doc, varo::DiagnosticCause::DifferentNetwork,
                                              varo::DiagnosticEffect::Failed)) {
        SetPath(*e, VARO_W("dest"));
        e->value = i + 1;
      }
      return PTC_ERR_PARAM;
    }
    varo::WStringArray texts;
    for (uint32_t address : *addresses)
      texts.push_back(AddressText(address));
    return WriteList(doc, type, texts);
  });
}
