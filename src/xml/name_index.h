// First occurrence of each child name under a parent, for parents with many
// children, so that finding item n among n siblings does not walk them all.
//
// A parent is indexed once a plain walk of its children has grown long; from
// then on every lookup of a name below it costs a hash probe, and the index
// is kept in step with elements added under it. An element removed from an
// indexed parent, or a parent whose content is replaced, simply drops that
// parent's index (it is rebuilt by the next long walk). Every answer is the
// one a plain walk gives: the first match in document order; hash collisions
// and cases the index cannot settle fall back to the walk.
#ifndef VARO_XML_NAME_INDEX_H
#define VARO_XML_NAME_INDEX_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "xml/chars.h"
#include "xml/document.h"

namespace varo {
namespace detail {

class ChildNameIndex {
 public:
  // A walk longer than this many siblings indexes the parent.
  static constexpr int kIndexAfter = 64;

  void Clear();
  bool Indexed(ElementPos parent) const { return parents_.count(parent) != 0; }
  bool Empty() const { return parents_.empty(); }
  // Files every child of `parent` under its name.
  void Build(const XmlDocument& doc, ElementPos parent);
  // The first child of `parent` after `after` (0: from the first) whose name
  // the request matches. False when the index cannot settle it and the
  // caller must walk.
  bool Find(const XmlDocument& doc, ElementPos parent, ElementPos after, const NameRequest& request,
            ElementPos& found) const;
  // `pos` was just linked under `parent` at its final offset.
  void Linked(const XmlDocument& doc, ElementPos parent, ElementPos pos);
  // `pos` is about to be unlinked from `parent`.
  void Unlinking(const XmlDocument& doc, ElementPos parent, ElementPos pos);
  // The children of `parent` are being replaced.
  void Forget(ElementPos parent) { parents_.erase(parent); }

 private:
  struct Entry {
    ElementPos first;
    ElementPos parent;
    uint32_t version;
  };
  static uint64_t Key(ElementPos parent, uint32_t nameHash);

  std::unordered_map<ElementPos, uint32_t> parents_;  // indexed parent -> its version
  std::unordered_map<uint64_t, Entry> firsts_;
  uint32_t versions_ = 0;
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
// search back to a plain walk from the first child.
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
