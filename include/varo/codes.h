/// @file
/// Status codes, command codes, parameter type codes, element-record flags,
/// editing options and size limits.
#ifndef VARO_CODES_H
#define VARO_CODES_H

#include <cstdint>

#include "varo/export.h"

/// @name Status codes
/// Returned by every operation (the Base64 codec alone returns 1 or 0). An
/// operation stops at its first failing step and returns that step's status
/// unless its own comment maps it; what it wrote before stays written.
/// varo::DescribeStatus gives each in words, the object's LastDiagnostic()
/// the value and the place it concerns.
/// @{

/// Success.
constexpr int32_t PTC_OK = 0x0;
/// Input that cannot be taken over: the ANSI text of a heartbeat that does not
/// convert, a list position given by the caller that does not exist.
constexpr int32_t PTC_ERR_CONVERT = 0x1;
/// An item of a list lacks one of its values (USB devices, desktop links).
constexpr int32_t PTC_ERR_ITEM = 0x3;
/// A null pointer argument, or a length, count or capacity of 0, checked before
/// anything is touched; also a program-control list too long for its byte
/// buffer, and a value that a builder refuses because its reader could not
/// read it back.
constexpr int32_t PTC_ERR_PARAM = 0x10;
/// The caller's buffer or record array is too small. A message that does not
/// fit a buffer of 4 bytes or more leaves the size it needs, NUL included, in
/// the buffer's first 4 bytes (machine byte order).
constexpr int32_t PTC_ERR_BUFFER = 0x11;
/// Memory ran out, or a text or message lies beyond varo::kMaxTextUnits or
/// varo::kMaxMessageBytes.
constexpr int32_t PTC_ERR_MEMORY = 0x12;
/// An address-range index that is odd (CSrvProtocol::GetIPSeg).
constexpr int32_t PTC_ERR_SEGMENT = 0x13;
/// The message carries another command code than the operation expects.
constexpr int32_t PTC_ERR_CMD = 0x1000001;
/// A required value is absent, empty or too long for its field; also
/// CSrvProtocol::GetProtocolHeadInfo of a message without destination list.
constexpr int32_t PTC_ERR_MISSING = 0x1000101;
/// A value outside its allowed range or that cannot be converted.
constexpr int32_t PTC_ERR_VALUE = 0x1000102;
/// An element on a parameter path is absent; for the destination reads, the
/// message has no destination list.
constexpr int32_t PTC_ERR_PATH = 0x1000104;
/// The text is not well formed, the `cmd` or `result` element is absent, a
/// destination index lies past the list's end, or a list answer holds no item.
constexpr int32_t PTC_ERR_NODE = 0x1000105;
/// @}

/// @name Command codes
/// The codes that the library writes or expects itself; every other message
/// carries a code of the caller's choice.
/// @{

/// Search request (CCltProtocol::SetSearchRequestParam).
constexpr int32_t CMD_SEARCH = 1;
/// Terminal announcement (CCltProtocol::SetNotifyParam).
constexpr int32_t CMD_NOTIFY = 5;
/// Terminal heartbeat (CCltProtocol::SetHeartBeatParam, GetHeartBeatInfo).
constexpr int32_t CMD_HEARTBEAT = 9;
/// Base data, hardware and template queries and their answers.
constexpr int32_t CMD_TERM_QUERY = 16;
/// Installed-software query and its answer.
constexpr int32_t CMD_SW_INFO = 32;
/// Process list (CCltProtocol::SetTermProcessParam, GetAllProcessParam).
constexpr int32_t CMD_PROCESS_LIST = 40;
/// Remote shutdown (CCltProtocol::SetRmtShutDownParam).
constexpr int32_t CMD_SHUTDOWN = 48;
/// @}

/// @name Parameter type codes
/// Each parameter element carries its type as a one-letter attribute.
/// @{

/// Wire letter "r": a branch that holds further parameters.
constexpr uint8_t PARAM_BRANCH = 0;
/// Wire letter "s": a text value.
constexpr uint8_t PARAM_STRING = 1;
/// Wire letter "i": a signed decimal integer.
constexpr uint8_t PARAM_INT = 2;
/// Wire letter "f": a floating-point value.
constexpr uint8_t PARAM_FLOAT = 3;
/// Wire letter "b": "0" or "1".
constexpr uint8_t PARAM_BOOL = 4;
/// Wire letter "o": a list of option children.
constexpr uint8_t PARAM_OPTION = 5;
/// @}

namespace varo {
/// The most units a document text holds, parsed or edited: a longer one is
/// refused with PTC_ERR_MEMORY before anything is touched.
constexpr uint32_t kMaxTextUnits = 0x7FFFFFFFu;
/// The most bytes a message takes in the ANSI code page, its NUL included
/// (capacities compare as signed 32-bit numbers, so no buffer can take more):
/// beyond it the serializers return PTC_ERR_MEMORY and write nothing.
constexpr uint32_t kMaxMessageBytes = 0x7FFFFFFFu;
}  // namespace varo

/// @name Element record flags
/// Bits of ElementRecord::flags (CPtcXml::GetRecord).
/// @{

/// The element is the first child of its parent.
constexpr uint32_t REC_FIRST_CHILD = 0x80000;
/// The parser closed the element without an end tag.
constexpr uint32_t REC_UNENDED = 0x100000;
/// The parse met a problem at this element.
constexpr uint32_t REC_PARSE_ERROR = 0x800000;
/// @}

/// @name Editing options
/// @{

/// CPtcXml::AddElement adds the element as the last child of the current
/// element instead of after it.
constexpr uint32_t ADD_AS_CHILD = 0x4000;
/// CPtcXml::EscapeText also escapes ' and ".
constexpr uint32_t ESCAPE_QUOTES = 0x100;
/// @}

namespace varo {
/// A short English description of a status code, for logs and diagnostics;
/// "unknown status" for a value that is none of the PTC_* codes. Never null.
VARO_API const char* DescribeStatus(int32_t status);
}  // namespace varo

#endif  // VARO_CODES_H
