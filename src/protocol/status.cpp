// Words for status codes.
#include "varo/codes.h"

namespace varo {

// Maps a status code to a fixed English phrase; the result is a string literal, never null even
// for an unlisted code, and must not be freed or changed.
const char* DescribeStatus(int32_t status) {
  switch (status) {
    case PTC_OK:
      return "success";
    case PTC_ERR_CONVERT:
      return "input cannot be converted or the list position does not exist";
    case PTC_ERR_ITEM:
      return "an item of a list lacks one of its values";
    case PTC_ERR_PARAM:
      return "null pointer, or zero length, count or capacity";
    // The closing NUL counts too: a capacity of 16 takes a destination of 15 characters, not 16.
    case PTC_ERR_BUFFER:
      return "buffer or record array too small";
    case PTC_ERR_MEMORY:
      return "out of memory, or a text or message beyond the size limits";
    // GetIPSeg reads destinations index and index + 1 as one segment, so 2 gives 2 and 3, while 3
    // is refused.
    case PTC_ERR_SEGMENT:
      return "address-segment index is odd";
    case PTC_ERR_CMD:
      return "unexpected command code";
    case PTC_ERR_MISSING:
      return "required value absent, empty or too long, or a message head without destination list";
    case PTC_ERR_VALUE:
      return "value out of range or not convertible";
    case PTC_ERR_PATH:
      return "parameter path or destination list absent";
    case PTC_ERR_NODE:
      return "text not well formed, a required element absent, or a list position past its end";
    default:
      return "unknown status";
  }
}

}  // namespace varo
