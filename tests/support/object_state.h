// What a protocol object keeps beside its document (its lock, the flag of the
// heartbeat read, its working document), as tests look at it.
#ifndef VARO_TESTS_SUPPORT_OBJECT_STATE_H
#define VARO_TESTS_SUPPORT_OBJECT_STATE_H

#include "protocol/document.h"
#include "protocol/lock.h"
#include "varo/varo_protocol.h"

namespace varo_test {

inline varo::detail::ObjectState& State(CVAROProtocol& object) {
  return varo::detail::Own(object).object;
}
inline const varo::detail::ObjectState& State(const CVAROProtocol& object) {
  return varo::detail::Own(object).object;
}

}  // namespace varo_test

#endif  // VARO_TESTS_SUPPORT_OBJECT_STATE_H
