// Reading the JSON that `varo-msg build` takes: one message object, an array
// of them, or JSON lines (one object a line, as `varo-msg json --lines`
// writes), and refusing what does not describe a message: a member the
// form does not have, a node with both a value and children.
#ifndef VARO_MSG_JSON_CHECK_H
#define VARO_MSG_JSON_CHECK_H

#include <string>
#include <vector>

#include "json_form.h"

namespace varo_msg {

// Parses `text` into the messages it describes. False, with a one-line
// `error` giving the line and column of a syntax error.
bool ParseMessagesJson(const std::string& text, std::vector<Json>& messages, std::string& error);

// Whether `message` uses only the members of the form, each node a value or
// a branch; false with a one-line `error` naming the member by its path
// ("param[0].children[2]: unknown member \"vaule\"").
bool CheckMessageJson(const Json& message, std::string& error);

}  // namespace varo_msg

#endif  // VARO_MSG_JSON_CHECK_H
