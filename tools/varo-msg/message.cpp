// Reading a message into the inspector's model (see message.h).
#include "message.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "catalogue_view.h"
#include "protocol/document.h"
#include "protocol/utf8.h"
#include "xml/numbers.h"

namespace varo_msg {
namespace {

bool Is(WView name, const char* ascii) {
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
  // children) has as well. Names and values point into `m`'s store, which
  // keeps a copy of the text and what decoding made of the values.
  TreeReader(CPtcParse& object, Reader& reader, Message& m)
      : object_(object),
        doc_(varo::detail::Own(object).xml),
        children_(reader.children),
        room_(reader.room),
        store_(m.store),
        used_(static_cast<size_t>(doc_.GetUsedRecords())) {
    const WString& text = doc_.GetDocText();
    // Decoded values are never longer than their text: one block for all.
    store_.Reserve(2 * text.size());
    text_ = store_.Keep(text);
    if (children_.size() < used_) children_.resize(used_);
    for (size_t i = 0; i < used_; ++i)
      children_[i].clear();
    object_.ResetPos();
    object_.FindElement();
    for (varo::ElementPos pos = 1; pos < doc_.GetUsedRecords(); ++pos) {
      if (!doc_.IsLivePos(pos)) continue;
      const varo::detail::ElementRecord& r = doc_.GetRecord(pos);
      unended_ = unended_ || (r.flags & REC_UNENDED) != 0;
      if (r.parent >= 0 && r.parent < doc_.GetUsedRecords() && r.parent != pos)
        children_[static_cast<size_t>(r.parent)].push_back(pos);
    }
    const auto before = [&](varo::ElementPos a, varo::ElementPos b) {
      return doc_.GetRecord(a).offset < doc_.GetRecord(b).offset;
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
    // For top-level A and B unended and C ended, A is kept, B moves into A and C into B. Nothing
    // is taken off `open`, since an unended element runs to the end of the text. The loop may
    // append to other lists while reading this one, because children_ itself is not resized.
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

  WView Name(varo::ElementPos pos) { return Kept(varo::detail::ElementName(doc_, pos)); }
  uint32_t Offset(varo::ElementPos pos) const { return doc_.GetRecord(pos).offset; }

  // An element and what it holds. Parameters carry their value escaped
  // twice; everything else once.
  void Read(varo::ElementPos pos, bool parameter, int depth, Node& node) {
    const std::vector<varo::ElementPos>& children = Children(pos);
    varo::detail::ElementParts parts;
    varo::detail::ReadElementParts(doc_, pos, children.empty(), parameter, typeRoom_, room_, parts);
    node.name = Kept(parts.name);
    node.offset = Offset(pos);
    node.type = Kept(parts.type);
    node.typed = !node.type.empty() || HasTypeAttribute(pos);
    if (!children.empty()) {
      node.branch = true;
      if (depth >= kMaxDepth) {
        node.cut = true;
        return;
      }
      ReadAll(children, parameter, depth + 1, node.children);
      return;
    }
    // A parameter's value as the library's reads give it back: escaped once
    // more than the text of other elements.
    node.value = Kept(parts.value);
    node.branch = node.value.empty() && Is(node.type, "r");
  }

  // The text of an envelope value.
  WString Data(varo::ElementPos pos) {
    return WString(varo::detail::ElementValue(doc_, pos, false, room_));
  }

  void ReadAll(const std::vector<varo::ElementPos>& positions, bool parameter, int depth,
               std::vector<Node>& nodes) {
    nodes.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
      Read(positions[i], parameter, depth, nodes[i]);
  }

 private:
  // `view` as the store holds it: the same units of the store's copy of the
  // text, or a copy of the decoded units.
  WView Kept(WView view) {
    const WString& text = doc_.GetDocText();
    const std::less_equal<const WChar*> notAfter;
    if (view.empty()) return WView();
    if (notAfter(text.data(), view.data()) &&
        notAfter(view.data() + view.size(), text.data() + text.size()))
      return text_.substr(static_cast<size_t>(view.data() - text.data()), view.size());
    return store_.Keep(view);
  }

  // A `type` attribute written empty still counts.
  bool HasTypeAttribute(varo::ElementPos pos) const {
    const varo::detail::ElementRecord& r = doc_.GetRecord(pos);
    const WView text = doc_.GetDocText();
    const size_t start = std::min<size_t>(r.offset, text.size());
    const size_t end = std::min<size_t>(text.size(), size_t{r.offset} + r.startTagLength);
    return end > start && text.substr(start, end - start).find(VARO_W(" type=")) != WView::npos;
  }

  CPtcParse& object_;
  const varo::detail::XmlDocument& doc_;  // the engine of the object's document
  std::vector<std::vector<varo::ElementPos>>& children_;
  WString& room_;
  WString typeRoom_;  // a type attribute being decoded (rare)
  TextStore& store_;
  WView text_;  // the store's copy of the text
  size_t used_;
  bool unended_ = false;  // an element that never ends: a text cut short
};

}  // namespace

void TextStore::Reserve(size_t units) {
  if (room_ - used_ >= units) return;
  blocks_.emplace_back(new WChar[units]);
  used_ = 0;
  room_ = units;
}

WView TextStore::Keep(WView text) {
  if (text.empty()) return WView();
  if (room_ - used_ < text.size()) Reserve(std::max<size_t>(text.size(), 256));
  WChar* at = blocks_.back().get() + used_;
  std::memcpy(at, text.data(), text.size() * sizeof(WChar));
  used_ += text.size();
  return WView(at, text.size());
}

// The library's own conversions, which throw when memory runs out (the
// exported ones would give the empty text, and the tool would show it).
std::string Utf8(WView text) {
  return varo::detail::EncodeUtf8(text.data(), text.size());
}

WString Wide(const std::string& utf8) {
  return varo::detail::DecodeUtf8(utf8.data(), utf8.size());
}

int32_t ReadCode(const WString& text) {
  return varo::detail::ParseSigned(text.c_str());
}

WString JoinPath(const std::vector<WView>& names) {
  WString out;
  for (const WView name : names) {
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
  return ReadMessage(WString(text), parser, forced);
}

Message ReadMessage(WString&& text, Reader& parser, const char* forced) {
  Message m;
  m.text = std::move(text);
  CPtcParse& doc = parser.object;
  m.wellFormed = doc.ParseMessage(m.text.c_str()) == PTC_OK;
  m.parse = doc.LastDiagnostic();
  TreeReader reader(doc, parser, m);
  if (reader.Children(0).empty()) return m;
  const varo::ElementPos root = reader.Children(0).front();
  m.hasRoot = true;
  m.rootName = reader.Name(root);
  for (const varo::ElementPos pos : reader.Children(root)) {
    const WView name = reader.Name(pos);
    const uint32_t offset = reader.Offset(pos);
    if (Is(name, "ver") && !m.hasVer) {
      m.hasVer = true;
      m.ver = reader.Data(pos);
      m.verOffset = offset;
    } else if (Is(name, "cmd") && !m.hasCmd) {
      m.hasCmd = true;
      m.cmdText = reader.Data(pos);
      m.cmd = ReadCode(m.cmdText);
      m.cmdOffset = offset;
    } else if (Is(name, "result") && !m.hasResult) {
      m.hasResult = true;
      m.resultText = reader.Data(pos);
      m.result = ReadCode(m.resultText);
      m.resultOffset = offset;
    } else if (Is(name, "data")) {
      for (const varo::ElementPos part : reader.Children(pos)) {
        const WView partName = reader.Name(part);
        if (Is(partName, "param") && !m.hasParam) {
          m.hasParam = true;
          reader.ReadAll(reader.Children(part), true, 1, m.params);
        } else if (Is(partName, "dest") && !m.hasDest) {
          m.hasDest = true;
          m.destOffset = reader.Offset(part);
          m.destType = doc.GetElementAttribute(part, VARO_W("type"));
          m.destTyped = !m.destType.empty();
          reader.ReadAll(reader.Children(part), false, 1, m.dest);
        } else {
          m.other.emplace_back();
          reader.Read(part, false, 1, m.other.back());
        }
      }
    }
  }
  MatchCatalogue(m, forced);
  return m;
}

}  // namespace varo_msg
