#include "xml/name_index.h"

#include "xml/chars.h"

namespace varo {
namespace detail {
namespace {

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

uint64_t Step(uint64_t h, WChar c) {
  return (h ^ static_cast<uint64_t>(c)) * 0x100000001B3ull;
}

bool MayEndRequest(WChar c) {
  return c == ' ' || c == '=' || c == '/' || c == '[' || c == ']';
}

}  // namespace

void ChildNameIndex::Clear() {
  if (parents_.empty() && firsts_.empty()) return;
  parents_.clear();
  firsts_.clear();
}

uint64_t ChildNameIndex::Key(ElementPos parent, const WChar* name, size_t length) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < length; ++i)
    h = Step(h, name[i]);
  return Mix(h ^ (static_cast<uint64_t>(static_cast<uint32_t>(parent)) << 20) ^ length);
}

uint64_t ChildNameIndex::KeyOf(const CPtcXml& doc, ElementPos parent, ElementPos pos) {
  size_t length = 0;
  const WChar* token =
      NameTokenAt(doc.GetDocText().c_str() + doc.GetRecord(pos).offset + 1, length);
  return Key(parent, token, length);
}

void ChildNameIndex::Build(const CPtcXml& doc, ElementPos parent) {
  const uint32_t version = ++versions_;
  parents_[parent] = version;
  for (ElementPos c = doc.GetRecord(parent).firstChild; c != 0; c = doc.GetRecord(c).nextSibling) {
    Entry& e = firsts_[KeyOf(doc, parent, c)];
    if (e.parent != parent || e.version != version) e = {c, parent, version};
  }
}

bool ChildNameIndex::Find(const CPtcXml& doc, ElementPos parent, ElementPos after,
                          const WChar* name, size_t length, ElementPos& found) const {
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return false;
  const WChar* text = doc.GetDocText().c_str();
  ElementPos best = 0;
  // The element names a request matches: its prefixes that end where the
  // request may continue (the whole request, or before one of " =/[]").
  for (size_t n = 1; n <= length; ++n) {
    if (n < length && !MayEndRequest(name[n])) continue;
    const auto hit = firsts_.find(Key(parent, name, n));
    if (hit == firsts_.end()) continue;
    const Entry& e = hit->second;
    if (e.parent != parent) return false;        // a collision: walk
    if (e.version != indexed->second) continue;  // filed before a rebuild: none now
    if (!doc.IsLivePos(e.first) || doc.GetRecord(e.first).parent != parent) return false;
    size_t tokenLength = 0;
    const WChar* token = NameTokenAt(text + doc.GetRecord(e.first).offset + 1, tokenLength);
    if (tokenLength != n || std::char_traits<WChar>::compare(token, name, n) != 0) return false;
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
  Entry& e = firsts_[KeyOf(doc, parent, pos)];
  // Siblings behind the new element still hold their old offsets, which are
  // at or after the new one's.
  if (e.parent != parent || e.version != indexed->second || !doc.IsLivePos(e.first) ||
      doc.GetRecord(pos).offset <= doc.GetRecord(e.first).offset)
    e = {pos, parent, indexed->second};
}

void ChildNameIndex::Unlinking(const CPtcXml& doc, ElementPos parent, ElementPos pos) {
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return;
  const auto hit = firsts_.find(KeyOf(doc, parent, pos));
  if (hit != firsts_.end() && hit->second.first == pos) parents_.erase(indexed);
}

}  // namespace detail
}  // namespace varo
