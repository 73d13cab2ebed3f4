// JSON to and from messages, and the flat form (see json_form.h).
#include "json_form.h"

#include <map>

#include "catalogue_view.h"
#include "protocol/envelope.h"

namespace varo_msg {
namespace {

Json NodeJson(const Node& n) {
  Json j;
  j["name"] = Utf8(n.name);
  if (n.typed) j["type"] = Utf8(n.type);
  if (n.branch) {
    Json children = Json::array();
    for (const Node& c : n.children)
      children.push_back(NodeJson(c));
    j["children"] = children;
  } else {
    j["value"] = Utf8(n.value);
  }
  if (n.field != nullptr) j["field"] = n.field->member;
  if (n.unknown) j["unknown"] = true;
  if (n.cut) j["cut"] = true;  // holds elements deeper than the inspector reads
  return j;
}

// The command code that StartMessage writes for `code`, by the library's
// own rule (of a code, only a signed byte travels).
int32_t WrittenCommand(int32_t code) {
  return varo::detail::TravellingCommand(code);
}

Json Code(const WString& text, int32_t value, bool command) {
  if (CodeIsNumber(text, value, command)) return value;
  return Utf8(text);
}

// The false result lets a caller set the error and leave in one return statement.
bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// Null both for a missing key and for a value that is no object. The pointer refers into `j`, so
// it must not outlive it.
const Json* Member(const Json& j, const char* name) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(name);
  return it == j.end() ? nullptr : &*it;
}

// When an optional key is missing, `out` keeps what it held and the result is true; callers pass
// an empty string to start with.
bool Text(const Json& j, const char* name, std::string& out, std::string& error, bool required) {
  const Json* v = Member(j, name);
  if (v == nullptr) return !required || Fail(error, std::string("missing \"") + name + "\"");
  if (!v->is_string()) return Fail(error, std::string("\"") + name + "\" must be a string");
  out = v->get<std::string>();
  return true;
}

// Replaces the data of the root's child `name` when it differs from `text`.
void SetEnvelopeText(CPtcParse& doc, const WChar* name, const WString& text) {
  // The search has to start from the top, whatever position earlier edits left. A child that isn't
  // found is passed over without an error.
  doc.ResetPos();
  if (doc.FindPath(name, 0) != PTC_OK) return;
  const varo::ElementPos pos = doc.GetCurrentPos();
  if (doc.GetElementData(pos) != text) doc.SetElementData(pos, text.c_str());
}

// An envelope code of the JSON form: a number, which the library's own
// writer writes, or the text of the element as it stands.
struct EnvelopeCode {
  bool present = false;
  bool isText = false;
  int64_t number = 0;
  WString text;
};

bool ReadEnvelopeCode(const Json& j, const char* name, EnvelopeCode& out, std::string& error) {
  const Json* v = Member(j, name);
  out.present = v != nullptr;
  if (v == nullptr) return true;
  if (v->is_number_integer()) {
    out.number =
        v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX ? INT64_MAX : v->get<int64_t>();
    if (out.number < INT32_MIN || out.number > UINT32_MAX)
      return Fail(error, std::string("\"") + name + "\" outside 32 bits");
    return true;
  }
  if (v->is_string()) {
    out.isText = true;
    out.text = Wide(v->get<std::string>());
    return true;
  }
  return Fail(error, std::string("\"") + name + "\" must be a number or a string");
}

// The envelope for `cmd`. A number is a code, written by StartMessage, and
// refused unless it travels as itself: JSON that says 200 must not give other
// bytes than the library gives for the code 200 (-56). Text is written as
// it stands.
bool StartEnvelope(CPtcParse& doc, const EnvelopeCode& cmd, std::string& error) {
  if (cmd.isText) {
    doc.StartMessage(ReadCode(cmd.text));
    SetEnvelopeText(doc, VARO_W("cmd"), cmd.text);
    return true;
  }
  const std::string given = std::to_string(cmd.number);
  const auto code = static_cast<int32_t>(static_cast<uint32_t>(cmd.number));
  const int32_t written = WrittenCommand(code);
  if (written != cmd.number)
    return Fail(error, "\"cmd\" " + given +
                           " does not travel as itself: the library writes it as " +
                           std::to_string(written) + " (write that, or \"" + given + "\" as text)");
  doc.StartMessage(code);
  return true;
}

// The result code: a number through SetResult (its 32 bits), text as it stands.
void WriteResult(CPtcParse& doc, const EnvelopeCode& result) {
  if (!result.isText) {
    doc.SetResult(static_cast<uint32_t>(result.number));
    return;
  }
  doc.SetResult(static_cast<uint32_t>(ReadCode(result.text)));
  SetEnvelopeText(doc, VARO_W("result"), result.text);
}

bool Params(CPtcParse& doc, const Json& nodes, const WString& prefix, std::string& error,
            int depth) {
  if (!nodes.is_array()) return Fail(error, "\"param\" and \"children\" must be arrays");
  if (depth > 64) return Fail(error, "parameters nested deeper than 64");
  for (const Json& n : nodes) {
    std::string name, type;
    if (!Text(n, "name", name, error, true) || !Text(n, "type", type, error, false)) return false;
    // A name is one element's: a backslash would make it a path of two.
    if (name.find('\\') != std::string::npos) return Fail(error, "not an XML name: " + name);
    const WString path = prefix + Wide(name);
    const WString letter = Wide(type);
    const Json* children = Member(n, "children");
    if (children != nullptr) {
      if (children->is_array() && children->empty()) {
        if (doc.SetParamBranch(path.c_str()) != PTC_OK)
          return Fail(error, "cannot write " + Utf8(path));
      } else if (!Params(doc, *children, path + VARO_W("\\"), error, depth + 1)) {
        return false;
      }
      if (!letter.empty() && letter != VARO_W("r") &&
          doc.FindPath((VARO_W("data\\param\\") + path).c_str(), 0) == PTC_OK)
        doc.SetElementAttribute(doc.GetCurrentPos(), VARO_W("type"), letter.c_str());
      continue;
    }
    std::string value;
    if (!Text(n, "value", value, error, true)) return false;
    const int code = TypeCode(letter);
    if (doc.SetParam(path.c_str(), static_cast<uint8_t>(code >= 0 ? code : PARAM_STRING),
                     Wide(value).c_str()) != PTC_OK)
      return Fail(error, "cannot write " + Utf8(path));
    if (code < 0 && !letter.empty() &&
        doc.FindPath((VARO_W("data\\param\\") + path).c_str(), 0) == PTC_OK)
      doc.SetElementAttribute(doc.GetCurrentPos(), VARO_W("type"), letter.c_str());
  }
  return true;
}

// Untyped elements below the current element, in order.
bool Untyped(CPtcParse& doc, const Json& nodes, std::string& error, int depth) {
  if (!nodes.is_array())
    return Fail(error, "\"data\", \"entries\" and \"children\" must be arrays");
  if (depth > 64) return Fail(error, "elements nested deeper than 64");
  for (const Json& n : nodes) {
    std::string name, value;
    if (!Text(n, "name", name, error, true)) return false;
    const Json* children = Member(n, "children");
    // A leaf must have a value. With "children" present, "value" is not read and the element is
    // added with empty text.
    if (children == nullptr && !Text(n, "value", value, error, true)) return false;
    if (!doc.AddElement(Wide(name).c_str(), Wide(value).c_str(), ADD_AS_CHILD))
      return Fail(error, "cannot add the element " + name);
    if (children != nullptr && !children->empty()) {
      // Entering and leaving must pair up, or the next sibling would land at the wrong level. On
      // an error the position stays inside, which does no harm because BuildFromJson then gives up
      // the document.
      doc.IntoElement();
      if (!Untyped(doc, *children, error, depth + 1)) return false;
      doc.OutOfElement();
    }
  }
  return true;
}

void FlatNodes(const std::vector<Node>& nodes, const std::string& prefix, bool typed,
               std::vector<std::pair<std::string, std::string>>& out) {
  // Counts names among these siblings only. The first keeps its bare name and later ones are
  // numbered: a, a, b under "param" become param\a, param\a#2 and param\b. A branch with children
  // gives no line of its own, only those of its descendants.
  std::map<std::string, int> seen;
  for (const Node& n : nodes) {
    std::string name = Utf8(n.name);
    const int count = ++seen[name];
    if (count > 1) name += "#" + std::to_string(count);
    const std::string path = prefix + "\\" + name;
    const std::string type = typed ? "[" + (n.typed ? Utf8(n.type) : std::string("-")) + "] " : "";
    if (n.branch) {
      if (n.children.empty()) out.emplace_back(path, type + "(empty)");
      FlatNodes(n.children, path, typed, out);
    } else {
      out.emplace_back(path, type + Utf8(n.value));
    }
  }
}

}  // namespace

bool CodeIsNumber(const WString& text, int32_t value, bool command) {
  return CPtcXml::FormatInt(value) == text && (!command || WrittenCommand(value) == value);
}

Json ToJson(const Message& m) {
  Json j;
  if (m.entry != nullptr) j["message"] = m.entry->name;
  if (m.hasVer) j["ver"] = Utf8(m.ver);
  if (m.hasCmd) j["cmd"] = Code(m.cmdText, m.cmd, true);
  if (m.hasResult) j["result"] = Code(m.resultText, m.result, false);
  if (m.hasParam) {
    Json params = Json::array();
    for (const Node& n : m.params)
      params.push_back(NodeJson(n));
    j["param"] = params;
  }
  if (m.hasDest) {
    Json dest;
    if (m.destTyped) dest["type"] = Utf8(m.destType);
    Json entries = Json::array();
    for (const Node& n : m.dest)
      entries.push_back(NodeJson(n));
    dest["entries"] = entries;
    j["dest"] = dest;
  }
  if (!m.other.empty()) {
    Json other = Json::array();
    for (const Node& n : m.other)
      other.push_back(NodeJson(n));
    j["data"] = other;
  }
  return j;
}

bool BuildFromJson(const Json& j, std::string& bytes, std::string& error) {
  if (!j.is_object()) return Fail(error, "a message must be a JSON object");
  EnvelopeCode cmd, result;
  if (!ReadEnvelopeCode(j, "cmd", cmd, error) || !ReadEnvelopeCode(j, "result", result, error))
    return false;
  if (!cmd.present) return Fail(error, "missing \"cmd\"");
  std::string ver;
  if (!Text(j, "ver", ver, error, false)) return false;
  CPtcParse doc;
  if (!StartEnvelope(doc, cmd, error)) return false;
  if (result.present) WriteResult(doc, result);
  if (Member(j, "ver") != nullptr) SetEnvelopeText(doc, VARO_W("ver"), Wide(ver));
  if (const Json* params = Member(j, "param")) {
    if (params->is_array() && params->empty()) {
      // An empty data\param: the element alone (a path names no element).
      doc.ResetPos();
      if (doc.FindPath(VARO_W("data"), 0) != PTC_OK) return Fail(error, "no data element");
      doc.AddElement(VARO_W("param"), nullptr, ADD_AS_CHILD);
    } else if (!Params(doc, *params, WString(), error, 1)) {
      return false;
    }
  }
  if (const Json* dest = Member(j, "dest")) {
    std::string type;
    if (!Text(*dest, "type", type, error, false)) return false;
    doc.ResetPos();
    if (doc.FindPath(VARO_W("data"), 0) != PTC_OK) return Fail(error, "no data element");
    doc.AddElement(VARO_W("dest"), nullptr, ADD_AS_CHILD);
    doc.IntoElement();
    if (Member(*dest, "type") != nullptr)
      doc.SetElementAttribute(doc.GetCurrentPos(), VARO_W("type"), Wide(type).c_str());
    if (const Json* entries = Member(*dest, "entries"))
      if (!Untyped(doc, *entries, error, 1)) return false;
  }
  if (const Json* other = Member(j, "data")) {
    doc.ResetPos();
    if (doc.FindPath(VARO_W("data"), 0) != PTC_OK) return Fail(error, "no data element");
    if (!Untyped(doc, *other, error, 1)) return false;
  }
  std::vector<char> buffer(doc.GetDocText().size() * 2 + 64);
  uint32_t length = static_cast<uint32_t>(buffer.size());
  const int32_t status = doc.SerializeAnsi(buffer.data(), length);
  if (status != PTC_OK)
    return Fail(error, std::string("cannot serialize: ") + varo::DescribeStatus(status));
  bytes.assign(buffer.data(), length);
  return true;
}

std::vector<std::pair<std::string, std::string>> Flatten(const Message& m) {
  std::vector<std::pair<std::string, std::string>> out;
  if (m.hasVer) out.emplace_back("ver", Utf8(m.ver));
  if (m.hasCmd) out.emplace_back("cmd", Utf8(m.cmdText));
  if (m.hasResult) out.emplace_back("result", Utf8(m.resultText));
  if (m.hasDest) {
    // Written even when dest has no entries, so its presence shows.
    out.emplace_back("dest@type", m.destTyped ? Utf8(m.destType) : std::string("(none)"));
    FlatNodes(m.dest, "dest", false, out);
  }
  FlatNodes(m.params, "param", true, out);
  for (const Node& other : m.other)
    FlatNodes({other}, "data", false, out);
  return out;
}

}  // namespace varo_msg
