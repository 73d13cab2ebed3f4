// Status codes, command codes, parameter type codes, element-record flags and
// editing options.
#ifndef VARO_CODES_H
#define VARO_CODES_H

#include <cstdint>

#include "varo/export.h"

// Status codes returned by every operation (the Base64 codec returns 1 or 0).
constexpr int32_t PTC_OK = 0x0;           // success
constexpr int32_t PTC_ERR_CONVERT = 0x1;  // input cannot be taken over (conversion, list position)
constexpr int32_t PTC_ERR_ITEM = 0x3;     // an item of a list lacks one of its values
constexpr int32_t PTC_ERR_PARAM = 0x10;  // null pointer, or zero length, count or capacity (also: a
                                         // program-control list too long for its byte buffer)
constexpr int32_t PTC_ERR_BUFFER = 0x11;  // caller's buffer or record array too small
constexpr int32_t PTC_ERR_MEMORY =
    0x12;  // out of memory, or a text or message beyond the size limits
constexpr int32_t PTC_ERR_SEGMENT = 0x13;       // address-segment index is odd
constexpr int32_t PTC_ERR_CMD = 0x1000001;      // unexpected command code
constexpr int32_t PTC_ERR_MISSING = 0x1000101;  // required value absent, empty or too long;
                                                // GetProtocolHeadInfo: no destination list
constexpr int32_t PTC_ERR_VALUE = 0x1000102;    // value out of range or not convertible
constexpr int32_t PTC_ERR_PATH =
    0x1000104;  // element on a parameter path absent; the destination reads: no destination list
constexpr int32_t PTC_ERR_NODE =
    0x1000105;  // text not well formed, no cmd or result, a destination index past the list's
                // end, or a list answer without any item

// Command codes fixed by the library; all others are the caller's choice.
constexpr int32_t CMD_SEARCH = 1;         // search request
constexpr int32_t CMD_NOTIFY = 5;         // terminal announcement
constexpr int32_t CMD_HEARTBEAT = 9;      // terminal heartbeat
constexpr int32_t CMD_TERM_QUERY = 16;    // base data, hardware and template queries
constexpr int32_t CMD_SW_INFO = 32;       // installed software query
constexpr int32_t CMD_PROCESS_LIST = 40;  // process list
constexpr int32_t CMD_SHUTDOWN = 48;      // remote shutdown

// Parameter type codes and their wire letters r, s, i, f, b, o.
constexpr uint8_t PARAM_BRANCH = 0;  // "r": holds further parameters
constexpr uint8_t PARAM_STRING = 1;  // "s": text value
constexpr uint8_t PARAM_INT = 2;     // "i": signed decimal integer
constexpr uint8_t PARAM_FLOAT = 3;   // "f": floating-point value
constexpr uint8_t PARAM_BOOL = 4;    // "b": "0" or "1"
constexpr uint8_t PARAM_OPTION = 5;  // "o": list of option children

// Size limits: a document text holds at most kMaxTextUnits units (parsed or
// edited; a longer one is refused), a message at most kMaxMessageBytes bytes
// in the ANSI code page, its NUL included (capacities compare as signed 32-bit
// numbers, so no buffer can take more). Beyond them: PTC_ERR_MEMORY.
namespace varo {
constexpr uint32_t kMaxTextUnits = 0x7FFFFFFFu;
constexpr uint32_t kMaxMessageBytes = 0x7FFFFFFFu;
}  // namespace varo

// Element record flags.
constexpr uint32_t REC_FIRST_CHILD = 0x80000;   // first child of its parent
constexpr uint32_t REC_UNENDED = 0x100000;      // closed by the parser without an end tag
constexpr uint32_t REC_PARSE_ERROR = 0x800000;  // the parse started here met a problem

// Editing options.
constexpr uint32_t ADD_AS_CHILD = 0x4000;  // AddElement under the current element
constexpr uint32_t ESCAPE_QUOTES = 0x100;  // EscapeText also escapes ' and "

namespace varo {
// A short English description of a status code, for logs and diagnostics.
VARO_API const char* DescribeStatus(int32_t status);
}  // namespace varo

#endif  // VARO_CODES_H
