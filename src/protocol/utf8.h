// UTF-8 <-> UTF-16 inside the library and its tools: the conversions of
// <varo/codepage.h>, but an allocation that fails throws std::bad_alloc
// instead of giving the empty text, so that the operation that converts
// reports PTC_ERR_MEMORY (through its guard) rather than working on a text
// that lost its content.
#ifndef VARO_PROTOCOL_UTF8_H
#define VARO_PROTOCOL_UTF8_H

#include <cstddef>
#include <string>

#include "varo/types.h"

namespace varo {
namespace detail {

// What varo::Utf8ToWide gives, or std::bad_alloc.
WString DecodeUtf8(const char* bytes, size_t length);
// What varo::WideToUtf8 gives, or std::bad_alloc.
std::string EncodeUtf8(const WChar* text, size_t length);
// The same appended to `out` (a tool writing much text avoids a string per value).
void AppendUtf8(const WChar* text, size_t length, std::string& out);
// The same written at `out`, which has room for 3 bytes a unit; returns the
// end of what it wrote.
char* WriteUtf8(const WChar* text, size_t length, char* out);

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_UTF8_H
