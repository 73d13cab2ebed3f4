/*
 * Finds the first child of a parent that bears a given name without walking all its siblings.
 * ChildNameIndex keeps one hash table for the indexed parents; a version ties entries to their
 * parent, so a parent is dropped by erasing its map entry, and its slots stay dead until the table
 * is rebuilt or cleared. SiblingCursors remembers, for a few parents, how far a search got and
 * which names it passed. Both read names from the document, so a child is reported after it is
 * linked but before it is unlinked. When Find returns false, the caller must walk.
 */
#include "xml/name_index.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace varo {
namespace detail {

// ---- Keys and the keyed hash ----

namespace {

// Advances the caller's state, so two calls in a row on one state yield different values.
uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// `bits` must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
inline uint64_t Rotate(uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

struct SipState {
  uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1;
    v1 = Rotate(v1, 13) ^ v0;
    v0 = Rotate(v0, 32);
    v2 += v3;
    v3 = Rotate(v3, 16) ^ v2;
    v0 += v3;
    v3 = Rotate(v3, 21) ^ v0;
    v2 += v1;
    v1 = Rotate(v1, 17) ^ v2;
    v2 = Rotate(v2, 32);
  }
  // One round per block here and three at the end of KeyedHash make up the 1-3 of the hash.
  void Take(uint64_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

}  // namespace

HashKey FreshHashKey(const void* owner) {
  static std::atomic<uint64_t> drawn{0};
  int local = 0;
  uint64_t state = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(owner));
  // The counter gives two calls for the same owner different input even within one clock tick.
  // Relaxed order is enough, since no other data is published through it.
  state ^= drawn.fetch_add(1, std::memory_order_relaxed) * 0xD6E8FEB86659FD93ull;
  state ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&drawn)) << 17;
  state ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&local)) << 31;
  state ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  HashKey key;
  key.k0 = SplitMix64(state);
  key.k1 = SplitMix64(state);
  return key;
}

uint64_t KeyedHash(const HashKey& key, const WChar* units, size_t length) {
  SipState s{key.k0 ^ 0x736F6D6570736575ull, key.k1 ^ 0x646F72616E646F6Dull,
             key.k0 ^ 0x6C7967656E657261ull, key.k1 ^ 0x7465646279746573ull};
  size_t i = 0;
  for (; length - i >= 4; i += 4) {
    uint64_t m = 0;
    // Blocks are built by shifts, so the hash does not depend on the machine's byte order.
    for (int k = 0; k < 4; ++k)
      m |= static_cast<uint64_t>(static_cast<uint16_t>(units[i + k])) << (16 * k);
    s.Take(m);
  }
  // The last block holds up to three leftover units in its low 48 bits and the length in bytes,
  // modulo 256, in its top byte. Five units make one full block, then a last one with the fifth
  // unit and 10 on top.
  uint64_t last = static_cast<uint64_t>(length * sizeof(uint16_t)) << 56;
  for (int k = 0; i + k < length; ++k)
    last |= static_cast<uint64_t>(static_cast<uint16_t>(units[i + k])) << (16 * k);
  s.Take(last);
  s.v2 ^= 0xFF;
  s.Round();
  s.Round();
  s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// ---- The child-name index ----

namespace {

// Where the probes for (hash, parent) start in a table of `size` slots.
size_t StartSlot(uint64_t hash, ElementPos parent, size_t size) {
  // The parent is mixed in so that one name under many parents does not pile up at one slot.
  // `size` must be a power of two for the mask below to work.
  const uint64_t mixed =
      hash ^ (static_cast<uint64_t>(static_cast<uint32_t>(parent)) * 0x9E3779B97F4A7C15ull);
  return static_cast<size_t>(mixed >> 32 ^ mixed) & (size - 1);
}

// The name token of the element at pos.
struct Token {
  // Points into the document's text and owns nothing, so it must be used before that text changes.
  const WChar* begin;
  size_t length;
};
Token TokenOf(const XmlDocument& doc, ElementPos pos) {
  Token t{nullptr, 0};
  t.begin = NameTokenAt(doc.GetDocText().c_str() + doc.GetRecord(pos).offset + 1, t.length);
  return t;
}

}  // namespace

ChildNameIndex::ChildNameIndex() : key_(FreshHashKey(this)) {}

void ChildNameIndex::Clear() {
  // Both tests are needed: after the last parent is dropped, its dead entries still fill slots.
  if (parents_.empty() && filled_ == 0) return;
  parents_.clear();
  // The slots must be emptied along with the key change, because hashes made under the old key
  // could no longer be found.
  std::fill(slots_.begin(), slots_.end(), Entry{0, 0, 0, 0});
  filled_ = 0;
  key_ = FreshHashKey(this);  // what a peer may have learnt of the old key is worth nothing now
}

uint64_t ChildNameIndex::HashOf(const XmlDocument& doc, ElementPos pos) const {
  const Token t = TokenOf(doc, pos);
  return KeyedHash(key_, t.begin, t.length);
}

bool ChildNameIndex::Live(const Entry& e) const {
  // A rebuilt parent has a new version, so entries from its earlier index do not come back to
  // life.
  if (e.version == 0) return false;
  const auto indexed = parents_.find(e.parent);
  return indexed != parents_.end() && indexed->second == e.version;
}

void ChildNameIndex::MakeRoom() {
  // Counts the entry about to be added and keeps the table at most half full, so that a probe
  // always reaches a free slot. With 16 slots the ninth entry triggers a rebuild: 8 live entries
  // need 36 slots and get 64, while 2 live ones need 12 and stay at 16. Slot numbers taken before
  // the call are stale after it.
  if ((filled_ + 1) * 2 <= slots_.size()) return;
  std::vector<Entry> live;
  for (const Entry& e : slots_)
    if (Live(e)) live.push_back(e);
  size_t size = 16;
  while (size < (live.size() + 1) * 4)
    size *= 2;
  slots_.assign(size, Entry{0, 0, 0, 0});
  filled_ = 0;
  for (const Entry& e : live)
    Insert(e);
}

// Does not look for a duplicate or for room: callers probe first and then call MakeRoom. In a full
// table the loop would not end.
void ChildNameIndex::Insert(const Entry& entry) {
  const size_t mask = slots_.size() - 1;
  size_t i = StartSlot(entry.hash, entry.parent, slots_.size());
  while (slots_[i].version != 0)
    i = (i + 1) & mask;
  slots_[i] = entry;
  ++filled_;
}

template <typename Same>
ChildNameIndex::Met ChildNameIndex::Probe(uint64_t hash, ElementPos parent, uint32_t version,
                                          const XmlDocument& doc, Same same, size_t& at) const {
  // An empty table has no slot to read, and its mask would wrap round.
  if (slots_.empty()) return Met::Nothing;
  const size_t mask = slots_.size() - 1;
  for (size_t i = StartSlot(hash, parent, slots_.size());; i = (i + 1) & mask) {
    const Entry& e = slots_[i];
    if (e.version == 0) return Met::Nothing;
    // Dead and foreign entries are stepped over rather than ending the probe, since the wanted
    // entry may lie behind them.
    if (e.hash != hash || e.parent != parent || e.version != version) continue;
    // Only the text tells two names of one hash apart.
    if (!doc.IsLivePos(e.first) || doc.GetRecord(e.first).parent != parent) return Met::Unsure;
    if (same(e.first)) {
      at = i;
      return Met::Name;
    }
  }
}

ChildNameIndex::Met ChildNameIndex::ProbeName(uint64_t hash, ElementPos parent, uint32_t version,
                                              const XmlDocument& doc, ElementPos pos,
                                              size_t& at) const {
  const Token name = TokenOf(doc, pos);
  return Probe(
      hash, parent, version, doc,
      [&](ElementPos e) { return doc.NameIs(e, name.begin, name.length); }, at);
}

void ChildNameIndex::Build(const XmlDocument& doc, ElementPos parent) {
  if (++versions_ == 0) ++versions_;  // 0 marks a free slot
  const uint32_t version = versions_;
  // The version must be registered before the loop: MakeRoom keeps live entries only, and would
  // otherwise throw away those just inserted for this parent.
  parents_[parent] = version;
  for (ElementPos c = doc.GetRecord(parent).firstChild; c != 0; c = doc.GetRecord(c).nextSibling) {
    const uint64_t hash = HashOf(doc, c);
    size_t at = 0;
    if (ProbeName(hash, parent, version, doc, c, at) != Met::Nothing) continue;  // a later namesake
    MakeRoom();
    Insert({hash, parent, c, version});
  }
}

bool ChildNameIndex::Find(const XmlDocument& doc, ElementPos parent, ElementPos after,
                          const NameRequest& request, ElementPos& found) const {
  if (request.overflow) return false;
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return false;
  ElementPos best = 0;
  // Each candidate name is a prefix of request.name. Offsets give document order, so with first
  // elements at 120 and 80 the one at 80 wins.
  for (int k = 0; k < request.count; ++k) {
    const size_t size = request.size[k];
    size_t at = 0;
    const Met met = Probe(
        KeyedHash(key_, request.name, size), parent, indexed->second, doc,
        [&](ElementPos e) { return doc.NameIs(e, request.name, size); }, at);
    if (met == Met::Unsure) return false;
    if (met == Met::Nothing) continue;
    const ElementPos first = slots_[at].first;
    const uint32_t offset = doc.GetRecord(first).offset;
    // An entry knows just the first namesake. If that lies beyond `after`, it is also the first
    // one beyond it; otherwise a later namesake may exist that the index does not hold.
    if (after != 0 && offset <= doc.GetRecord(after).offset) return false;  // a later one: walk
    if (best == 0 || offset < doc.GetRecord(best).offset) best = first;
  }
  // A zero here with a true result is a firm answer: no child has a requested name.
  found = best;
  return true;
}

void ChildNameIndex::Linked(const XmlDocument& doc, ElementPos parent, ElementPos pos) {
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return;
  const uint32_t version = indexed->second;
  const uint64_t hash = HashOf(doc, pos);
  size_t at = 0;
  switch (ProbeName(hash, parent, version, doc, pos, at)) {
    case Met::Name: {
      // Siblings behind the new element still hold their old offsets, which
      // are at or after the new one's.
      Entry& e = slots_[at];
      // Equality counts as earlier: a new element at 50 may push back a sibling whose record still
      // says 50.
      if (doc.GetRecord(pos).offset <= doc.GetRecord(e.first).offset) e.first = pos;
      return;
    }
    case Met::Nothing:
      MakeRoom();
      Insert({hash, parent, pos, version});
      return;
    case Met::Unsure:
      // Dropping the parent is enough, as lookups below it then go back to walking.
      parents_.erase(indexed);
      return;
  }
}

void ChildNameIndex::Unlinking(const XmlDocument& doc, ElementPos parent, ElementPos pos) {
  const auto indexed = parents_.find(parent);
  if (indexed == parents_.end()) return;
  size_t at = 0;
  const Met met = ProbeName(HashOf(doc, pos), parent, indexed->second, doc, pos, at);
  // Removing a later namesake leaves the entry right. Removing the first one drops the whole
  // parent, because the next namesake is not recorded.
  if (met != Met::Nothing && (met == Met::Unsure || slots_[at].first == pos))
    parents_.erase(indexed);
}

}  // namespace detail
}  // namespace varo

namespace varo {
namespace detail {

void SiblingCursors::Clear() {
  // The other fields may stay stale, as Learn overwrites them before a slot is used again.
  for (Slot& slot : slots_)
    slot.parent = -1;
}

SiblingCursors::Slot* SiblingCursors::SlotOf(ElementPos parent) {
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
  // Must come before the summary test: the last child's own name is in the summary, so that test
  // would send a repeated lookup to a walk.
  if (slot->last != 0 && slot->firstOfName && is(slot->last)) {
    found = slot->last;
    return true;
  }
  // Nine bits of the hash choose the bit: 325 and 837 both map to word 5, bit 5, so one makes the
  // other look present.
  if (slot->upto.Has(hash)) return false;  // may occur up to the cursor: walk
  // Not among the children up to the cursor: the first match lies after it.
  ElementPos e =
      slot->last != 0 ? doc.GetRecord(slot->last).nextSibling : doc.GetRecord(parent).firstChild;
  // The cursor moves over every child visited, even when nothing matches. After a miss it rests on
  // the last child, and another absent name whose bit is clear is settled at once with `found` 0.
  for (; e != 0; e = doc.GetRecord(e).nextSibling) {
    // The name of the element found is the request's: so is its hash.
    const bool match = is(e);
    const uint32_t h = match ? hash : doc.NameHashAt(e);
    // Has to be read before Add, which would make the name look already seen.
    slot->firstOfName = !slot->upto.Has(h);
    slot->upto.Add(h);
    slot->last = e;
    if (match) break;
  }
  found = e;
  return true;
}

void SiblingCursors::Learn(ElementPos parent, ElementPos last, bool firstOfName,
                           const Summary& upto) {
  Slot* slot = SlotOf(parent);
  if (slot == nullptr) {
    // Slots are taken in turn, without looking for a released one: the ninth new parent displaces
    // the first.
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
  const uint32_t hash = doc.NameHashAt(pos);
  const ElementPos first = doc.GetRecord(parent).firstChild;
  // prevSibling is consulted only when `pos` is not the first child. A cursor that covers no child
  // yet is extended by a new first child.
  const bool rightAfterLast =
      slot->last != 0 ? pos != first && r.prevSibling == slot->last : pos == first;
  if (rightAfterLast) {
    slot->firstOfName = !slot->upto.Has(hash);
    slot->upto.Add(hash);
    slot->last = pos;
    return;
  }
  // Somewhere else, perhaps before the cursor: the summary takes its name in,
  // and a namesake of the cursor's child may now precede it.
  slot->upto.Add(hash);
  // Comparing hashes alone is enough: a collision merely clears the flag and costs a walk.
  if (slot->last != 0 && doc.NameHashAt(slot->last) == hash) slot->firstOfName = false;
}

void SiblingCursors::Removing(const XmlDocument& doc, ElementPos parent, ElementPos pos) {
  Slot* slot = SlotOf(parent);
  if (slot != nullptr && slot->last == pos) {
    // The summary keeps the removed name, since its bit may be shared with another child; that can
    // cause a needless walk but not a wrong answer.
    slot->last = doc.GetRecord(parent).firstChild == pos ? 0 : doc.GetRecord(pos).prevSibling;
    slot->firstOfName = false;  // not known for the child before: a walk settles it
  }
  // The removed element may itself be a parent with a cursor, which must go too.
  Forget(pos);
}

void SiblingCursors::Forget(ElementPos parent) {
  if (Slot* slot = SlotOf(parent)) slot->parent = -1;
}

}  // namespace detail
}  // namespace varo
