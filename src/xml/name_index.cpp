/*
 * Answers child-name lookups under a parent from remembered positions, in two independent ways.
 * One files the first child of each name hash in a map; the other keeps a few cursors that resume
 * a walk where an earlier one stopped. In both, a false result means the question is open and the
 * caller must walk, while true with position 0 means no such child. Both hold positions into the
 * document, so they must be told of children linked or unlinked to stay right.
 */
#include "xml/name_index.h"

namespace varo {
namespace detail {

void ChildNameIndex::Clear() {
  // Both maps are tested because dropping a parent leaves its entries behind in firsts_.
  if (parents_.empty() && firsts_.empty()) return;
  parents_.clear();
  firsts_.clear();
}

uint64_t ChildNameIndex::Key(ElementPos parent, uint32_t nameHash) {
  // Parent 2 with hash 5 gives 0x200000005, so equal names under different parents stay apart.
  return (static_cast<uint64_t>(static_cast<uint32_t>(parent)) << 32) | nameHash;
}

void ChildNameIndex::Build(const XmlDocument& doc, ElementPos parent) {
  // A fresh version turns entries of an earlier build stale without searching for them.
  const uint32_t version = ++versions_;
  parents_[parent] = version;
  for (ElementPos c = doc.GetRecord(parent).firstChild; c != 0; c = doc.GetRecord(c).nextSibling) {
    Entry& e = firsts_[Key(parent, doc.GetRecord(c).nameHash)];
    // Children come in document order, so the first of each hash stays. A newly made entry has
    // version 0, which differs from the first version, 1.
    if (e.parent != parent || e.version != version) e = {c, parent, version};
  }
}

bool ChildNameIndex::Find(const XmlDocument& doc, ElementPos parent, ElementPos after,
                          const NameRequest& request, ElementPos& found) const {
  if (request.overflow) return false;
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return false;
  ElementPos best = 0;
  for (int k = 0; k < request.count; ++k) {
    const auto hit = firsts_.find(Key(parent, request.hash[k]));
    // Every child's hash was filed, so a missing entry rules this candidate name out.
    if (hit == firsts_.end()) continue;
    const Entry& e = hit->second;
    if (e.version != indexed->second) continue;  // filed before a rebuild: none now
    if (!doc.IsLivePos(e.first) || doc.GetRecord(e.first).parent != parent) return false;
    // Two names with one hash share an entry: only the exact name settles it.
    if (!doc.NameIs(e.first, request.name, request.size[k])) return false;
    const uint32_t offset = doc.GetRecord(e.first).offset;
    // Only the first bearer is filed. If it lies at offset 40 and the search starts after offset
    // 90, a later namesake may exist that the index cannot name.
    if (after != 0 && offset <= doc.GetRecord(after).offset) return false;  // a later one: walk
    // With several candidate names, the lowest offset is the first in document order.
    if (best == 0 || offset < doc.GetRecord(best).offset) best = e.first;
  }
  found = best;
  return true;
}

void ChildNameIndex::Linked(const XmlDocument& doc, ElementPos parent, ElementPos pos) {
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return;
  Entry& e = firsts_[Key(parent, doc.GetRecord(pos).nameHash)];
  // Siblings behind the new element still hold their old offsets, which are
  // at or after the new one's.
  if (e.version != indexed->second || !doc.IsLivePos(e.first) ||
      doc.GetRecord(pos).offset <= doc.GetRecord(e.first).offset)
    e = {pos, parent, indexed->second};
}

void ChildNameIndex::Unlinking(const XmlDocument& doc, ElementPos parent, ElementPos pos) {
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return;
  const auto hit = firsts_.find(Key(parent, doc.GetRecord(pos).nameHash));
  // The next namesake is not known, so losing the filed child drops the whole parent. Removing a
  // later namesake changes no answer.
  if (hit != firsts_.end() && hit->second.first == pos) parents_.erase(indexed);
}

}  // namespace detail
}  // namespace varo

namespace varo {
namespace detail {

void SiblingCursors::Clear() {
  for (Slot& slot : slots_)
    slot.parent = -1;
}

SiblingCursors::Slot* SiblingCursors::SlotOf(ElementPos parent) {
  // Until a first cursor is learned, this spares the scan of the slots.
  if (!active_) return nullptr;
  for (Slot& slot : slots_)
    if (slot.parent == parent) return &slot;
  return nullptr;
}

bool SiblingCursors::Find(const XmlDocument& doc, ElementPos parent, const NameRequest& request,
                          ElementPos& found) {
  if (request.count != 1 || request.overflow) return false;
  Slot* slot = SlotOf(parent);
  if (slot == nullptr) return false;
  const uint32_t hash = request.hash[0];
  const size_t size = request.size[0];
  auto is = [&](ElementPos e) {
    return request.plain ? doc.PlainNameIs(e, request.name, size)
                         : doc.NameIs(e, request.name, size);
  };
  if (slot->last != 0 && slot->firstOfName && doc.GetRecord(slot->last).nameHash == hash &&
      is(slot->last)) {
    found = slot->last;
    return true;
  }
  // Hashes 5 and 517 share a bit, so this may be a false alarm, which costs only a walk.
  if (slot->upto.Has(hash)) return false;  // may occur up to the cursor: walk
  // Not among the children up to the cursor: the first match lies after it.
  ElementPos e =
      slot->last != 0 ? doc.GetRecord(slot->last).nextSibling : doc.GetRecord(parent).firstChild;
  // The cursor moves along with the search, so even a failed one leaves it on the last child with
  // every name summarised.
  for (; e != 0; e = doc.GetRecord(e).nextSibling) {
    const uint32_t h = doc.GetRecord(e).nameHash;
    // Must precede Add, or the child's own bit would make it look like a repeat.
    slot->firstOfName = !slot->upto.Has(h);
    slot->upto.Add(h);
    slot->last = e;
    if (h == hash && is(e)) break;
  }
  // Running out of siblings leaves 0, a settled "none".
  found = e;
  return true;
}

void SiblingCursors::Learn(ElementPos parent, ElementPos last, bool firstOfName,
                           const Summary& upto) {
  Slot* slot = SlotOf(parent);
  if (slot == nullptr) {
    // Slots are reused in turn, so a ninth parent evicts the first one learned.
    slot = &slots_[next_];
    next_ = (next_ + 1) % kSlots;
    slot->parent = parent;
    active_ = true;
  }
  slot->last = last;
  slot->firstOfName = firstOfName;
  slot->upto = upto;
}

void SiblingCursors::Added(const XmlDocument& doc, ElementPos parent, ElementPos pos) {
  Slot* slot = SlotOf(parent);
  if (slot == nullptr) return;
  const ElementRecord& r = doc.GetRecord(pos);
  const ElementPos first = doc.GetRecord(parent).firstChild;
  // A first child's prevSibling holds the last child, so a new first child could seem to follow
  // the cursor; comparing with `first` rules that out.
  const bool rightAfterLast =
      slot->last != 0 ? pos != first && r.prevSibling == slot->last : pos == first;
  if (rightAfterLast) {
    slot->firstOfName = !slot->upto.Has(r.nameHash);
    slot->upto.Add(r.nameHash);
    slot->last = pos;
    return;
  }
  // Somewhere else, perhaps before the cursor: the summary takes its name in,
  // and a namesake of the cursor's child may now precede it.
  slot->upto.Add(r.nameHash);
  if (slot->last != 0 && doc.GetRecord(slot->last).nameHash == r.nameHash)
    slot->firstOfName = false;
}

void SiblingCursors::Removing(const XmlDocument& doc, ElementPos parent, ElementPos pos) {
  Slot* slot = SlotOf(parent);
  if (slot != nullptr && slot->last == pos) {
    // The first child has none before it, and its prevSibling would throw the cursor to the end.
    // The removed name stays in the summary, which can only cause an extra walk.
    slot->last = doc.GetRecord(parent).firstChild == pos ? 0 : doc.GetRecord(pos).prevSibling;
    slot->firstOfName = false;  // not known for the child before: a walk settles it
  }
  // The removed element may itself be a parent with a cursor.
  Forget(pos);
}

void SiblingCursors::Forget(ElementPos parent) {
  if (Slot* slot = SlotOf(parent)) slot->parent = -1;
}

}  // namespace detail
}  // namespace varo
