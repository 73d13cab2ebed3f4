// First occurrence of each child name under a parent, for parents with many
// children, so that finding item n among n siblings does not walk them all.
//
// A parent is indexed once a plain walk of its children has grown long; from
// then on every lookup of a name below it costs a hash probe, and the index
// is kept in step with elements added under it. An element removed from an
// indexed parent, or a parent whose content is replaced, simply drops that
// parent's index (it is rebuilt by the next long walk). Every answer is the
// one a plain walk gives: the first match in document order.
//
// The names of a message are chosen by its sender, so the index must not let
// them pick its cost: names are hashed with SipHash-1-3 under a key drawn for
// each document (a peer cannot make names collide without knowing it), and
// every distinct name has an entry of its own, compared with the text, so
// that even names whose hashes do collide are found in a probe or two
// instead of sending the search back to a walk.
#ifndef VARO_XML_NAME_INDEX_H
#define VARO_XML_NAME_INDEX_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "xml/chars.h"
#include "xml/document.h"

namespace varo {
namespace detail {

// The key of a keyed hash: 128 secret bits.
struct HashKey {
  uint64_t k0;
  uint64_t k1;
};

// A key no other document of this process is likely to share, and that a
// peer cannot predict (addresses the system lays out at random, a counter,
// the clock), mixed by SplitMix64.
HashKey FreshHashKey(const void* owner);

// SipHash-1-3 of `length` UTF-16 units under `key`.
uint64_t KeyedHash(const HashKey& key, const WChar* units, size_t length);

class ChildNameIndex {
 public:
  // A walk longer than this many siblings indexes the parent.
  static constexpr int kIndexAfter = 64;

  ChildNameIndex();
  void Clear();
  bool Indexed(ElementPos parent) const { return parents_.count(parent) != 0; }
  bool Empty() const { return parents_.empty(); }
  // Files every child of `parent` under its name.
  void Build(const XmlDocument& doc, ElementPos parent);
  // The first child of `parent` after `after` (0: from the first) whose name
  // the request matches. False when the index cannot settle it and the
  // caller must walk (a request of many candidate names, or one whose
  // first match lies at or before `after`).
  bool Find(const XmlDocument& doc, ElementPos parent, ElementPos after, const NameRequest& request,
            ElementPos& found) const;
  // `pos` was just linked under `parent` at its final offset.
  void Linked(const XmlDocument& doc, ElementPos parent, ElementPos pos);
  // `pos` is about to be unlinked from `parent`.
  void Unlinking(const XmlDocument& doc, ElementPos parent, ElementPos pos);
  // The children of `parent` are being replaced.
  void Forget(ElementPos parent) { parents_.erase(parent); }

 private:
  // One distinct name under one parent: its first element. Version 0 marks
  // a free slot; an entry of another version than its parent's is dead.
  struct Entry {
    uint64_t hash;
    ElementPos parent;
    ElementPos first;
    uint32_t version;
  };
  // What a probe met: the entry of the name, none, or an entry of the same
  // hash whose element is gone (the index cannot say more).
  enum class Met : uint8_t { Name, Nothing, Unsure };
  uint64_t HashOf(const XmlDocument& doc, ElementPos pos) const;
  // Probes for the entry of `parent` at `version` whose element `same`
  // accepts; `at` receives its slot.
  template <typename Same>
  Met Probe(uint64_t hash, ElementPos parent, uint32_t version, const XmlDocument& doc, Same same,
            size_t& at) const;
  // The probe for the name of element `pos`.
  Met ProbeName(uint64_t hash, ElementPos parent, uint32_t version, const XmlDocument& doc,
                ElementPos pos, size_t& at) const;
  void Insert(const Entry& entry);
  // Doubles the table when it is half full, keeping only live entries.
  void MakeRoom();
  bool Live(const Entry& e) const;

  std::unordered_map<ElementPos, uint32_t> parents_;  // indexed parent -> its version
  std::vector<Entry> slots_;                          // open addressing, a power of two
  size_t filled_ = 0;                                 // slots holding an entry, dead or alive
  uint32_t versions_ = 0;
  HashKey key_;
};

}  // namespace detail
}  // namespace varo

namespace varo {
namespace detail {

// For the parents searched most recently: the last child found, and a summary
// of the names of the children up to it (a 512-bit filter of their hashes).
// A name whose bit is clear cannot occur before that child, so the search
// goes on from it; reading keys in the order they were written, or looking
// the same name up again, then costs a step or two instead of a walk. The
// summaries only ever err on the side of "maybe present", which sends the
// search to the child-name index or to a plain walk from the first child.
class SiblingCursors {
 public:
  static constexpr int kSlots = 8;
  // A plain walk of this many siblings or more leaves a cursor behind.
  static constexpr int kLearnAfter = 4;

  bool Active() const { return active_; }

  struct Summary {
    uint64_t bits[8] = {};
    void Add(uint32_t hash) { bits[(hash >> 6) & 7] |= uint64_t{1} << (hash & 63); }
    bool Has(uint32_t hash) const { return (bits[(hash >> 6) & 7] >> (hash & 63)) & 1; }
  };

  void Clear();
  // A search for `request` from the first child of `parent`. False when the
  // cursor cannot settle it (no cursor, several candidate names, or a name
  // that may occur earlier).
  bool Find(const XmlDocument& doc, ElementPos parent, const NameRequest& request,
            ElementPos& found);
  // Leaves a cursor at `last` after a plain walk from the first child:
  // `upto` summarises the names up to it, `firstOfName` tells that no child
  // before it bears its name.
  void Learn(ElementPos parent, ElementPos last, bool firstOfName, const Summary& upto);
  // `pos` was just linked under `parent`.
  void Added(const XmlDocument& doc, ElementPos parent, ElementPos pos);
  // `pos` is about to be unlinked from `parent`.
  void Removing(const XmlDocument& doc, ElementPos parent, ElementPos pos);
  // The children of `parent` are being replaced.
  void Forget(ElementPos parent);

 private:
  struct Slot {
    ElementPos parent = -1;    // -1: unused
    ElementPos last = 0;       // 0: the cursor covers no child yet
    bool firstOfName = false;  // no child before `last` bears its name
    Summary upto;              // names of the children up to `last`
  };
  Slot* SlotOf(ElementPos parent);

  Slot slots_[kSlots];
  int next_ = 0;
  bool active_ = false;  // some slot is in use
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_NAME_INDEX_H
