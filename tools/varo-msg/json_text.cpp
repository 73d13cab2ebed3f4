// JSON text as dump() writes it (see json_text.h).
#include "json_text.h"

#include <cstdio>

namespace varo_msg {
namespace {

void AppendString(const std::string& text, std::string& out) {
  out.push_back('"');
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\r':
        out.append("\\r");
        break;
      default: {
        char hex[8];
        (void)std::snprintf(hex, sizeof hex, "\\u%04x", c);
        out.append(hex);
      }
    }
  }
  out.append(text, run, std::string::npos);
  out.push_back('"');
}

// The members of one object, as dump() separates and indents them.
class Members {
 public:
  Members(std::string& out, bool pretty, size_t indent)
      : out_(out), pretty_(pretty), indent_(indent) {}
  // Starts the member `key`; its value follows.
  std::string& Key(const std::string& key) {
    out_.append(first_ ? (pretty_ ? "{\n" : "{") : (pretty_ ? ",\n" : ","));
    first_ = false;
    if (pretty_) out_.append(indent_ + 2, ' ');
    AppendString(key, out_);
    out_.append(pretty_ ? ": " : ":");
    return out_;
  }
  // `none`: what an object without members is written as ("{}", or "null"
  // for the JSON value that never became an object).
  void Close(const char* none = "{}") {
    if (first_) {
      out_.append(none);
      return;
    }
    if (pretty_) out_.append("\n").append(indent_, ' ');
    out_.push_back('}');
  }

 private:
  std::string& out_;
  bool pretty_;
  size_t indent_;
  bool first_ = true;
};

void AppendWide(const WString& text, std::string& out) {
  AppendString(Utf8(text), out);
}

void AppendNodes(const std::vector<Node>& nodes, bool pretty, size_t indent, std::string& out);

// A node as NodeJson makes it: name, type, children or value, field,
// unknown, cut.
void AppendNode(const Node& n, bool pretty, size_t indent, std::string& out) {
  Members m(out, pretty, indent);
  AppendWide(n.name, m.Key("name"));
  if (n.typed) AppendWide(n.type, m.Key("type"));
  if (n.branch)
    AppendNodes(n.children, pretty, indent + 2, m.Key("children"));
  else
    AppendWide(n.value, m.Key("value"));
  if (n.field != nullptr) AppendString(n.field->member, m.Key("field"));
  if (n.unknown) m.Key("unknown").append("true");
  if (n.cut) m.Key("cut").append("true");
  m.Close();
}

void AppendNodes(const std::vector<Node>& nodes, bool pretty, size_t indent, std::string& out) {
  if (nodes.empty()) {
    out.append("[]");
    return;
  }
  out.append(pretty ? "[\n" : "[");
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) out.append(pretty ? ",\n" : ",");
    if (pretty) out.append(indent + 2, ' ');
    AppendNode(nodes[i], pretty, indent + 2, out);
  }
  if (pretty) out.append("\n").append(indent, ' ');
  out.push_back(']');
}

}  // namespace

void AppendMessageJson(const Message& message, const Json& extra, bool pretty, size_t indent,
                       std::string& out) {
  // The envelope as ToJson writes it (its rules for codes are its own), from
  // a message that holds nothing else.
  Message envelope;
  envelope.entry = message.entry;
  envelope.hasVer = message.hasVer;
  envelope.ver = message.ver;
  envelope.hasCmd = message.hasCmd;
  envelope.cmdText = message.cmdText;
  envelope.cmd = message.cmd;
  envelope.hasResult = message.hasResult;
  envelope.resultText = message.resultText;
  envelope.result = message.result;
  const Json head = ToJson(envelope);
  Members m(out, pretty, indent);
  for (auto it = head.begin(); it != head.end(); ++it)
    AppendJson(it.value(), pretty, indent + 2, m.Key(it.key()));
  if (message.hasParam) AppendNodes(message.params, pretty, indent + 2, m.Key("param"));
  if (message.hasDest) {
    Members dest(m.Key("dest"), pretty, indent + 2);
    if (message.destTyped) AppendWide(message.destType, dest.Key("type"));
    AppendNodes(message.dest, pretty, indent + 4, dest.Key("entries"));
    dest.Close();
  }
  if (!message.other.empty()) AppendNodes(message.other, pretty, indent + 2, m.Key("data"));
  for (auto it = extra.begin(); it != extra.end(); ++it)
    AppendJson(it.value(), pretty, indent + 2, m.Key(it.key()));
  m.Close("null");  // ToJson of a message without a root makes no object
}

void AppendJson(const Json& j, bool pretty, size_t indent, std::string& out) {
  const size_t inner = indent + 2;
  switch (j.type()) {
    case Json::value_t::object: {
      if (j.empty()) {
        out.append("{}");
        return;
      }
      out.append(pretty ? "{\n" : "{");
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out.append(pretty ? ",\n" : ",");
        first = false;
        if (pretty) out.append(inner, ' ');
        AppendString(it.key(), out);
        out.append(pretty ? ": " : ":");
        AppendJson(it.value(), pretty, inner, out);
      }
      if (pretty) out.append("\n").append(indent, ' ');
      out.push_back('}');
      return;
    }
    case Json::value_t::array: {
      if (j.empty()) {
        out.append("[]");
        return;
      }
      out.append(pretty ? "[\n" : "[");
      bool first = true;
      for (const Json& element : j) {
        if (!first) out.append(pretty ? ",\n" : ",");
        first = false;
        if (pretty) out.append(inner, ' ');
        AppendJson(element, pretty, inner, out);
      }
      if (pretty) out.append("\n").append(indent, ' ');
      out.push_back(']');
      return;
    }
    case Json::value_t::string:
      AppendString(j.get_ref<const std::string&>(), out);
      return;
    default:
      out.append(j.dump());  // numbers, booleans, null: short, and rare
  }
}

}  // namespace varo_msg
