// The JSON that build takes (see json_check.h).
#include "json_check.h"

#include <algorithm>
#include <initializer_list>

namespace varo_msg {
namespace {

// Line and column (from 1) of a byte position (from 1, as the parser counts).
std::string Place(const std::string& text, size_t byte, size_t firstLine) {
  size_t line = firstLine, column = 1;
  for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's reason without its own prefix ("[json.exception.parse_error.101] ...").
std::string Reason(const Json::parse_error& e) {
  const std::string what = e.what();
  const size_t column = what.find("column ");
  const size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

bool ParseOne(const std::string& text, size_t firstLine, Json& out, std::string& error) {
  try {
    out = Json::parse(text);
    return true;
  } catch (const Json::parse_error& e) {
    error = "not valid JSON at " + Place(text, e.byte, firstLine) + ": " + Reason(e);
    return false;
  }
}

bool Members(const Json& j, const std::string& path, std::initializer_list<const char*> allowed,
             std::string& error) {
  if (!j.is_object()) {
    error = (path.empty() ? std::string("a message") : path) + " must be a JSON object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const bool known = std::any_of(allowed.begin(), allowed.end(),
                                   [&](const char* name) { return it.key() == name; });
    if (!known) {
      error = (path.empty() ? std::string() : path + ": ") + "unknown member \"" + it.key() + "\"";
      return false;
    }
  }
  return true;
}

// A node list: each a value or a branch, never both.
bool Nodes(const Json& nodes, const std::string& path, bool typed, std::string& error) {
  if (!nodes.is_array()) return true;  // the builder says what it expects
  for (size_t i = 0; i < nodes.size(); ++i) {
    const std::string at = path + "[" + std::to_string(i) + "]";
    const Json& n = nodes[i];
    if (typed ? !Members(n, at, {"name", "type", "value", "children", "field", "unknown", "cut"},
                         error)
              : !Members(n, at, {"name", "value", "children", "field", "unknown", "cut"}, error))
      return false;
    if (n.contains("value") && n.contains("children")) {
      error = at + ": both \"value\" and \"children\": a node is a value or a branch";
      return false;
    }
    if (n.contains("children") && !Nodes(n["children"], at + ".children", typed, error))
      return false;
  }
  return true;
}

}  // namespace

bool ParseMessagesJson(const std::string& text, std::vector<Json>& messages, std::string& error) {
  messages.clear();
  Json whole;
  std::string wholeError;
  if (ParseOne(text, 1, whole, wholeError)) {
    if (whole.is_array()) {
      for (Json& m : whole)
        messages.push_back(std::move(m));
    } else {
      messages.push_back(std::move(whole));
    }
    return true;
  }
  // JSON lines: one value a line.
  size_t line = 0;
  for (size_t at = 0; at <= text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string content = text.substr(at, end - at);
    ++line;
    at = end + 1;
    if (content.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json one;
    if (!ParseOne(content, line, one, error)) {
      if (line == 1 || messages.empty()) error = wholeError;
      return false;
    }
    messages.push_back(std::move(one));
  }
  if (messages.empty()) {
    error = wholeError;
    return false;
  }
  return true;
}

bool CheckMessageJson(const Json& m, std::string& error) {
  if (!Members(m, "",
               {"message", "ver", "cmd", "result", "param", "dest", "data", "torn", "capture"},
               error))
    return false;
  if (m.contains("param") && !Nodes(m["param"], "param", true, error)) return false;
  if (m.contains("dest")) {
    const Json& dest = m["dest"];
    if (!Members(dest, "dest", {"type", "entries"}, error)) return false;
    if (dest.contains("entries") && !Nodes(dest["entries"], "dest.entries", false, error))
      return false;
  }
  return !m.contains("data") || Nodes(m["data"], "data", false, error);
}

}  // namespace varo_msg
