// The protocol document: the XML engine plus what every message needs, and
// the state of the protocol object that owns it.
//
// Every public document (CPtcXml, CPtcParse, CVAROProtocol and its two
// subclasses) holds exactly one ProtocolDocument behind one pointer, so that
// the public classes keep one size and layout whatever the engine holds.
// The domain operations work on it through Own() and Working().
#ifndef VARO_PROTOCOL_DOCUMENT_H
#define VARO_PROTOCOL_DOCUMENT_H

#include <cstdint>

#include "protocol/report.h"
#include "varo/varo_protocol.h"
#include "xml/child_positions.h"
#include "xml/document.h"

namespace varo {
namespace detail {

class SharedLock;
struct Field;

// What the protocol object adds to its document: the lock shared with its
// copies, the flag that GetHeartBeatInfo holds while it has the lock, and the
// working document of the item-level operations. A plain CPtcParse or CPtcXml
// has no lock and designates no working document.
struct ObjectState {
  SharedLock* lock = nullptr;
  CPtcParse* workDoc = nullptr;
  int32_t locked = 0;
};

class ProtocolDocument : public XmlDocument {
 public:
  // ---- Received messages ----
  // Replaces the document by `text`; PTC_OK, or PTC_ERR_NODE when the text is
  // not well formed (the document then holds it anyway).
  [[nodiscard]] int32_t ParseMessage(const WChar* text);
  // The same for a text of `length` units that holds no NUL before them.
  [[nodiscard]] int32_t ParseMessage(const WChar* text, size_t length);
  // Reads the `cmd` element of the root; PTC_ERR_NODE (cmd unchanged) if absent.
  [[nodiscard]] int32_t GetCmd(int32_t& cmd);
  // Reads the `result` element of the root; PTC_ERR_NODE if absent.
  [[nodiscard]] int32_t GetResult(int32_t& result);

  // ---- Outgoing envelope ----
  // Discards the document and writes the envelope for `cmd` (low 8 bits,
  // signed). Cannot fail but for memory, which throws.
  void StartMessage(int32_t cmd);
  // Whether the document holds a message envelope (a root "boot" with a
  // "cmd"); when not, notes NoEnvelope in the call's diagnostic.
  bool CheckEnvelope();
  // Writes or replaces the envelope's result code (signed decimal of 32
  // bits). Cannot fail but for memory, which throws.
  void SetResult(uint32_t result);
  // Converts the document to ANSI bytes with a NUL. PTC_ERR_PARAM for a null
  // buffer or zero capacity; PTC_ERR_BUFFER when it does not fit (the size
  // needed then goes into the first 4 bytes if the capacity is 4 or more).
  [[nodiscard]] int32_t SerializeAnsi(char* buffer, uint32_t& length);

  // ---- Parameter tree below data\param ----
  // Escapes markup characters as entities (true) or turns them back (false).
  static WString EscapeValue(const WChar* text, bool toEntities);
  // Appends the escaped form of `length` units of a value to `out`.
  static void AppendEscapedValue(const WChar* text, size_t length, WString& out);
  // Writes the same escaped form to `out` and returns its end. `out` needs
  // room for kEscapedUnitsPerUnit units per unit of the value and 8 more.
  static WChar* WriteEscapedValue(const WChar* text, size_t length, WChar* out);
  static constexpr size_t kEscapedUnitsPerUnit = 8;  // '<' as "&amp;lt;"
  // Where a value of `length` units stops travelling as it is: the offset of
  // the first unit that its reader would not give back (a NUL, half a
  // surrogate pair, a character the ANSI code page lacks, entity text that
  // the read's unescaping turns into its character), or kCarried.
  static constexpr size_t kCarried = ~size_t{0};
  static size_t FirstUnitNotCarried(const WChar* text, size_t length);
  // Whether `length` units form an XML name (NameStartChar, then NameChar);
  // `bad` receives the offset of the first unit that does not fit there.
  static bool IsXmlName(const WChar* name, size_t length, size_t& bad);
  // Whether every backslash-separated segment of `path` is an XML name (an
  // empty segment is none); notes NotAName for the path when not.
  bool CheckNames(const WChar* path);
  bool CheckNames(const WChar* path, size_t length);
  // Whether `name` (null: the empty name) is one XML name; notes it when not.
  bool CheckName(const WChar* name);
  // Writes a typed value at data\param\<path>, creating branches; PTC_OK,
  // PTC_ERR_PARAM (nothing written) when a segment is no XML name, or
  // PTC_ERR_MEMORY (nothing written) when the text would pass kMaxTextUnits.
  [[nodiscard]] int32_t SetParam(const WChar* path, uint8_t type, const WChar* text);
  [[nodiscard]] int32_t SetParamInt(const WChar* path, int32_t value);
  [[nodiscard]] int32_t SetParamBool(const WChar* path, bool flag);
  [[nodiscard]] int32_t SetParamString(const WChar* path, const WChar* text);
  [[nodiscard]] int32_t SetParamBranch(const WChar* path);
  // Makes the element at a full path (from the root's children) current; the
  // last segment's occurrence number `index` counts from 0. PTC_ERR_PATH if absent.
  [[nodiscard]] int32_t FindPath(const WChar* path, int32_t index);
  // Reads the value at data\param\<path> into `buffer` (capacity in units, NUL
  // included). PTC_ERR_PATH if absent; PTC_ERR_BUFFER (buffer untouched) if
  // the value does not fit.
  [[nodiscard]] int32_t GetParam(const WChar* path, uint8_t& type, WChar* buffer, int32_t capacity);
  // Number of child elements at a full path; 0 when the path does not exist.
  uint32_t CountChildren(const WChar* path);
  // Number of child elements of the current element, whose last child then
  // becomes the current child (as CountChildren leaves them).
  uint32_t CountChildrenHere();
  // Makes `child`, a live element with a parent, the current child of its
  // parent, which becomes the current element (as a search that found it).
  void SelectChildAt(ElementPos child);
  // Name, type and raw value of child number `index` of data\param\<section>.
  [[nodiscard]] int32_t GetParamChild(const WChar* section, int32_t index, WChar* name,
                                      int32_t nameCapacity, uint8_t& type, WChar* value,
                                      int32_t valueCapacity);

  // ---- Building blocks of the record tables ----
  // A value's parent, found or made once for all the keys of an item. The
  // results are exactly those of GetParam and SetParam at `prefix` + key.
  // `prefix` is empty or ends with a backslash ("prm_ie\item3\").
  //
  // The element that GetParam of `prefix` + key walks to before the key; 0
  // when one of its segments is absent.
  ElementPos FindParamBranch(const WChar* prefix);
  // FindParamBranch, remembered until the element structure changes.
  ElementPos CachedParamBranch(const WString& prefix);
  // GetParam of the child `key` of `branch`, without the type: PTC_OK,
  // PTC_ERR_PATH (no branch or no such child) or PTC_ERR_BUFFER.
  [[nodiscard]] int32_t ReadParamValue(ElementPos branch, const WChar* key, WChar* buffer,
                                       int32_t capacity);
  // The same for a plain key (no unit after its first among " =/[]") of
  // `keyLength` units whose name hash is known.
  [[nodiscard]] int32_t ReadParamValue(ElementPos branch, const WChar* key, size_t keyLength,
                                       uint32_t keyHash, WChar* buffer, int32_t capacity);
  // The value of the element at pos as GetParam reads it (0: PTC_ERR_PATH).
  [[nodiscard]] int32_t ReadElementValue(ElementPos pos, WChar* buffer, int32_t capacity);
  // The branches that SetParam of `prefix` + key creates or finds; returns the last.
  ElementPos MakeParamBranch(const WChar* prefix);
  // SetParam's write of `key` below `branch` (made by MakeParamBranch).
  [[nodiscard]] int32_t WriteParamValue(ElementPos branch, const WChar* key, uint8_t type,
                                        const WChar* text);
  // The same for a plain key whose name hash is known, and a value of
  // `textLength` units (not necessarily NUL-terminated).
  [[nodiscard]] int32_t WriteParamValue(ElementPos branch, const WChar* key, size_t keyLength,
                                        uint32_t keyHash, uint8_t type, const WChar* text,
                                        size_t textLength);

  // ---- Destination list data\dest ----
  // Removes the first data\dest element, if there is one.
  void RemoveDest();
  // Text of destination `index` (from 0): PTC_ERR_PATH without a list,
  // PTC_ERR_NODE beyond its end, PTC_ERR_BUFFER when it does not fit.
  [[nodiscard]] int32_t GetDest(int32_t index, WChar* buffer, int32_t capacity);
  // Moves to the destination after the current child of the list (the first
  // one right after FindPath of the list) and copies its text with a NUL.
  // PTC_ERR_NODE when there is none, PTC_ERR_BUFFER (buffer untouched) when
  // the text has `capacity` characters or more. `buffer` must not be null.
  [[nodiscard]] int32_t ReadNextDest(WChar* buffer, int32_t capacity);
  // Reads the `count` destinations after the list's current child (right
  // after FindDestList: from the first) and appends each as the server's
  // number to `values`: the reads and the statuses of ReadNextDest one after
  // the other, a missing one noted (NoteNoPosition); the first failing
  // status ends it. The last destination read becomes the current child.
  [[nodiscard]] int32_t ReadDestNumbers(uint32_t count, DWordArray& values);
  // Appends data\summary with total and succ; PTC_ERR_PATH without data.
  [[nodiscard]] int32_t SetSummary(uint32_t total, uint32_t succ);
  // Destination type and count; PTC_ERR_PATH (as the result) without a list.
  uint32_t GetDestInfo(uint8_t& destType);
  // FindPath of the list; PTC_ERR_PATH, noted in the diagnostic, without one.
  [[nodiscard]] int32_t FindDestList();
  // Notes that destination `index` is not in the list (of however many it holds).
  void NoteNoPosition(int64_t index);

  // ---- The write plan of the last table written in one splice ----
  // The plan of the table `table` (WriteFields), made once for its first
  // item and kept for the next: the rows written in one splice and their
  // tags. Holds nothing of the document.
  struct TablePlan {
    const void* table = nullptr;       // the table's first row; null: no plan
    size_t rows = 0;                   // the table's row count
    bool batch = false;                // the table's keys can be written in one splice
    std::vector<const Field*> fields;  // the written rows, in order
    TypedChildrenPlan children;
  };
  TablePlan tablePlan;

  // ---- What the table reader keeps (fields.cpp) ----
  // One row as the read plan takes it: a number of 1 to `digits` plain
  // decimal digits that the field holds as it is (at most `widest`) is
  // stored at once; `digits` 0: the row's general read.
  // Its key, of at most 16 units, is compared with a child's name two blocks
  // of eight units at a time (`key` padded with NUL, `mask` the key's units
  // in a block compare's mask of the two); a longer key unit by unit.
  struct RowPlan {
    uint32_t widest;
    uint8_t digits;
    uint8_t keyLength;  // 0: longer than 16 units
    uint32_t mask;
    WChar key[16];
  };
  // For the tables read most recently: whether every key is a plain name and
  // no two are alike, so that a read may take the rows in the order of the
  // children, and then how it takes each row (made once per table).
  struct ReadPlan {
    const void* fields = nullptr;
    size_t count = 0;
    bool inOrder = false;
    std::vector<RowPlan> rows;
  };
  static constexpr int kReadPlans = 8;
  ReadPlan readPlans[kReadPlans];
  int nextReadPlan = 0;
  // The item prefix ("prm_ie\item3\") an item read forms, kept for its room.
  WString itemPrefix;

  // ---- The protocol object owning this document ----
  ObjectState object;

  // The item list the last item-level builder left (SetItem): while the
  // text is as it left it (its TextVersion, unique in the process), the
  // next item of the same list continues that message without a second look.
  struct Continuation {
    uint64_t version = ~uint64_t{0};
    int32_t cmd = 0;
    const WChar* section = nullptr;
  };
  Continuation continued;

  // ---- Diagnostics ----
  DiagnosticState diagnostics;        // of the object owning this document
  DiagnosticState* report = nullptr;  // where the call in progress on this document records

  // After an allocation failed inside an operation: the empty document
  // (`empty`), or the document as it is, without what the lookups and the
  // value buffers remember. Allocates nothing.
  void Recover(bool empty) noexcept;

 private:
  bool RoomForValue(size_t keyLength, size_t valueLength) const;
  // The branch of `prefix` when it differs from the remembered branch's path
  // in its last segment only: that segment looked up among the children of
  // the remembered branch's parent, exactly as the walk from the root would
  // find it (and leaving the navigation as it would). False when the
  // shortcut does not apply.
  bool SiblingBranch(const WString& prefix, ElementPos& pos);
  // Walks the segments of a parameter path as FindPath does; see param_tree.cpp.
  bool WalkSegments(const WChar*& rest);
  // WriteParamValue once the key has been searched for: `found` tells
  // whether the branch already has it (it is then the current child).
  [[nodiscard]] int32_t WriteFoundValue(bool found, const WChar* key, size_t keyLength,
                                        uint8_t type, const WChar* text, size_t textLength);
  // Reads the element's data, unescaped, into the caller's buffer.
  [[nodiscard]] int32_t HandOverValue(ElementPos pos, WChar* buffer, int32_t capacity);
  // Notes a name given to write (`length` units) that is no XML name.
  void NoteNotAName(const WChar* given, size_t length, size_t bad);
  // Notes the references of the element's value that resolve to nothing:
  // by looking at its text, or `count` of them, the first at `first`.
  void NoteBadReferences(ElementPos pos);
  void NoteBadReference(ElementPos pos, uint64_t count, const WChar* first);
  // The path below data\param of the element at pos (its name elsewhere).
  WString ParamPathOf(ElementPos pos);

  // Buffers reused between calls; the value buffers are wiped after each use,
  // since a value may be a password.
  struct Buffers {
    WString path;     // parameter paths being formed
    WString value;    // values being read
    WString spare;    // a second value buffer
    WString escaped;  // a value being written, escaped
  };
  Buffers buffers_;
  // The last resolved parameter branch, valid while the structure version holds.
  struct BranchCache {
    WString path;
    ElementPos pos = 0;
    uint64_t version = ~uint64_t{0};
    size_t split = 0;  // where the path's last segment starts (see SiblingBranch)
  };
  BranchCache branch_;
  // The n-th child that FindPath and GetDest reach, without a walk per call.
  ChildPositions positions_;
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
// another.
inline ProtocolDocument& Working(CVAROProtocol& object) {
  return Own(*Own(object).object.workDoc);
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_DOCUMENT_H
