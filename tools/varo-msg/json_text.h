// Writing JSON text: what nlohmann's dump() writes (indented, or compact),
// appended to a string, many times faster for the inspector's messages.
// Strings must be valid UTF-8 (the inspector's always are).
#ifndef VARO_MSG_JSON_TEXT_H
#define VARO_MSG_JSON_TEXT_H

#include <string>

#include "json_form.h"

namespace varo_msg {

// Appends `json` as dump(2) writes it when `pretty` (its lines indented by
// `indent` more spaces after the first), else as dump() writes it.
void AppendJson(const Json& json, bool pretty, size_t indent, std::string& out);

// Appends what AppendJson(ToJson(message) and then `extra`'s members) would,
// without making the JSON objects of its nodes: the JSON form of many
// messages written fast. The fuzz target holds the two equal on any input.
void AppendMessageJson(const Message& message, const Json& extra, bool pretty, size_t indent,
                       std::string& out);

}  // namespace varo_msg

#endif  // VARO_MSG_JSON_TEXT_H
