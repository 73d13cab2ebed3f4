// JSON text as dump() writes it (see json_text.h).
#include "json_text.h"

#include <cstdio>

#include "text_out.h"

namespace varo_msg {
namespace {

// A unit that a JSON string escapes (one below 0x20, a quote, a backslash),
// as dump() escapes it.
void PutEscape(TextOut& out, uint32_t c) {
  static const struct {
    char unit;
    const char* escape;
  } kShort[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\t', "\\t"},
                {'\n', "\\n"}, {'\f', "\\f"},  {'\r', "\\r"}};
  for (const auto& e : kShort)
    if (c == static_cast<uint32_t>(e.unit)) {
      out.Put(e.escape, 2);
      return;
    }
  char hex[8];
  (void)std::snprintf(hex, sizeof hex, "\\u%04x", c);
  out.Put(hex, 6);
}

bool Escaped(uint32_t c) {
  return c < 0x20 || c == '"' || c == '\\';
}

void PutString(TextOut& out, const char* text, size_t size) {
  out.Put('"');
  size_t run = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!Escaped(c)) continue;
    out.Put(text + run, i - run);
    run = i + 1;
    PutEscape(out, c);
  }
  out.Put(text + run, size - run);
  out.Put('"');
}

void PutString(TextOut& out, const std::string& text) {
  PutString(out, text.data(), text.size());
}

// Wide text as a JSON string of its UTF-8 (what Utf8 and PutString make of
// it): the units escaped are ASCII, so the runs between them convert alone.
void PutString(TextOut& out, WView text) {
  out.Put('"');
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t c = static_cast<uint32_t>(text[i]);
    if (!Escaped(c)) continue;
    out.Wide(text.substr(run, i - run));
    run = i + 1;
    PutEscape(out, c);
  }
  out.Wide(text.substr(run));
  out.Put('"');
}

// The members of one object, as dump() separates and indents them.
class Members {
 public:
  Members(TextOut& out, bool pretty, size_t indent) : out_(out), pretty_(pretty), indent_(indent) {}
  // Starts the member `key` (one of the form's names, which hold nothing to
  // escape); its value follows.
  TextOut& Key(const char* key) {
    Separate();
    out_.Put('"');
    out_.Put(key);
    out_.Put(pretty_ ? "\": " : "\":");
    return out_;
  }
  // The same for any key.
  TextOut& Key(const std::string& key) {
    Separate();
    PutString(out_, key);
    out_.Put(pretty_ ? ": " : ":");
    return out_;
  }
  // `none`: what an object without members is written as ("{}", or "null"
  // for the JSON value that never became an object).
  void Close(const char* none = "{}") {
    if (first_) {
      out_.Put(none);
      return;
    }
    if (pretty_) {
      out_.Put('\n');
      out_.Spaces(indent_);
    }
    out_.Put('}');
  }

 private:
  void Separate() {
    out_.Put(first_ ? (pretty_ ? "{\n" : "{") : (pretty_ ? ",\n" : ","));
    first_ = false;
    if (pretty_) out_.Spaces(indent_ + 2);
  }

  TextOut& out_;
  bool pretty_;
  size_t indent_;
  bool first_ = true;
};

void PutJson(TextOut& out, const Json& j, bool pretty, size_t indent);

void PutNodes(TextOut& out, const std::vector<Node>& nodes, bool pretty, size_t indent);

// A node as NodeJson makes it: name, type, children or value, field,
// unknown, cut.
void PutNode(TextOut& out, const Node& n, bool pretty, size_t indent) {
  Members m(out, pretty, indent);
  PutString(m.Key("name"), n.name);
  if (n.typed) PutString(m.Key("type"), n.type);
  if (n.branch)
    PutNodes(m.Key("children"), n.children, pretty, indent + 2);
  else
    PutString(m.Key("value"), n.value);
  if (n.field != nullptr) {
    const char* member = n.field->member;
    PutString(m.Key("field"), member, std::strlen(member));
  }
  if (n.unknown) m.Key("unknown").Put("true", 4);
  if (n.cut) m.Key("cut").Put("true", 4);
  m.Close();
}

void PutNodes(TextOut& out, const std::vector<Node>& nodes, bool pretty, size_t indent) {
  if (nodes.empty()) {
    out.Put("[]", 2);
    return;
  }
  out.Put(pretty ? "[\n" : "[");
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) out.Put(pretty ? ",\n" : ",");
    if (pretty) out.Spaces(indent + 2);
    PutNode(out, nodes[i], pretty, indent + 2);
  }
  if (pretty) {
    out.Put('\n');
    out.Spaces(indent);
  }
  out.Put(']');
}

// An envelope code as ToJson writes it: a number, or its text.
void PutCode(TextOut& out, const WString& text, int32_t value, bool command) {
  if (CodeIsNumber(text, value, command))
    out.Number(value);
  else
    PutString(out, WView(text));
}

void PutJson(TextOut& out, const Json& j, bool pretty, size_t indent) {
  const size_t inner = indent + 2;
  switch (j.type()) {
    case Json::value_t::object: {
      Members m(out, pretty, indent);
      for (auto it = j.begin(); it != j.end(); ++it)
        PutJson(m.Key(it.key()), it.value(), pretty, inner);
      m.Close();
      return;
    }
    case Json::value_t::array: {
      if (j.empty()) {
        out.Put("[]", 2);
        return;
      }
      out.Put(pretty ? "[\n" : "[");
      bool first = true;
      for (const Json& element : j) {
        if (!first) out.Put(pretty ? ",\n" : ",");
        first = false;
        if (pretty) out.Spaces(inner);
        PutJson(out, element, pretty, inner);
      }
      if (pretty) {
        out.Put('\n');
        out.Spaces(indent);
      }
      out.Put(']');
      return;
    }
    case Json::value_t::string:
      PutString(out, j.get_ref<const std::string&>());
      return;
    default:
      out.Put(j.dump());  // numbers, booleans, null: short, and rare
  }
}

}  // namespace

void AppendMessageJson(const Message& message, const Json& extra, bool pretty, size_t indent,
                       std::string& text) {
  TextOut out(text);
  Members m(out, pretty, indent);
  // The members in ToJson's order.
  if (message.entry != nullptr) {
    const char* name = message.entry->name;
    PutString(m.Key("message"), name, std::strlen(name));
  }
  if (message.hasVer) PutString(m.Key("ver"), WView(message.ver));
  if (message.hasCmd) PutCode(m.Key("cmd"), message.cmdText, message.cmd, true);
  if (message.hasResult) PutCode(m.Key("result"), message.resultText, message.result, false);
  if (message.hasParam) PutNodes(m.Key("param"), message.params, pretty, indent + 2);
  if (message.hasDest) {
    Members dest(m.Key("dest"), pretty, indent + 2);
    if (message.destTyped) PutString(dest.Key("type"), WView(message.destType));
    PutNodes(dest.Key("entries"), message.dest, pretty, indent + 4);
    dest.Close();
  }
  if (!message.other.empty()) PutNodes(m.Key("data"), message.other, pretty, indent + 2);
  for (auto it = extra.begin(); it != extra.end(); ++it)
    PutJson(m.Key(it.key()), it.value(), pretty, indent + 2);
  m.Close("null");  // ToJson of a message without a root makes no object
}

void AppendJson(const Json& j, bool pretty, size_t indent, std::string& text) {
  TextOut out(text);
  PutJson(out, j, pretty, indent);
}

}  // namespace varo_msg
