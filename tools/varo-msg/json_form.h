// The JSON form of a message (schema in the README's Inspector section), the
// reverse (JSON to message bytes through the generic message calls), and
// the flat list of values by path that `diff` compares.
#ifndef VARO_MSG_JSON_FORM_H
#define VARO_MSG_JSON_FORM_H

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "message.h"

namespace varo_msg {

using Json = nlohmann::ordered_json;

Json ToJson(const Message& message);

// Whether the JSON form writes an envelope code as a number: when its text
// is the number's canonical form, and with `command` only for a code that
// StartMessage writes as it is, so that the number builds the same bytes.
// Else the code is written as its text.
bool CodeIsNumber(const WString& text, int32_t value, bool command);

// Builds the message that `json` describes and serializes it to ANSI bytes
// with the terminating NUL, as GetProtocolBuf gives them. False, with a
// one-line reason in `error`, for JSON that does not describe a message.
bool BuildFromJson(const Json& json, std::string& bytes, std::string& error);

// Every value of the message by path ("param\prm_ie\item1\home_page"), in
// document order, with its type letter and text; a repeated name is
// numbered ("d#2").
std::vector<std::pair<std::string, std::string>> Flatten(const Message& message);

}  // namespace varo_msg

#endif  // VARO_MSG_JSON_FORM_H
