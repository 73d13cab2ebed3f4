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

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_ENVELOPE_H
