// The destination list data\dest of a console message: a hexadecimal `type`
// attribute and one child per destination, of any name.
#ifndef VARO_PROTOCOL_DESTINATIONS_H
#define VARO_PROTOCOL_DESTINATIONS_H

#include <cstdint>

#include "varo/types.h"

namespace varo {
namespace detail {

// Full path of the list below the root.
constexpr WChar kDestPath[] = VARO_W("data\\dest");
// The server reads each destination into 15 characters and a NUL.
constexpr int32_t kDestCapacity = 16;

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_DESTINATIONS_H
