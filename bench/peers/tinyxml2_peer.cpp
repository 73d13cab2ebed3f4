// The jobs with tinyxml2: one XMLDocument reused between messages, element
// navigation with FirstChildElement / NextSiblingElement, and the XMLPrinter
// in compact mode as a streaming writer (no document built for output).
#include <tinyxml2.h>

#include <cstring>
#include <vector>

#include "peers/contestant.h"
#include "peers/peer_support.h"
#include "varo/codes.h"

namespace varo_bench {
namespace {

using namespace peers;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// Null counts as empty, since an absent attribute comes back from tinyxml2 as a null pointer.
size_t Length(const char* text) {
  return text != nullptr ? std::strlen(text) : 0;
}

// GetText gives null for an element that has no text at its start, such as <a/>; callers get an
// empty string instead. The element itself must not be null.
const char* Text(const XMLElement* element) {
  const char* text = element->GetText();
  return text != nullptr ? text : "";
}

// The compact printer, with one addition: text written as it is, for values
// that are in their wire form already and for the line breaks of the layout.
class RawPrinter final : public tinyxml2::XMLPrinter {
 public:
  // Without a FILE the printer collects its output in memory, where CStr finds it.
  RawPrinter() : XMLPrinter(nullptr, true) {}
  // An opened element keeps its start tag unfinished so that attributes can follow. Sealing writes
  // the pending '>', so attributes must be pushed before this call. It happens for a length of 0
  // too, which makes an empty value come out as <key ...></key> and not as <key .../>.
  void Raw(const char* text, size_t length) {
    SealElementIfJustOpened();
    Write(text, length);
  }
  void Line() { Raw("\r\n", 2); }
};

// Writes a parsed document (entities left raw) again in the library's layout:
// the declaration directly before the root, every further element on a line of
// its own, an element holding only text on one line, CR LF line ends.
void Print(const XMLNode* node, Buffer<char>& out) {
  // Works by recursion: an element writes its start tag, hands each child to Print and writes its
  // end tag, while the other node kinds write only themselves. Line breaks around a node are left
  // to whoever called for it.
  if (const XMLElement* e = node->ToElement()) {
    const size_t nameLength = std::strlen(e->Name());
    out.Append('<');
    out.Append(e->Name(), nameLength);
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
      out.Append(' ');
      out.Append(a->Name(), std::strlen(a->Name()));
      out.Append("=\"", 2);
      out.Append(a->Value(), std::strlen(a->Value()));
      out.Append('"');
    }
    const XMLNode* child = e->FirstChild();
    // The tree does not tell <a></a> from <a/>, so both are written in the short form.
    if (child == nullptr) {
      out.Append("/>", 2);
      return;
    }
    out.Append('>');
    // A single text child stays on the line of its tags: <b>1</b>. Anything else is spread out, so
    // <a><b>1</b></a> becomes three lines. White space between elements is not in the tree, which
    // is why the breaks are written anew.
    if (child->ToText() != nullptr && child->NextSibling() == nullptr) {
      Print(child, out);
    } else {
      out.Append("\r\n", 2);
      for (; child != nullptr; child = child->NextSibling()) {
        Print(child, out);
        out.Append("\r\n", 2);
      }
    }
    out.Append("</", 2);
    out.Append(e->Name(), nameLength);
    out.Append('>');
  } else if (const tinyxml2::XMLText* t = node->ToText()) {
    // ToText also matches CDATA sections, so the flag decides whether the markers, which are not
    // part of the value, are put back.
    if (t->CData()) out.Append("<![CDATA[", 9);
    out.Append(t->Value(), std::strlen(t->Value()));
    if (t->CData()) out.Append("]]>", 3);
  } else if (node->ToDeclaration() != nullptr) {
    out.Append("<?", 2);
    out.Append(node->Value(), std::strlen(node->Value()));
    out.Append("?>", 2);
  } else if (node->ToComment() != nullptr) {
    out.Append("<!--", 4);
    out.Append(node->Value(), std::strlen(node->Value()));
    out.Append("-->", 3);
  } else if (node->ToUnknown() != nullptr) {
    out.Append("<!", 2);
    out.Append(node->Value(), std::strlen(node->Value()));
    out.Append('>');
  }
}

class Tinyxml2 final : public Contestant {
 public:
  void Agent(const varo::WString& text, uint32_t items, AgentOut& out) override {
    Utf16ToUtf8(text.data(), text.size(), utf8_);
    // tinyxml2 parses a copy of its own, so utf8_ is left unchanged. A failed parse empties the
    // document; the root is then null, Child passes the null along, and each item is filled from
    // empty values.
    doc_.Parse(utf8_.data(), utf8_.size);
    const XMLElement* section =
        Child(Child(Child(doc_.RootElement(), "data"), "param"), kIeSection);
    // Index 0 stays unused so that an item's number is its index. The pointers of the previous
    // message are cleared here, as their elements went away with the new parse.
    items_.assign(items + 1, nullptr);
    for (const XMLElement* item = section != nullptr ? section->FirstChildElement() : nullptr;
         item != nullptr; item = item->NextSiblingElement()) {
      const uint32_t n = ItemNumber(item->Name(), Length(item->Name()), items);
      // The first element with a given number is kept and later duplicates are ignored.
      if (n != 0 && items_[n] == nullptr) items_[n] = item;
    }
    IeItemValues values;
    for (uint32_t k = 1; k <= items; ++k) {
      values.Clear();
      // An item that the message lacks has a null pointer here: its loop does not run, but its
      // status is still set from empty values.
      for (const XMLElement* key = items_[k] != nullptr ? items_[k]->FirstChildElement() : nullptr;
           key != nullptr; key = key->NextSiblingElement()) {
        const int index = IeKeyIndex(key->Name(), Length(key->Name()));
        if (index < 0) continue;
        const char* value = Text(key);
        values.Offer(index, value, Length(value));
      }
      // Status has one place per item, while records repeat after the last slot: with 3 slots,
      // item 5 has status index 4 and record 1.
      out.status[k - 1] = FillIeRecord(values, &out.records[(k - 1) % out.slots], scratch_);
    }
  }

  void Console(int32_t cmd, const IEParamInfo* records, size_t slots, uint32_t items,
               Bytes& out) override {
    // The printer is kept between messages, so the text of the last one has to go first.
    printer_.ClearBuffer();
    printer_.PushDeclaration("xml version=\"1.0\" encoding=\"gb2312\"");
    // Compact mode keeps the printer from adding line breaks and indentation; those in the message
    // come from the Line calls alone.
    printer_.OpenElement("boot", true);
    printer_.Line();
    printer_.OpenElement("ver", true);
    printer_.PushText("1.0");
    printer_.CloseElement(true);
    printer_.Line();
    printer_.OpenElement("cmd", true);
    // The low byte is taken as a signed number, so 200 is written as -56.
    printer_.PushText(static_cast<int>(static_cast<int8_t>(cmd & 0xFF)));
    printer_.CloseElement(true);
    printer_.Line();
    printer_.OpenElement("data", true);
    printer_.Line();
    printer_.OpenElement("param", true);
    printer_.Line();
    printer_.OpenElement(kIeSection, true);
    printer_.PushAttribute("type", "r");
    printer_.Line();
    char itemName[16];  // the printer keeps the pointer until CloseElement
    for (uint32_t k = 1; k <= items; ++k) {
      const IEParamInfo& record = records[(k - 1) % slots];
      ItemName(k, itemName);
      printer_.OpenElement(itemName, true);
      printer_.PushAttribute("type", "r");
      printer_.Line();
      for (const IeKey& key : kIeKeys) {
        printer_.OpenElement(key.name, true);
        const char letter[2] = {key.typeLetter, 0};
        printer_.PushAttribute("type", letter);
        value_.size = 0;
        AppendIeValue(value_, record, key);
        // The value skips the printer's escaping, which would otherwise turn the '&' of a
        // reference into "&amp;" a second time.
        printer_.Raw(value_.data(), value_.size);
        printer_.CloseElement(true);
        printer_.Line();
      }
      // The item has to be closed before the next round overwrites itemName, because the end tag
      // is written from that same array.
      printer_.CloseElement(true);
      printer_.Line();
    }
    for (int i = 0; i < 4; ++i) {  // prm_ie, param, data, boot
      printer_.CloseElement(true);
      printer_.Line();
    }
    // CStrSize counts the terminating NUL, which is not part of the text to convert.
    Utf8ToAnsi(printer_.CStr(), static_cast<size_t>(printer_.CStrSize() - 1), out, wide_);
  }

  void Server(const varo::WString& text, ServerOut& out) override {
    Utf16ToUtf8(text.data(), text.size(), utf8_);
    out.headStatus = PTC_OK;
    out.destStatus = PTC_OK;
    out.dests.clear();
    // Entities stay raw, so that the forwarded text keeps them as they came.
    if (raw_.Parse(utf8_.data(), utf8_.size) != tinyxml2::XML_SUCCESS)
      out.headStatus = PTC_ERR_NODE;
    // These pointers are not const because dest is removed through data further down. After a
    // failed parse the document is empty, so all of them are null and the forwarded text is empty
    // as well.
    XMLElement* root = raw_.RootElement();
    XMLElement* data = Child(root, "data");
    XMLElement* dest = Child(data, "dest");
    const XMLElement* cmd = Child(root, "cmd");
    if (out.headStatus == PTC_OK && cmd == nullptr) out.headStatus = PTC_ERR_NODE;
    if (out.headStatus == PTC_OK) {
      out.cmd = ParseSigned(decoded_.data(), Decode(Text(cmd)));
      if (dest == nullptr) {
        out.destCount = 0;
        out.headStatus = PTC_ERR_MISSING;
      } else {
        const char* type = dest->Attribute("type");
        out.destType = static_cast<uint8_t>(ParseHex(decoded_.data(), Decode(type)) & 0xFF);
        uint32_t count = 0;
        for (const XMLElement* d = dest->FirstChildElement(); d != nullptr;
             d = d->NextSiblingElement()) {
          // Counting goes on after a value that is too long, so destCount covers each element,
          // while dests ends before the first such value.
          ++count;
          if (out.destStatus != PTC_OK) continue;
          const size_t length = Decode(Text(d));
          // The limit applies to the decoded text: "&amp;" counts as one unit, not five. Up to 15
          // units are accepted.
          if (Utf16Length(decoded_.data(), length) >= 16) {
            out.destStatus = PTC_ERR_BUFFER;
            continue;
          }
          out.dests.push_back(ParseUnsigned(decoded_.data(), length));
        }
        out.destCount = count;
      }
    }
    // Deleting frees dest and its children, so it must come after the last read from them. A dest
    // that was found implies that data is not null.
    if (dest != nullptr) data->DeleteChild(dest);
    forward_.size = 0;
    for (const XMLNode* node = raw_.FirstChild(); node != nullptr; node = node->NextSibling()) {
      Print(node, forward_);
      // Only elements are followed by a line break, which keeps the declaration directly before
      // the root.
      if (node->ToElement() != nullptr) forward_.Append("\r\n", 2);
    }
    Utf8ToAnsi(forward_.data(), forward_.size, out.forwarded, wide_);
    out.forwardStatus = PTC_OK;
  }

  void Heartbeat(const char* bytes, size_t length, HeartbeatOut& out) override {
    out.status = ReadHeartbeat(bytes, length, out);
  }

 private:
  // The element type is deduced, so a const parent gives a const child, and Server can get one
  // that it may modify.
  template <typename Element>
  static Element* Child(Element* parent, const char* name) {
    return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
  }

  // Raw text with its references resolved, into decoded_; returns its length.
  size_t Decode(const char* raw) {
    const size_t length = Length(raw);
    // Without an '&' there is no reference to resolve and a plain copy is enough. Either way
    // decoded_ holds just one value, which the next call replaces.
    if (std::memchr(raw, '&', length) == nullptr) {
      decoded_.size = 0;
      decoded_.Append(raw, length);
      return length;
    }
    return DecodeReferences(raw, length, decoded_);
  }

  // Each check returns its own status, and later ones rely on earlier ones having passed. Until
  // HandOver runs, with all four values read, nothing is written to the result.
  int32_t ReadHeartbeat(const char* bytes, size_t length, HeartbeatOut& out) {
    if (bytes == nullptr || length == 0) return PTC_ERR_PARAM;
    if (AnsiToUtf8(bytes, length, utf8_) > kHeartbeatMaxUnits) return PTC_ERR_CONVERT;
    if (doc_.Parse(utf8_.data(), utf8_.size) != tinyxml2::XML_SUCCESS) return PTC_ERR_NODE;
    const XMLElement* root = doc_.RootElement();
    const XMLElement* cmd = Child(root, "cmd");
    if (cmd == nullptr) return PTC_ERR_NODE;
    // This document resolves references while parsing, so the text can be used directly, without
    // Decode.
    const char* code = Text(cmd);
    if (ParseSigned(code, Length(code)) != 9) return PTC_ERR_CMD;
    const XMLElement* param = Child(Child(root, "data"), "param");
    for (size_t i = 0; i < 4; ++i) {
      const XMLElement* node = Child(param, kHeartbeatKeys[i].name);
      if (node == nullptr) return PTC_ERR_MISSING;
      const char* value = Text(node);
      if (!read_.Read(i, value, Length(value), scratch_)) return PTC_ERR_MISSING;
    }
    read_.HandOver(out);
    return PTC_OK;
  }

  tinyxml2::XMLDocument doc_;
  // The argument turns off entity processing, which the forwarded text depends on; doc_ keeps the
  // default and resolves references.
  tinyxml2::XMLDocument raw_{false};
  RawPrinter printer_;
  Buffer<char> utf8_, forward_, value_, scratch_, decoded_;
  Buffer<WChar> wide_;
  // Elements owned by doc_: they are not freed here and must not be used after its next Parse.
  std::vector<const XMLElement*> items_;
  HeartbeatValues read_;
};

}  // namespace

std::unique_ptr<Contestant> MakeTinyxml2() {
  return std::make_unique<Tinyxml2>();
}

}  // namespace varo_bench
