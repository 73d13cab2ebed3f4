// The jobs with pugixml: in-place parsing of a UTF-8 buffer with the fewest
// parse options the job needs (element structure and entity decoding only),
// one pass over each parent's children, and a DOM saved raw.
#include <pugixml.hpp>

#include <cstring>
#include <vector>

#include "peers/contestant.h"
#include "peers/peer_support.h"
#include "varo/codes.h"

namespace varo_bench {
namespace {

using namespace peers;

// Structure and entities: no declaration, comment, PI or white-space nodes,
// no end-of-line or attribute normalisation.
constexpr unsigned kParseOptions = pugi::parse_minimal | pugi::parse_escapes;

size_t Length(const char* text) {
  return std::strlen(text);
}

// pugixml hands over its output in pieces of its own choosing, and each one goes to the end of the
// buffer. Only a reference is kept, so the buffer must outlive the writer, and the caller has to
// empty it beforehand.
class BufferWriter final : public pugi::xml_writer {
 public:
  explicit BufferWriter(Buffer<char>& out) : out_(out) {}
  void write(const void* data, size_t size) override {
    out_.Append(static_cast<const char*>(data), size);
  }

 private:
  Buffer<char>& out_;
};

// The end of element `name` whose start tag begins at `begin`: past the '>' of
// its end tag, searched from `from` (the start of its last child), or of its
// start tag when it is an empty-element tag.
size_t ElementEnd(const char* text, size_t size, size_t begin, size_t from, const char* name) {
  const size_t nameLength = std::strlen(name);
  // Equal offsets are the caller's sign for an element without children. For "<dest></dest>" at 0
  // the first '>' is at 5 and follows a 't', so the search below runs from 0, meets "</" at 6 and
  // returns 13.
  if (from == begin) {  // no children: <name .../> or <name ...></name>
    const char* close = static_cast<const char*>(std::memchr(text + begin, '>', size - begin));
    if (close == nullptr) return size;
    if (close[-1] == '/') return static_cast<size_t>(close - text) + 1;
  }
  // The bound keeps the whole memcmp inside the text. Starting at the last child spares a scan
  // over everything that the earlier children hold.
  for (size_t i = from; i + 2 + nameLength < size; ++i) {
    if (text[i] != '<' || text[i + 1] != '/' || std::memcmp(text + i + 2, name, nameLength) != 0)
      continue;
    size_t j = i + 2 + nameLength;
    while (j < size && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n'))
      ++j;
    // Only white space may stand between the name and its '>': "</dest >" ends the search, while
    // "</destination>" lets it go on.
    if (j < size && text[j] == '>') return j + 1;
  }
  return size;
}

class Pugixml final : public Contestant {
 public:
  void Agent(const varo::WString& text, uint32_t items, AgentOut& out) override {
    // The parse writes into utf8_, and names and values point into it, so the buffer must stay
    // unchanged until the last record is filled. The parse result is not tested: a node that is
    // absent is a null handle with no children and empty strings, and the loops then find nothing.
    Utf16ToUtf8(text.data(), text.size(), utf8_);
    doc_.load_buffer_inplace(utf8_.data(), utf8_.size, kParseOptions, pugi::encoding_utf8);
    const pugi::xml_node section =
        doc_.document_element().child("data").child("param").child(kIeSection);
    // One slot more than there are items, so that an item's number is its index and slot 0 stays
    // unused. Assigning also drops the handles left from the previous message, which the new parse
    // has made invalid.
    items_.assign(items + 1, pugi::xml_node());
    for (pugi::xml_node item = section.first_child(); item; item = item.next_sibling()) {
      const char* name = item.name();
      const uint32_t n = ItemNumber(name, Length(name), items);
      // The first element with a given number wins; a later duplicate is ignored.
      if (n != 0 && !items_[n]) items_[n] = item;
    }
    IeItemValues values;
    for (uint32_t k = 1; k <= items; ++k) {
      values.Clear();
      for (pugi::xml_node key = items_[k].first_child(); key; key = key.next_sibling()) {
        const char* name = key.name();
        const int index = IeKeyIndex(name, Length(name));
        if (index < 0) continue;
        const char* value = key.child_value();
        values.Offer(index, value, Length(value));
      }
      // An item absent from the message still gets a status, worked out from empty values. Records
      // are reused in a circle: with 3 slots, item 4 goes into record 0 over item 1, while its
      // status has its own place at index 3. The slot count must not be 0.
      out.status[k - 1] = FillIeRecord(values, &out.records[(k - 1) % out.slots], scratch_);
    }
  }

  void Console(int32_t cmd, const IEParamInfo* records, size_t slots, uint32_t items,
               Bytes& out) override {
    doc_.reset();
    // With a declaration node in the document, save does not add its default one. The encoding
    // named here is plain text to pugixml: the document is saved as UTF-8 and converted at the
    // end.
    pugi::xml_node declaration = doc_.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "gb2312";
    pugi::xml_node boot = doc_.append_child("boot");
    // Raw format adds no white space, so each line break of the message is a text node, and the
    // order of the appends is the layout.
    Line(boot);
    boot.append_child("ver").append_child(pugi::node_pcdata).set_value("1.0");
    Line(boot);
    value_.size = 0;
    // The low byte is written as a signed number: 66 stays 66, 200 becomes -56.
    AppendDecimal(value_, static_cast<int8_t>(cmd & 0xFF));
    boot.append_child("cmd").append_child(pugi::node_pcdata).set_value(value_.data(), value_.size);
    Line(boot);
    pugi::xml_node data = boot.append_child("data");
    // This break belongs to boot and so comes out after "</data>", although data is still empty
    // here; the next one is data's first child and follows "<data>". The param and section
    // elements below use the same pattern.
    Line(boot);
    Line(data);
    pugi::xml_node param = data.append_child("param");
    Line(data);
    Line(param);
    pugi::xml_node section = param.append_child(kIeSection);
    section.append_attribute("type") = "r";
    Line(param);
    Line(section);
    char itemName[16];
    for (uint32_t k = 1; k <= items; ++k) {
      const IEParamInfo& record = records[(k - 1) % slots];
      ItemName(k, itemName);
      // pugixml copies the name into the document, so itemName can be overwritten for the next
      // item.
      pugi::xml_node item = section.append_child(itemName);
      item.append_attribute("type") = "r";
      Line(section);
      Line(item);
      for (const IeKey& key : kIeKeys) {
        pugi::xml_node element = item.append_child(key.name);
        const char letter[2] = {key.typeLetter, 0};
        element.append_attribute("type") = letter;
        value_.size = 0;
        AppendIeValue(value_, record, key);
        // Always a text child, so that an empty value is written <key ...></key>.
        element.append_child(pugi::node_pcdata).set_value(value_.data(), value_.size);
        Line(item);
      }
    }
    // A text node beside the root, for the line end after "</boot>".
    Line(doc_);
    utf8_.size = 0;
    BufferWriter writer(utf8_);
    // The values are in their wire form already: written as they are.
    doc_.save(writer, "", pugi::format_raw | pugi::format_no_escapes, pugi::encoding_utf8);
    Utf8ToAnsi(utf8_.data(), utf8_.size, out, wide_);
  }

  void Server(const varo::WString& text, ServerOut& out) override {
    Utf16ToUtf8(text.data(), text.size(), utf8_);
    // The in-place parse alters its buffer, so it works on a copy and utf8_ keeps the received
    // text for forwarding. Both have the same bytes at the same positions before the parse, which
    // is why node offsets in the copy also hold for utf8_. The extra byte is the one just past the
    // text.
    char* parsed = copy_.Reserve(utf8_.size + 1);
    std::memcpy(parsed, utf8_.data(), utf8_.size + 1);
    out.headStatus = PTC_OK;
    out.destStatus = PTC_OK;
    out.dests.clear();
    // pugixml keeps the nodes read before an error, so dest may still be found, and then cut out
    // below, when the head status is already an error.
    if (!doc_.load_buffer_inplace(parsed, utf8_.size, kParseOptions, pugi::encoding_utf8)) {
      out.headStatus = PTC_ERR_NODE;
    }
    const pugi::xml_node root = doc_.document_element();
    const pugi::xml_node cmd = root.child("cmd");
    const pugi::xml_node dest = root.child("data").child("dest");
    if (out.headStatus == PTC_OK && !cmd) out.headStatus = PTC_ERR_NODE;
    if (out.headStatus == PTC_OK) {
      const char* code = cmd.child_value();
      out.cmd = ParseSigned(code, Length(code));
      if (!dest) {
        out.destCount = 0;
        out.headStatus = PTC_ERR_MISSING;
      } else {
        const char* type = dest.attribute("type").value();
        out.destType = static_cast<uint8_t>(ParseHex(type, Length(type)) & 0xFF);
        uint32_t count = 0;
        for (pugi::xml_node d = dest.first_child(); d; d = d.next_sibling()) {
          if (d.type() != pugi::node_element) continue;
          ++count;
          // After the first value that is too long, elements are still counted but no longer
          // stored. With three entries of which the second has 16 units, destCount is 3, dests
          // holds one number and destStatus is PTC_ERR_BUFFER.
          if (out.destStatus != PTC_OK) continue;
          const char* value = d.child_value();
          const size_t length = Length(value);
          if (Utf16Length(value, length) >= 16) {
            out.destStatus = PTC_ERR_BUFFER;
            continue;
          }
          out.dests.push_back(ParseUnsigned(value, length));
        }
        out.destCount = count;
      }
    }
    // Forwarding: the text without the list.
    size_t begin = 0, end = 0;
    if (dest) {
      // For an element, offset_debug gives the position of its name, one past the '<'.
      begin = static_cast<size_t>(dest.offset_debug()) - 1;  // its '<'
      const pugi::xml_node last = dest.last_child();
      const size_t from = last ? static_cast<size_t>(last.offset_debug()) : begin;
      end = ElementEnd(utf8_.data(), utf8_.size, begin, from, "dest");
    }
    Forward(utf8_, static_cast<bool>(dest), begin, end, wide_, out.forwarded);
    out.forwardStatus = PTC_OK;
  }

  void Heartbeat(const char* bytes, size_t length, HeartbeatOut& out) override {
    out.status = ReadHeartbeat(bytes, length, out);
  }

 private:
  static void Line(pugi::xml_node parent) {
    parent.append_child(pugi::node_pcdata).set_value("\r\n", 2);
  }

  // The checks run in a fixed order and the first to fail decides the status. The result is
  // written only by HandOver, after all four values have been read, so a failure changes nothing
  // in it but the status.
  int32_t ReadHeartbeat(const char* bytes, size_t length, HeartbeatOut& out) {
    if (bytes == nullptr || length == 0) return PTC_ERR_PARAM;
    if (AnsiToUtf8(bytes, length, utf8_) > kHeartbeatMaxUnits) return PTC_ERR_CONVERT;
    if (!doc_.load_buffer_inplace(utf8_.data(), utf8_.size, kParseOptions, pugi::encoding_utf8))
      return PTC_ERR_NODE;
    const pugi::xml_node root = doc_.document_element();
    const pugi::xml_node cmd = root.child("cmd");
    if (!cmd) return PTC_ERR_NODE;
    const char* code = cmd.child_value();
    if (ParseSigned(code, Length(code)) != 9) return PTC_ERR_CMD;
    const pugi::xml_node param = root.child("data").child("param");
    for (size_t i = 0; i < 4; ++i) {
      const pugi::xml_node node = param.child(kHeartbeatKeys[i].name);
      if (!node) return PTC_ERR_MISSING;
      const char* value = node.child_value();
      if (!read_.Read(i, value, Length(value), scratch_)) return PTC_ERR_MISSING;
    }
    read_.HandOver(out);
    return PTC_OK;
  }

  pugi::xml_document doc_;
  Buffer<char> utf8_, copy_, value_, scratch_;
  Buffer<WChar> wide_;
  // Handles into doc_, valid only until the next load or reset.
  std::vector<pugi::xml_node> items_;
  HeartbeatValues read_;
};

}  // namespace

std::unique_ptr<Contestant> MakePugixml() {
  return std::make_unique<Pugixml>();
}

}  // namespace varo_bench
