// The protocol document: the XML engine and its parts, each holding its own
// state and working on the engine: the envelope (message_envelope.h), the
// parameter tree (param_tree.h), the destination list (dest_list.h) and what
// the table engine keeps (table_state.h); beside them the diagnostics the
// parts record into, and the state of the protocol object that owns it.
//
// Every public document (CPtcXml, CPtcParse, CVAROProtocol and its two
// subclasses) holds exactly one ProtocolDocument behind one pointer, so that
// the public classes keep one size and layout whatever the engine holds.
// The domain operations work on it through Own() and Working().
#ifndef VARO_PROTOCOL_DOCUMENT_H
#define VARO_PROTOCOL_DOCUMENT_H

#include <cstdint>

#include "protocol/dest_list.h"
#include "protocol/message_envelope.h"
#include "protocol/param_tree.h"
#include "protocol/report.h"
#include "protocol/table_state.h"
#include "varo/varo_protocol.h"
#include "xml/document.h"

namespace varo {
namespace detail {

class SharedLock;

// What the protocol object adds to its document: the lock shared with its
// copies, the flag that GetHeartBeatInfo holds while it has the lock, and the
// working document of the item-level operations. A plain CPtcParse or CPtcXml
// has no lock and designates no working document.
struct ObjectState {
  SharedLock* lock = nullptr;
  CPtcParse* workDoc = nullptr;
  int32_t locked = 0;
};

class ProtocolDocument {
 public:
  ProtocolDocument() = default;
  // The parts hold references to this document: it is never copied (the
  // public objects copy the engine's document with CopyDocument).
  ProtocolDocument(const ProtocolDocument&) = delete;
  ProtocolDocument& operator=(const ProtocolDocument&) = delete;

  // ---- The XML engine: the text, its elements and the navigation ----
  XmlDocument xml;

  // ---- Diagnostics ----
  DiagnosticState diagnostics;        // of the object owning this document
  DiagnosticState* report = nullptr;  // where the call in progress on this document records

  // ---- The parts, each on this document's engine and its report ----
  Envelope envelope{xml, report};
  ParamTree params{xml, report};
  DestinationList dests{xml, params, report};
  TableState tables;

  // ---- The protocol object owning this document ----
  ObjectState object;

  // After an allocation failed inside an operation: the empty document
  // (`empty`), or the document as it is, without what the lookups and the
  // value buffers remember. Allocates nothing.
  void Recover(bool empty) noexcept;
};

// What ReceiveMessage checks the command code against.
struct CommandCheck {
  bool any;          // any code is taken
  int32_t expected;  // else this one
};
constexpr CommandCheck kAnyCommand{true, 0};
constexpr CommandCheck Expect(int32_t code) {
  return {false, code};
}

// The one place a received message is taken in: makes `text` the document
// and reads its command code. ParseMessage's or GetCmd's failure status
// (PTC_ERR_NODE); PTC_ERR_CMD for another code than `check` expects (the
// document holds the message either way); else PTC_OK. `cmd`, when not null,
// receives the code whenever it was read.
[[nodiscard]] int32_t ReceiveMessage(ProtocolDocument& doc, const WChar* text, CommandCheck check,
                                     int32_t* cmd);
// ReceiveMessage's steps after the parse: the command code read (into `cmd`
// when not null) and checked.
[[nodiscard]] int32_t CheckCommand(ProtocolDocument& doc, CommandCheck check, int32_t* cmd);
// The same for a reply, whose result code is read instead (`result` left as
// it was when it is absent).
[[nodiscard]] int32_t ReceiveReply(ProtocolDocument& doc, const WChar* text, int32_t& result);

}  // namespace detail
}  // namespace varo

// The one object behind every public document.
class CPtcXml::Impl : public varo::detail::ProtocolDocument {
 public:
  // The document of `doc`; made now if the constructor could not make it
  // (then std::bad_alloc when it still cannot, which the guard of the
  // exported operation turns into PTC_ERR_MEMORY).
  static Impl& Of(CPtcXml& doc) {
    if (doc.impl_ == nullptr) doc.impl_ = new Impl();
    return *doc.impl_;
  }
  // For a document that exists (see Exists).
  static const Impl& Of(const CPtcXml& doc) { return *doc.impl_; }
  static bool Exists(const CPtcXml& doc) { return doc.impl_ != nullptr; }
  // A new document, or null when it cannot be allocated.
  static Impl* Make() noexcept {
    try {
      return new Impl();
    } catch (...) {
      return nullptr;
    }
  }
};

namespace varo {
namespace detail {

// The document of a public object.
inline ProtocolDocument& Own(CPtcXml& doc) {
  return CPtcXml::Impl::Of(doc);
}
inline const ProtocolDocument& Own(const CPtcXml& doc) {
  return CPtcXml::Impl::Of(doc);
}
// The working document of a protocol object: its own until SetPtcParse names
// another. An object whose constructor could not make its document has its
// document made here, designating none: it is its own, as the constructor
// would have made it.
inline ProtocolDocument& Working(CVAROProtocol& object) {
  ProtocolDocument& own = Own(object);
  if (own.object.workDoc == nullptr) own.object.workDoc = &object;
  return Own(*own.object.workDoc);
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_DOCUMENT_H
