// Reading a message into the inspector's model (see message.h).
#include "message.h"

#include <algorithm>

#include "catalogue_view.h"
#include "protocol/utf8.h"

namespace varo_msg {
namespace {

// Deeper trees are read this far: enough for every message, and a bound on
// the recursion for hostile input.
constexpr int kMaxDepth = 64;

bool Is(const WString& name, const char* ascii) {
  size_t i = 0;
  for (; ascii[i] != '\0'; ++i)
    if (i >= name.size() || name[i] != static_cast<WChar>(ascii[i])) return false;
  return i == name.size();
}

class Reader {
 public:
  // Attribute reads need a current element: the navigation is left on the
  // root. The children of each element come from the records' parent links,
  // which a text cut short (whose open elements are never linked as
  // children) has as well.
  explicit Reader(CPtcParse& doc)
      : doc_(doc), children_(static_cast<size_t>(doc.GetUsedRecords())) {
    doc_.ResetPos();
    doc_.FindElement();
    for (varo::ElementPos pos = 1; pos < doc.GetUsedRecords(); ++pos) {
      if (!doc.IsLivePos(pos)) continue;
      const varo::ElementPos parent = doc.GetRecord(pos).parent;
      if (parent >= 0 && parent < doc.GetUsedRecords() && parent != pos)
        children_[static_cast<size_t>(parent)].push_back(pos);
    }
    for (std::vector<varo::ElementPos>& list : children_)
      std::stable_sort(list.begin(), list.end(), [&](varo::ElementPos a, varo::ElementPos b) {
        return doc_.GetRecord(a).offset < doc_.GetRecord(b).offset;
      });
    Nest(0);
  }

  // The parser closes an element that never ends where its parent ends, so
  // what a cut-off text held after its start follows it as siblings: they
  // are taken back as its children, as the text meant them.
  void Nest(varo::ElementPos parent) {
    std::vector<varo::ElementPos> kept;
    std::vector<varo::ElementPos> open;  // unended elements, innermost last
    for (const varo::ElementPos pos : children_[static_cast<size_t>(parent)]) {
      if (open.empty()) {
        kept.push_back(pos);
      } else {
        children_[static_cast<size_t>(open.back())].push_back(pos);
      }
      if ((doc_.GetRecord(pos).flags & REC_UNENDED) != 0 &&
          children_[static_cast<size_t>(pos)].empty())
        open.push_back(pos);
    }
    children_[static_cast<size_t>(parent)] = kept;
  }

  // The children of the element at pos (0: the top-level elements), in document order.
  const std::vector<varo::ElementPos>& Children(varo::ElementPos pos) const {
    static const std::vector<varo::ElementPos> kNone;
    return pos >= 0 && static_cast<size_t>(pos) < children_.size()
               ? children_[static_cast<size_t>(pos)]
               : kNone;
  }

  // An element and what it holds. Parameters carry their value escaped
  // twice; everything else once.
  Node Read(varo::ElementPos pos, bool parameter, int depth, WString path) {
    Node node;
    node.name = doc_.GetElementName(pos);
    node.offset = doc_.GetRecord(pos).offset;
    node.type = doc_.GetElementAttribute(pos, VARO_W("type"));
    node.typed = !node.type.empty() || HasTypeAttribute(pos);
    const std::vector<varo::ElementPos> children = Children(pos);
    if (!children.empty() && depth < kMaxDepth) {
      node.branch = true;
      for (const varo::ElementPos child : children)
        node.children.push_back(
            Read(child, parameter, depth + 1, path + VARO_W("\\") + doc_.GetElementName(child)));
      return node;
    }
    const WString data = doc_.GetElementData(pos);
    node.branch = children.empty() && data.empty() && Is(node.type, "r");
    node.value = parameter ? ParameterValue(pos, path, data) : data;
    return node;
  }

 private:
  // A parameter's value as the library's reads unescape it, when its path
  // names this element (the first of its name); else undone here.
  WString ParameterValue(varo::ElementPos pos, const WString& path, const WString& data) {
    const WString full = VARO_W("data\\param\\") + path;
    doc_.ResetPos();
    const bool first = doc_.FindPath(full.c_str(), 0) == PTC_OK && doc_.GetCurrentPos() == pos;
    doc_.ResetPos();
    doc_.FindElement();
    if (first) {
      std::vector<WChar> buffer(data.size() + 2);
      uint8_t type = 0;
      if (doc_.GetParam(path.c_str(), type, buffer.data(), static_cast<int32_t>(buffer.size())) ==
          PTC_OK)
        return WString(buffer.data());
    }
    return UnescapeValue(data);
  }

  // A `type` attribute written empty still counts.
  bool HasTypeAttribute(varo::ElementPos pos) const {
    const CPtcXml::ElementRecord r = doc_.GetRecord(pos);
    const WString& text = doc_.GetDocText();
    const size_t end = std::min<size_t>(text.size(), size_t{r.offset} + r.startTagLength);
    const WString tag = text.substr(std::min<size_t>(r.offset, text.size()), end - r.offset);
    return tag.find(VARO_W(" type=")) != WString::npos;
  }

  CPtcParse& doc_;
  std::vector<std::vector<varo::ElementPos>> children_;
};

}  // namespace

// The library's own conversions, which throw when memory runs out (the
// exported ones would give the empty text, and the tool would show it).
std::string Utf8(const WString& text) {
  return varo::detail::EncodeUtf8(text.data(), text.size());
}

WString Wide(const std::string& utf8) {
  return varo::detail::DecodeUtf8(utf8.data(), utf8.size());
}

int32_t ReadCode(const WString& text) {
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

WString UnescapeValue(const WString& text) {
  WString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const size_t semi = text.find(WChar(';'), i);
    if (semi == WString::npos || semi - i > 10) {
      out.push_back(text[i]);
      continue;
    }
    const WString name = text.substr(i + 1, semi - i - 1);
    uint32_t cp = 0;
    bool ok = true;
    if (Is(name, "lt")) {
      cp = '<';
    } else if (Is(name, "gt")) {
      cp = '>';
    } else if (Is(name, "amp")) {
      cp = '&';
    } else if (Is(name, "quot")) {
      cp = '"';
    } else if (Is(name, "apos")) {
      cp = '\'';
    } else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      ok = name.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; ok && k < name.size(); ++k) {
        const WChar c = name[k];
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        ok = digit >= 0 && cp <= 0x10FFFF;
        cp = cp * (hex ? 16u : 10u) + static_cast<uint32_t>(digit);
      }
      ok = ok && cp != 0 && cp <= 0x10FFFF;
    } else {
      ok = false;
    }
    if (!ok) {
      out.push_back(text[i]);
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<WChar>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<WChar>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<WChar>(cp));
    }
    i = semi;
  }
  return out;
}

WString JoinPath(const std::vector<WString>& names) {
  WString out;
  for (const WString& name : names) {
    if (!out.empty()) out.push_back(WChar('\\'));
    out += name;
  }
  return out;
}

void LineColumn(const WString& text, uint32_t offset, uint32_t& line, uint32_t& column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

Message ReadMessage(const WString& text) {
  Message m;
  m.text = text;
  CPtcParse doc;
  m.wellFormed = doc.ParseMessage(text.c_str()) == PTC_OK;
  m.parse = doc.LastDiagnostic();
  Reader reader(doc);
  if (reader.Children(0).empty()) return m;
  const varo::ElementPos root = reader.Children(0).front();
  m.hasRoot = true;
  m.rootName = doc.GetElementName(root);
  for (const varo::ElementPos pos : reader.Children(root)) {
    const WString name = doc.GetElementName(pos);
    const uint32_t offset = doc.GetRecord(pos).offset;
    if (Is(name, "ver") && !m.hasVer) {
      m.hasVer = true;
      m.ver = doc.GetElementData(pos);
      m.verOffset = offset;
    } else if (Is(name, "cmd") && !m.hasCmd) {
      m.hasCmd = true;
      m.cmdText = doc.GetElementData(pos);
      m.cmd = ReadCode(m.cmdText);
      m.cmdOffset = offset;
    } else if (Is(name, "result") && !m.hasResult) {
      m.hasResult = true;
      m.resultText = doc.GetElementData(pos);
      m.result = ReadCode(m.resultText);
      m.resultOffset = offset;
    } else if (Is(name, "data")) {
      for (const varo::ElementPos part : reader.Children(pos)) {
        const WString partName = doc.GetElementName(part);
        if (Is(partName, "param") && !m.hasParam) {
          m.hasParam = true;
          for (const varo::ElementPos child : reader.Children(part))
            m.params.push_back(reader.Read(child, true, 1, doc.GetElementName(child)));
        } else if (Is(partName, "dest") && !m.hasDest) {
          m.hasDest = true;
          m.destOffset = doc.GetRecord(part).offset;
          m.destType = doc.GetElementAttribute(part, VARO_W("type"));
          m.destTyped = !m.destType.empty();
          for (const varo::ElementPos child : reader.Children(part))
            m.dest.push_back(reader.Read(child, false, 1, WString()));
        } else {
          m.other.push_back(reader.Read(part, false, 1, WString()));
        }
      }
    }
  }
  MatchCatalogue(m);
  return m;
}

}  // namespace varo_msg
