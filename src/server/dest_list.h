// The destination list data\dest of a console message, as the relay server
// reads it: shared by the CPtcParse members and the CSrvProtocol operations.
#ifndef VARO_SERVER_DEST_LIST_H
#define VARO_SERVER_DEST_LIST_H

#include <cstdint>

#include "varo/ptc_parse.h"

namespace varo {
namespace detail {

// Full path of the list below the root.
constexpr WChar kDestPath[] = VARO_W("data\\dest");
// The server reads each destination into 15 characters and a NUL.
constexpr int32_t kDestCapacity = 16;

// Moves to the destination after the current child of the list (the first
// one right after FindPath of kDestPath) and copies its text with a NUL.
// PTC_ERR_NODE when there is none, PTC_ERR_BUFFER (buffer untouched) when the
// text has `capacity` characters or more. `buffer` must not be null.
int32_t ReadNextDest(CPtcParse& doc, WChar* buffer, int32_t capacity);

}  // namespace detail
}  // namespace varo

#endif  // VARO_SERVER_DEST_LIST_H
