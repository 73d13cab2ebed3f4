// The envelope of a message: the XML declaration and the root `boot` with
// its protocol version, command code and result code; taking a received text
// in and giving the finished message out as ANSI bytes.
//
// A part of the protocol document (protocol/document.h): it works on the
// document's XML engine and records into the diagnostic of the call in
// progress on the document.
#ifndef VARO_PROTOCOL_MESSAGE_ENVELOPE_H
#define VARO_PROTOCOL_MESSAGE_ENVELOPE_H

#include <cstddef>
#include <cstdint>

#include "protocol/report.h"
#include "xml/document.h"

namespace varo {
namespace detail {

class Envelope {
 public:
  Envelope(XmlDocument& xml, DiagnosticState* const& report) : xml_(xml), report_(report) {}
  Envelope(const Envelope&) = delete;
  Envelope& operator=(const Envelope&) = delete;

  // ---- Received messages ----
  // Replaces the document by `text`; PTC_OK, or PTC_ERR_NODE when the text is
  // not well formed (the document then holds it anyway).
  [[nodiscard]] int32_t ParseMessage(const WChar* text);
  // The same for a text of `length` units that holds no NUL before them.
  [[nodiscard]] int32_t ParseMessage(const WChar* text, size_t length);
  // Reads the `cmd` element of the root; PTC_ERR_NODE (cmd unchanged) if absent.
  [[nodiscard]] int32_t GetCmd(int32_t& cmd);
  // Reads the `result` element of the root; PTC_ERR_NODE if absent.
  [[nodiscard]] int32_t GetResult(int32_t& result);

  // ---- Outgoing envelope ----
  // Discards the document and writes the envelope for `cmd` (low 8 bits,
  // signed). Cannot fail but for memory, which throws.
  void StartMessage(int32_t cmd);
  // Whether the document holds a message envelope (a root "boot" with a
  // "cmd"); when not, notes NoEnvelope in the call's diagnostic.
  bool CheckEnvelope();
  // Writes or replaces the envelope's result code (signed decimal of 32
  // bits). Cannot fail but for memory, which throws.
  void SetResult(uint32_t result);
  // Converts the document to ANSI bytes with a NUL. PTC_ERR_PARAM for a null
  // buffer or zero capacity; PTC_ERR_BUFFER when it does not fit (the size
  // needed then goes into the first 4 bytes if the capacity is 4 or more).
  [[nodiscard]] int32_t SerializeAnsi(char* buffer, uint32_t& length);

 private:
  XmlDocument& xml_;
  DiagnosticState* const& report_;
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_MESSAGE_ENVELOPE_H
