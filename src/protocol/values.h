// Reading a parameter's value as the library's reads give it back, for the
// tools that walk a message's elements themselves (the inspector).
#ifndef VARO_PROTOCOL_VALUES_H
#define VARO_PROTOCOL_VALUES_H

#include "varo/types.h"

namespace varo {
namespace detail {

// Undoes, in place, the second escaping of a parameter's value: `text` is the
// element's data as the engine decodes it (CPtcXml::GetElementData); the
// result is what GetParam and the typed reads give back.
void UnescapeParamValue(WString& text);

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_VALUES_H
