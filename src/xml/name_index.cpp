#include "xml/name_index.h"

namespace varo {
namespace detail {

void ChildNameIndex::Clear() {
  if (parents_.empty() && firsts_.empty()) return;
  parents_.clear();
  firsts_.clear();
}

uint64_t ChildNameIndex::Key(ElementPos parent, uint32_t nameHash) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(parent)) << 32) | nameHash;
}

void ChildNameIndex::Build(const CPtcXml& doc, ElementPos parent) {
  const uint32_t version = ++versions_;
  parents_[parent] = version;
  for (ElementPos c = doc.GetRecord(parent).firstChild; c != 0; c = doc.GetRecord(c).nextSibling) {
    Entry& e = firsts_[Key(parent, doc.GetRecord(c).nameHash)];
    if (e.parent != parent || e.version != version) e = {c, parent, version};
  }
}

bool ChildNameIndex::Find(const CPtcXml& doc, ElementPos parent, ElementPos after,
                          const NameRequest& request, ElementPos& found) const {
  if (request.overflow) return false;
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return false;
  ElementPos best = 0;
  for (int k = 0; k < request.count; ++k) {
    const auto hit = firsts_.find(Key(parent, request.hash[k]));
    if (hit == firsts_.end()) continue;
    const Entry& e = hit->second;
    if (e.version != indexed->second) continue;  // filed before a rebuild: none now
    if (!doc.IsLivePos(e.first) || doc.GetRecord(e.first).parent != parent) return false;
    // Two names with one hash share an entry: only the exact name settles it.
    if (!doc.NameIs(e.first, request.name, request.size[k])) return false;
    const uint32_t offset = doc.GetRecord(e.first).offset;
    if (after != 0 && offset <= doc.GetRecord(after).offset) return false;  // a later one: walk
    if (best == 0 || offset < doc.GetRecord(best).offset) best = e.first;
  }
  found = best;
  return true;
}

void ChildNameIndex::Linked(const CPtcXml& doc, ElementPos parent, ElementPos pos) {
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return;
  Entry& e = firsts_[Key(parent, doc.GetRecord(pos).nameHash)];
  // Siblings behind the new element still hold their old offsets, which are
  // at or after the new one's.
  if (e.version != indexed->second || !doc.IsLivePos(e.first) ||
      doc.GetRecord(pos).offset <= doc.GetRecord(e.first).offset)
    e = {pos, parent, indexed->second};
}

void ChildNameIndex::Unlinking(const CPtcXml& doc, ElementPos parent, ElementPos pos) {
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return;
  const auto hit = firsts_.find(Key(parent, doc.GetRecord(pos).nameHash));
  if (hit != firsts_.end() && hit->second.first == pos) parents_.erase(indexed);
}

}  // namespace detail
}  // namespace varo
