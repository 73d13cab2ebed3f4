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

#include "varo/ptc_xml.h"
#include "xml/chars.h"

namespace varo {
namespace detail {

class ChildNameIndex {
 public:
  // A walk longer than this many siblings indexes the parent.
  static constexpr int kIndexAfter = 64;

  void Clear();
  bool Indexed(ElementPos parent) const { return parents_.count(parent) != 0; }
  // Files every child of `parent` under its name.
  void Build(const CPtcXml& doc, ElementPos parent);
  // The first child of `parent` after `after` (0: from the first) whose name
  // the request matches. False when the index cannot settle it and the
  // caller must walk.
  bool Find(const CPtcXml& doc, ElementPos parent, ElementPos after, const NameRequest& request,
            ElementPos& found) const;
  // `pos` was just linked under `parent` at its final offset.
  void Linked(const CPtcXml& doc, ElementPos parent, ElementPos pos);
  // `pos` is about to be unlinked from `parent`.
  void Unlinking(const CPtcXml& doc, ElementPos parent, ElementPos pos);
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

#endif  // VARO_XML_NAME_INDEX_H
