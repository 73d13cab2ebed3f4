// The envelope's values below the root `boot`: the protocol version, the
// command code and, in replies, the result code. The table describes them for
// the catalogue; StartMessage, SetResult, GetCmd and GetResult write and read
// them (codes as signed decimals, read with the signed conversion).
#ifndef VARO_PROTOCOL_ENVELOPE_H
#define VARO_PROTOCOL_ENVELOPE_H

#include <cstdint>

#include "protocol/fields.h"

namespace varo {
namespace detail {

struct EnvelopeValues {
  WChar ver[4];  // "1.0"
  int32_t cmd;
  int32_t result;
};
extern const FieldTable kEnvelopeTable;  // EnvelopeValues

// The command code as a message carries it: only its low 8 bits travel, as
// a signed byte (StartMessage writes this; a receiver sees nothing more).
constexpr int32_t TravellingCommand(int32_t cmd) {
  return static_cast<int8_t>(cmd & 0xFF);
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_ENVELOPE_H
