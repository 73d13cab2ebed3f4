// Reading a message into the inspector's model (see message.h).
#include "message.h"

#include <algorithm>

#include "catalogue_view.h"
#include "protocol/utf8.h"
#include "protocol/values.h"
#include "xml/numbers.h"

namespace varo_msg {
namespace {

bool Is(const WString& name, const char* ascii) {
  size_t i = 0;
  for (; ascii[i] != '\0'; ++i)
    if (i >= name.size() || name[i] != static_cast<WChar>(ascii[i])) return false;
  return i == name.size();
}

class TreeReader {
 public:
  // Attribute reads need a current element: the navigation is left on the
  // root. The children of each element come from the records' parent links,
  // which a text cut short (whose open elements are never linked as
  // children) has as well.
  // `storage` keeps the lists' room from message to message.
  TreeReader(CPtcParse& doc, std::vector<std::vector<varo::ElementPos>>& storage)
      : doc_(doc), children_(storage), used_(static_cast<size_t>(doc.GetUsedRecords())) {
    if (children_.size() < used_) children_.resize(used_);
    for (size_t i = 0; i < used_; ++i)
      children_[i].clear();
    doc_.ResetPos();
    doc_.FindElement();
    offsets_.resize(used_);
    for (varo::ElementPos pos = 1; pos < doc.GetUsedRecords(); ++pos) {
      if (!doc.IsLivePos(pos)) continue;
      const CPtcXml::ElementRecord r = doc.GetRecord(pos);
      offsets_[static_cast<size_t>(pos)] = r.offset;
      unended_ = unended_ || (r.flags & REC_UNENDED) != 0;
      if (r.parent >= 0 && r.parent < doc.GetUsedRecords() && r.parent != pos)
        children_[static_cast<size_t>(r.parent)].push_back(pos);
    }
    const auto before = [&](varo::ElementPos a, varo::ElementPos b) {
      return offsets_[static_cast<size_t>(a)] < offsets_[static_cast<size_t>(b)];
    };
    for (size_t i = 0; i < used_; ++i) {
      std::vector<varo::ElementPos>& list = children_[i];
      if (!std::is_sorted(list.begin(), list.end(), before))
        std::stable_sort(list.begin(), list.end(), before);
    }
    if (unended_) Nest(0);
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
    return pos >= 0 && static_cast<size_t>(pos) < used_ ? children_[static_cast<size_t>(pos)]
                                                        : kNone;
  }

  // An element and what it holds. Parameters carry their value escaped
  // twice; everything else once.
  Node Read(varo::ElementPos pos, bool parameter, int depth) {
    Node node;
    node.name = doc_.GetElementName(pos);
    node.offset = offsets_[static_cast<size_t>(pos)];
    node.type = doc_.GetElementAttribute(pos, VARO_W("type"));
    node.typed = !node.type.empty() || HasTypeAttribute(pos);
    const std::vector<varo::ElementPos>& children = Children(pos);
    if (!children.empty()) {
      node.branch = true;
      if (depth >= kMaxDepth) {
        node.cut = true;
        return node;
      }
      node.children.reserve(children.size());
      for (const varo::ElementPos child : children)
        node.children.push_back(Read(child, parameter, depth + 1));
      return node;
    }
    node.value = doc_.GetElementData(pos);
    node.branch = node.value.empty() && Is(node.type, "r");
    // A parameter's value as the library's reads give it back: escaped once
    // more than the text of other elements.
    if (parameter) varo::detail::UnescapeParamValue(node.value);
    return node;
  }

 private:
  // A `type` attribute written empty still counts.
  bool HasTypeAttribute(varo::ElementPos pos) const {
    const CPtcXml::ElementRecord r = doc_.GetRecord(pos);
    const WString& text = doc_.GetDocText();
    const size_t end = std::min<size_t>(text.size(), size_t{r.offset} + r.startTagLength);
    const WString tag = text.substr(std::min<size_t>(r.offset, text.size()), end - r.offset);
    return tag.find(VARO_W(" type=")) != WString::npos;
  }

  CPtcParse& doc_;
  std::vector<std::vector<varo::ElementPos>>& children_;
  size_t used_;
  std::vector<uint32_t> offsets_;
  bool unended_ = false;  // an element that never ends: a text cut short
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
  return varo::detail::ParseSigned(text.c_str());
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
  Reader reader;
  return ReadMessage(text, reader);
}

Message ReadMessage(const WString& text, Reader& parser, const char* forced) {
  Message m;
  m.text = text;
  CPtcParse& doc = parser.object;
  m.wellFormed = doc.ParseMessage(text.c_str()) == PTC_OK;
  m.parse = doc.LastDiagnostic();
  TreeReader reader(doc, parser.children);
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
            m.params.push_back(reader.Read(child, true, 1));
        } else if (Is(partName, "dest") && !m.hasDest) {
          m.hasDest = true;
          m.destOffset = doc.GetRecord(part).offset;
          m.destType = doc.GetElementAttribute(part, VARO_W("type"));
          m.destTyped = !m.destType.empty();
          for (const varo::ElementPos child : reader.Children(part))
            m.dest.push_back(reader.Read(child, false, 1));
        } else {
          m.other.push_back(reader.Read(part, false, 1));
        }
      }
    }
  }
  MatchCatalogue(m, forced);
  return m;
}

}  // namespace varo_msg
