// The jobs with libxml2: its SAX2 interface (no tree is built) on a push
// parser context that is reset between messages, and the xmlTextWriter to
// a memory buffer for output.
#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <cstring>
#include <vector>

#include "peers/contestant.h"
#include "peers/peer_support.h"
#include "varo/codes.h"

namespace varo_bench {
namespace {

using namespace peers;

// UTF-8 in, no network, the declaration's encoding (gb2312) ignored: the text
// was converted to UTF-8 on arrival. HUGE for the largest scaling messages.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE;

const char* Chars(const xmlChar* text) {
  return reinterpret_cast<const char*>(text);
}
const xmlChar* Xml(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

bool Is(const xmlChar* name, const char* wanted) {
  return std::strcmp(Chars(name), wanted) == 0;
}

// Takes the parser's error reports so that malformed input prints nothing; the outcome is read
// from wellFormed instead.
void Silent(void*, xmlErrorPtr) {}

// One object serves all four jobs and is reused from message to message. A reading job fills
// utf8_, sets job_ and its own state, then calls Parse, during which the callbacks run. OnStart
// gives each element a role, OnText gathers text for the roles that need it, and OnEnd delivers
// finished items and destinations. The command and the heartbeat values are read from text_ after
// Parse returns.
class Libxml2 final : public Contestant {
 public:
  Libxml2() {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Without this mark libxml2 ignores the namespace-aware callbacks and serror.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &Libxml2::OnStart;
    sax.endElementNs = &Libxml2::OnEnd;
    sax.characters = &Libxml2::OnText;
    sax.cdataBlock = &Libxml2::OnText;
    sax.serror = &Silent;
    // The parser copies the handler table, so the local one may go out of scope. The object itself
    // is the user data that each callback receives as self.
    ctxt_ = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
    output_ = xmlBufferCreate();
    writer_ = xmlNewTextWriterMemory(output_, 0);
  }
  ~Libxml2() override {
    // The writer goes first, because closing it may still write to output_.
    xmlFreeTextWriter(writer_);
    xmlBufferFree(output_);
    xmlFreeParserCtxt(ctxt_);
  }
  // The parser context holds this object's address, and a copy would free the same three handles
  // again.
  Libxml2(const Libxml2&) = delete;
  Libxml2& operator=(const Libxml2&) = delete;

  void Agent(const varo::WString& text, uint32_t items, AgentOut& out) override {
    Utf16ToUtf8(text.data(), text.size(), utf8_);
    job_ = Job::Agent;
    agent_ = &out;
    maxItem_ = items;
    // Item numbers start at 1, so entry 0 stays unused.
    itemSeen_.assign(items + 1, 0);
    Parse();
    IeItemValues none;
    // Items found in the text were stored by OnEnd during the parse. The others are filled here
    // from an empty value set, which also decides their status.
    for (uint32_t k = 1; k <= items; ++k)
      if (itemSeen_[k] == 0)
        out.status[k - 1] = FillIeRecord(none, &out.records[(k - 1) % out.slots], scratch_);
  }

  void Console(int32_t cmd, const IEParamInfo* records, size_t slots, uint32_t items,
               Bytes& out) override {
    // The writer stays bound to this buffer, so the buffer is emptied rather than replaced. The
    // start and end calls below must balance, or the next message would begin inside an open
    // element.
    xmlBufferEmpty(output_);
    xmlTextWriterPtr w = writer_;
    // Written raw so that the writer does not set up an encoding of its own: the buffer holds
    // UTF-8 until Utf8ToAnsi converts it at the end.
    Raw("<?xml version=\"1.0\" encoding=\"gb2312\"?>");
    xmlTextWriterStartElement(w, Xml("boot"));
    Raw("\r\n");
    xmlTextWriterWriteElement(w, Xml("ver"), Xml("1.0"));
    Raw("\r\n");
    value_.size = 0;
    // The command travels as a signed byte: 7 stays 7, but 200 would be written as -56.
    AppendDecimal(value_, static_cast<int8_t>(cmd & 0xFF));
    value_.Append('\0');
    xmlTextWriterWriteElement(w, Xml("cmd"), Xml(value_.data()));
    Raw("\r\n");
    xmlTextWriterStartElement(w, Xml("data"));
    Raw("\r\n");
    xmlTextWriterStartElement(w, Xml("param"));
    Raw("\r\n");
    xmlTextWriterStartElement(w, Xml(kIeSection));
    // Attributes must come before the next Raw, since raw output closes the open start tag.
    xmlTextWriterWriteAttribute(w, Xml("type"), Xml("r"));
    Raw("\r\n");
    char itemName[16];
    for (uint32_t k = 1; k <= items; ++k) {
      const IEParamInfo& record = records[(k - 1) % slots];
      ItemName(k, itemName);
      xmlTextWriterStartElement(w, Xml(itemName));
      xmlTextWriterWriteAttribute(w, Xml("type"), Xml("r"));
      Raw("\r\n");
      for (const IeKey& key : kIeKeys) {
        xmlTextWriterStartElement(w, Xml(key.name));
        const char letter[2] = {key.typeLetter, 0};
        xmlTextWriterWriteAttribute(w, Xml("type"), Xml(letter));
        value_.size = 0;
        AppendIeValue(value_, record, key);
        // In its wire form already; the end tag is written for an empty value too.
        xmlTextWriterWriteRawLen(w, Xml(value_.data()), static_cast<int>(value_.size));
        xmlTextWriterFullEndElement(w);
        Raw("\r\n");
      }
      xmlTextWriterEndElement(w);
      Raw("\r\n");
    }
    for (int i = 0; i < 4; ++i) {  // prm_ie, param, data, boot
      xmlTextWriterEndElement(w);
      Raw("\r\n");
    }
    // The writer keeps output in a buffer of its own, so output_ is complete only after the flush.
    xmlTextWriterFlush(w);
    Utf8ToAnsi(Chars(xmlBufferContent(output_)), static_cast<size_t>(xmlBufferLength(output_)), out,
               wide_);
  }

  void Server(const varo::WString& text, ServerOut& out) override {
    Utf16ToUtf8(text.data(), text.size(), utf8_);
    job_ = Job::Server;
    server_ = &out;
    // Set before Parse, because OnEnd adds destinations only while this is PTC_OK.
    out.destStatus = PTC_OK;
    out.dests.clear();
    destCount_ = 0;
    const bool wellFormed = Parse();
    // On PTC_ERR_NODE the fields cmd, destType and destCount keep what the caller had in them.
    if (!wellFormed || !seen_[kCmd]) {
      out.headStatus = PTC_ERR_NODE;
    } else {
      out.cmd = ParseSigned(text_[kCmd].data(), text_[kCmd].size);
      out.headStatus = seen_[kDest] ? PTC_OK : PTC_ERR_MISSING;
      out.destCount = seen_[kDest] ? destCount_ : 0;
      if (seen_[kDest]) out.destType = destType_;
    }
    // The forwarded message comes from the received text and the list's byte range in it, not from
    // a new serialization.
    Forward(utf8_, seen_[kDest], destBegin_, destEnd_, wide_, out.forwarded);
    out.forwardStatus = PTC_OK;
  }

  void Heartbeat(const char* bytes, size_t length, HeartbeatOut& out) override {
    out.status = ReadHeartbeat(bytes, length, out);
  }

 private:
  enum class Job { Agent, Server, Heartbeat };
  // What an open element is to the job: the first element of its name under
  // the right parent, as a path lookup finds it, or anything else.
  enum Role : uint8_t {
    kOther,
    kRoot,
    kData,
    kParam,
    kSection,
    kItem,
    kKey,
    kCmd,
    kDest,
    kDestChild,
    kManu,  // the heartbeat's four values, in their order
    kType,
    kSn,
    kMac,
    // Serves as the array size and also as the parent role of the root element, which has no
    // parent on the stack.
    kRoles
  };

  void Raw(const char* text) { xmlTextWriterWriteRaw(writer_, Xml(text)); }

  bool Parse() {
    stack_.clear();
    for (bool& seen : seen_)
      seen = false;
    for (Buffer<char>& text : text_)
      text.size = 0;
    // The reset keeps the callbacks and the user data, so one context serves message after
    // message.
    xmlCtxtResetPush(ctxt_, nullptr, 0, nullptr, "UTF-8");
    xmlCtxtUseOptions(ctxt_, kParseOptions);
    // The whole message goes in as one final chunk, so an element still open at its end makes the
    // text not well-formed.
    xmlParseChunk(ctxt_, utf8_.data(), static_cast<int>(utf8_.size), 1);
    return ctxt_->wellFormed != 0;
  }

  // The role of a new element named `name` under an element of role `parent`
  // (kRoles for the document).
  Role Classify(uint8_t parent, const xmlChar* name) {
    // Gives out a role once per message. A second data element under the root becomes kOther, and
    // with it everything inside.
    auto first = [this](Role role) {
      if (seen_[role]) return kOther;
      seen_[role] = true;
      text_[role].size = 0;
      text_[role].Reserve(16);
      return role;
    };
    if (parent == kRoles) return first(kRoot);
    switch (job_) {
      case Job::Agent:
        if (parent == kRoot && Is(name, "data")) return first(kData);
        if (parent == kData && Is(name, "param")) return first(kParam);
        if (parent == kParam && Is(name, kIeSection)) return first(kSection);
        if (parent == kSection) {
          // itemSeen_ has maxItem_ + 1 entries, so the index below relies on a result no greater
          // than maxItem_. A repeated item is ignored; the first one counts.
          const uint32_t n = ItemNumber(Chars(name), std::strlen(Chars(name)), maxItem_);
          if (n == 0 || itemSeen_[n] != 0) return kOther;
          itemSeen_[n] = 1;
          item_ = n;
          values_.Clear();
          return kItem;
        }
        if (parent == kItem) {
          const int key = IeKeyIndex(Chars(name), std::strlen(Chars(name)));
          // The shift binds tighter than the mask, so key 3 tests bit 3 of present. A key already
          // read for this item is not read again.
          if (key < 0 || (values_.present >> key & 1) != 0) return kOther;
          key_ = key;
          keyText_[key].size = 0;
          keyText_[key].Reserve(16);
          return kKey;
        }
        return kOther;
      case Job::Server:
        if (parent == kRoot && Is(name, "cmd")) return first(kCmd);
        if (parent == kRoot && Is(name, "data")) return first(kData);
        if (parent == kData && Is(name, "dest")) return first(kDest);
        if (parent == kDest) {
          // Any child of the list counts, whatever its name. All children share one text buffer,
          // which is therefore emptied at each start tag.
          ++destCount_;
          text_[kDestChild].size = 0;
          text_[kDestChild].Reserve(16);
          return kDestChild;
        }
        return kOther;
      case Job::Heartbeat:
        if (parent == kRoot && Is(name, "cmd")) return first(kCmd);
        if (parent == kRoot && Is(name, "data")) return first(kData);
        if (parent == kData && Is(name, "param")) return first(kParam);
        if (parent == kParam) {
          // The key table must follow the order of the roles: i = 2 gives kManu + 2, which is kSn.
          for (int i = 0; i < 4; ++i)
            if (Is(name, kHeartbeatKeys[i].name)) return first(static_cast<Role>(kManu + i));
        }
        return kOther;
    }
    return kOther;
  }

  // Pushes exactly one role per start tag, kOther included, because OnEnd pops one per end tag.
  // Below a kOther element Classify is not asked, so an ignored subtree cannot claim a role.
  static void OnStart(void* self, const xmlChar* name, const xmlChar*, const xmlChar*, int,
                      const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
    auto& p = *static_cast<Libxml2*>(self);
    const uint8_t parent = p.stack_.empty() ? static_cast<uint8_t>(kRoles) : p.stack_.back();
    const Role role = parent == kOther ? kOther : p.Classify(parent, name);
    p.stack_.push_back(role);
    if (role != kDest) return;
    // The list's start tag: where it begins, and its type attribute.
    size_t at = static_cast<size_t>(xmlByteConsumed(p.ctxt_));
    while (at > 0 && p.utf8_.data()[at] != '<')
      --at;
    p.destBegin_ = at;
    p.destType_ = 0;
    // The value is not NUL-terminated; its length is the distance between its two pointers. It is
    // read as hexadecimal and cut to the low byte, so "10" gives 16. A prefixed type attribute
    // does not match.
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar* const* a = attributes + 5 * i;  // name, prefix, URI, value, end
      if (a[1] == nullptr && Is(a[0], "type"))
        p.destType_ =
            static_cast<uint8_t>(ParseHex(Chars(a[3]), static_cast<size_t>(a[4] - a[3])) & 0xFF);
    }
  }

  static void OnEnd(void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto& p = *static_cast<Libxml2*>(self);
    const uint8_t role = p.stack_.back();
    p.stack_.pop_back();
    switch (role) {
      case kKey:
        // Handed over at the end tag, since only then have all pieces of the text arrived.
        p.values_.Offer(p.key_, p.keyText_[p.key_].data(), p.keyText_[p.key_].size);
        break;
      case kItem: {
        AgentOut& out = *p.agent_;
        out.status[p.item_ - 1] =
            FillIeRecord(p.values_, &out.records[(p.item_ - 1) % out.slots], p.scratch_);
        break;
      }
      case kDestChild: {
        ServerOut& out = *p.server_;
        const Buffer<char>& text = p.text_[kDestChild];
        // After the first failure later destinations are skipped, while those before it stay in
        // dests. destCount_ still counts them all.
        if (out.destStatus != PTC_OK) break;
        // The limit is in UTF-16 units, not UTF-8 bytes: six Chinese characters take 18 bytes but
        // count as 6. At most 15 units are accepted.
        if (Utf16Length(text.data(), text.size) >= 16) {
          out.destStatus = PTC_ERR_BUFFER;
          break;
        }
        out.dests.push_back(ParseUnsigned(text.data(), text.size));
        break;
      }
      case kDest: {
        size_t at = static_cast<size_t>(xmlByteConsumed(p.ctxt_));
        // Moves on until the byte before is the closing bracket, so destEnd_ is one past the tag.
        // If the parser already stands there, nothing moves.
        while (at < p.utf8_.size && (at == 0 || p.utf8_.data()[at - 1] != '>'))
          ++at;
        p.destEnd_ = at;
        break;
      }
      default:
        break;
    }
  }

  // One text may arrive in several calls, for instance around an entity or a CDATA section, so
  // pieces are appended. Line breaks between elements belong to roles not listed here and are
  // dropped.
  static void OnText(void* self, const xmlChar* text, int length) {
    auto& p = *static_cast<Libxml2*>(self);
    const uint8_t role = p.stack_.back();
    if (role == kKey) {
      p.keyText_[p.key_].Append(Chars(text), static_cast<size_t>(length));
    } else if (role == kCmd || role == kDestChild || (role >= kManu && role <= kMac)) {
      p.text_[role].Append(Chars(text), static_cast<size_t>(length));
    }
  }

  // The order of the checks decides which status a message with several faults gets. The strings
  // in out are handed over only after all four values were read, so a failure leaves them as they
  // were.
  int32_t ReadHeartbeat(const char* bytes, size_t length, HeartbeatOut& out) {
    if (bytes == nullptr || length == 0) return PTC_ERR_PARAM;
    if (AnsiToUtf8(bytes, length, utf8_) > kHeartbeatMaxUnits) return PTC_ERR_CONVERT;
    job_ = Job::Heartbeat;
    if (!Parse() || !seen_[kCmd]) return PTC_ERR_NODE;
    if (ParseSigned(text_[kCmd].data(), text_[kCmd].size) != 9) return PTC_ERR_CMD;
    for (size_t i = 0; i < 4; ++i) {
      const Buffer<char>& text = text_[kManu + i];
      if (!seen_[kManu + i] || !read_.Read(i, text.data(), text.size, scratch_))
        return PTC_ERR_MISSING;
    }
    read_.HandOver(out);
    return PTC_OK;
  }

  xmlParserCtxtPtr ctxt_ = nullptr;
  xmlBufferPtr output_ = nullptr;
  xmlTextWriterPtr writer_ = nullptr;

  Job job_ = Job::Agent;
  // Roles of the open elements, innermost last.
  std::vector<uint8_t> stack_;
  bool seen_[kRoles] = {};
  Buffer<char> text_[kRoles];

  // agent
  AgentOut* agent_ = nullptr;
  uint32_t maxItem_ = 0;
  std::vector<uint8_t> itemSeen_;
  uint32_t item_ = 0;
  int key_ = 0;
  IeItemValues values_;
  // One buffer per key, so that a value's bytes stay in place until the item's end tag, when the
  // record is filled.
  Buffer<char> keyText_[kMaxIeKeys];

  // server
  ServerOut* server_ = nullptr;
  uint32_t destCount_ = 0;
  uint8_t destType_ = 0;
  // The list's bytes in utf8_, from its opening bracket up to but not including destEnd_.
  size_t destBegin_ = 0, destEnd_ = 0;

  Buffer<char> utf8_, value_, scratch_;
  Buffer<WChar> wide_;
  HeartbeatValues read_;
};

}  // namespace

std::unique_ptr<Contestant> MakeLibxml2() {
  return std::make_unique<Libxml2>();
}

}  // namespace varo_bench
