// Matching messages against the catalogue, and describing its entries.
#include "catalogue_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "protocol/statuses.h"
#include "samples.h"
#include "xml/numbers.h"

namespace varo_msg {
namespace {

using varo::detail::Direction;
using varo::detail::Layout;
using varo::detail::OnFail;
using varo::detail::Root;
using varo::detail::Store;

bool ItemName(WView name) {
  static const WView kItem = VARO_W("item");
  if (name.size() <= kItem.size() || name.compare(0, kItem.size(), kItem) != 0) return false;
  size_t i = kItem.size();
  if (name[i] == '-') ++i;
  if (i >= name.size()) return false;
  for (; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

bool Items(const Block& b) {
  return b.layout == Layout::ItemsFromOne || b.layout == Layout::ItemsFromZero;
}

// ---- The catalogue as matching needs it, worked out once ----

// Every path below data\param that a block's section or row names, as a
// tree of names: a message's tree is walked along it, so that each value
// finds the rows that read it without a path being joined or compared.
struct Place {
  std::unordered_map<WView, size_t> names;      // the next place by name (in the catalogue's text)
  size_t item = 0;                              // the next place through an item name (0: none)
  size_t any = 0;                               // through any name (a caller's section)
  std::vector<size_t> sections;                 // blocks whose section (or item) ends here
  std::vector<std::pair<size_t, size_t>> rows;  // (block, row) whose key ends here
};

// The edges of Place::names of every place in one open-addressed table: a
// node's name is hashed once, and each place it may lead from is one probe.
class NameTable {
 public:
  static uint64_t Hash(WView name) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const WChar unit : name)
      h = (h ^ static_cast<uint16_t>(unit)) * 0x100000001B3ull;
    return h;
  }
  void Build(const std::vector<Place>& places) {
    size_t edges = 0;
    for (const Place& p : places)
      edges += p.names.size();
    size_t size = 16;
    while (size < 2 * edges)
      size *= 2;
    slots_.assign(size, Slot());
    for (size_t from = 0; from < places.size(); ++from)
      for (const auto& edge : places[from].names) {
        size_t at = Start(from, Hash(edge.first));
        while (slots_[at].to != 0)
          at = (at + 1) & (slots_.size() - 1);
        slots_[at] = {from, edge.second, edge.first};
      }
  }
  // The place `name` (whose Hash is `hash`) leads to from `from`; 0: none.
  size_t Find(size_t from, WView name, uint64_t hash) const {
    for (size_t at = Start(from, hash);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (slot.to == 0) return 0;
      if (slot.from == from && slot.name == name) return slot.to;
    }
  }

 private:
  struct Slot {
    size_t from = 0;
    size_t to = 0;  // 0: empty (no edge leads back to data\param)
    WView name;
  };
  size_t Start(size_t from, uint64_t hash) const {
    const uint64_t h = (hash ^ (from * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
  }
  std::vector<Slot> slots_;
};

struct BlockIndex {
  const Block* block = nullptr;
  size_t entry = 0;              // its entry's place in the catalogue
  std::vector<WString> letters;  // each row's type letter
  size_t place = 0;              // where its section (or item) ends
  // Per message, marked with the message's number instead of cleared.
  uint64_t present = 0;
  std::vector<uint64_t> seen;
  size_t seenRows = 0;
};

// A value and a row that reads it.
struct Match {
  Node* node;
  size_t block, row;
};

struct CatalogueIndex {
  std::vector<const CatalogueEntry*> entries;
  std::vector<BlockIndex> blocks;  // the blocks below data\param, of every entry
  std::vector<Place> places{1};    // 0: data\param itself
  std::unordered_map<const Block*, size_t> of;
  // What each entry scores with none of its sections present.
  std::vector<int> absent;
  // The blocks directly below data\param: present with data\param.
  std::vector<size_t> top;
  // The blocks below data (the destination list, the summary), with their entry.
  std::vector<std::pair<size_t, const Block*>> parts;
  // The blocks below data with rows, in catalogue order.
  std::vector<const Block*> partTables;

  NameTable names;
  // Per entry, what its score takes from the envelope alone, by whether the
  // message has a result code: its sections all absent, the result code
  // agreeing or not, its code (when it has one) differing.
  std::vector<int> base[2];
  std::vector<size_t> coded;    // the entries with a code
  std::vector<size_t> anyCode;  // the replies to any command, which carry any code
  std::vector<int32_t> codes;
  uint64_t codesVersion = ~uint64_t{0};  // of the deployment's codes they were taken at

  // A message's scratch, kept for the next one.
  std::vector<int> score, matched;
  std::vector<size_t> scored;   // entries with a value matched
  std::vector<size_t> touched;  // blocks with a row seen
  std::vector<size_t> stamped;  // blocks whose section the message holds
  std::vector<Match> matches;
  std::vector<std::pair<Node*, size_t>> itemBranches;
  // The places each level of the walk reached (a deque: a level added
  // leaves the others where they are).
  std::deque<std::vector<size_t>> reached;

  size_t Named(size_t from, WView name) {
    const auto found = places[from].names.find(name);
    if (found != places[from].names.end()) return found->second;
    places.emplace_back();
    places[from].names.emplace(name, places.size() - 1);
    return places.size() - 1;
  }
  size_t Through(size_t from, size_t Place::*edge) {
    if (places[from].*edge == 0) {
      places.emplace_back();
      places[from].*edge = places.size() - 1;
    }
    return places[from].*edge;
  }
  // The place a path of names ("a\b") leads to from `from`.
  size_t Follow(size_t from, const WChar* path) {
    if (path == nullptr || path[0] == 0) return from;
    const WChar* name = path;
    for (const WChar* p = path;; ++p) {
      if (*p == '\\' || *p == 0) {
        from = Named(from, WView(name, static_cast<size_t>(p - name)));
        name = p + 1;
        if (*p == 0) return from;
      }
    }
  }
  void Add(const Block& b) {
    BlockIndex bi;
    bi.block = &b;
    bi.entry = entries.size() - 1;
    size_t at = b.section == nullptr ? Through(0, &Place::any) : Follow(0, b.section);
    if (Items(b)) at = Through(at, &Place::item);
    bi.place = at;
    const size_t block = blocks.size();
    places[at].sections.push_back(block);
    if (at == 0) top.push_back(block);
    if (b.table != nullptr && b.layout != Layout::AnyChildren) {
      size_t row = 0;
      for (const Field& f : *b.table) {
        places[Follow(at, f.key)].rows.emplace_back(block, row++);
        bi.letters.push_back(Wide(TypeLetter(f.WrittenType())));
      }
    }
    bi.seen.assign(bi.letters.size(), 0);
    of[&b] = block;
    absent.back() += kMatchWeights.sectionAbsent;
    blocks.push_back(std::move(bi));
  }
};

CatalogueIndex& Index() {
  static CatalogueIndex index = [] {
    CatalogueIndex x;
    for (const CatalogueEntry& e : varo::detail::Messages()) {
      x.entries.push_back(&e);
      x.absent.push_back(0);
      for (const Block& b : e) {
        if (b.root == Root::Param) x.Add(b);
        if (b.root != Root::Data) continue;
        x.parts.emplace_back(x.entries.size() - 1, &b);
        if (b.table != nullptr) x.partTables.push_back(&b);
      }
    }
    x.names.Build(x.places);
    x.score.resize(x.entries.size());
    x.matched.resize(x.entries.size());
    x.codes.resize(x.entries.size());
    return x;
  }();
  return index;
}

// ---- A message's parameters along the index ----

struct Walker {
  CatalogueIndex& x;
  uint64_t stamp;                                       // this message's mark
  std::vector<Match>& matches;                          // (kept from message to message)
  std::vector<std::pair<Node*, size_t>>& itemBranches;  // item branches and the place they reach
  size_t leaves = 0;

  // The places a node's name leads to from `from`.
  void Next(const std::vector<size_t>& from, const Node& node, bool item, bool top,
            std::vector<size_t>& to) {
    to.clear();
    const uint64_t hash = NameTable::Hash(node.name);
    for (const size_t at : from) {
      const Place& p = x.places[at];
      if (!p.names.empty())
        if (const size_t named = x.names.Find(at, node.name, hash)) to.push_back(named);
      if (item && p.item != 0) to.push_back(p.item);
      if (top && p.any != 0) to.push_back(p.any);
    }
  }

  void Walk(std::vector<Node>& nodes, const std::vector<size_t>& from, size_t depth) {
    if (x.reached.size() <= depth) x.reached.resize(depth + 1);
    std::vector<size_t>& to = x.reached[depth];
    for (Node& node : nodes) {
      const bool item = ItemName(node.name);
      Next(from, node, item, depth == 0, to);
      const size_t first = matches.size();
      for (const size_t at : to) {
        for (const size_t block : x.places[at].sections) {
          if (x.blocks[block].present != stamp) x.stamped.push_back(block);
          x.blocks[block].present = stamp;
        }
        if (node.branch) {
          if (item) itemBranches.emplace_back(&node, at);
          continue;
        }
        for (const auto& row : x.places[at].rows) {
          // One row a block for a value, however its name was reached.
          bool again = false;
          for (size_t k = first; k < matches.size() && !again; ++k)
            again = matches[k].block == row.first;
          if (!again) matches.push_back({&node, row.first, row.second});
        }
      }
      if (node.branch) {
        // The places of this level are still needed: the next level has its own.
        if (!to.empty()) Walk(node.children, to, depth + 1);
      } else {
        ++leaves;
      }
    }
  }
};

// Counts the values below the nodes (those the walk did not reach too).
size_t CountLeaves(const std::vector<Node>& nodes) {
  size_t n = 0;
  for (const Node& node : nodes)
    n += node.branch ? CountLeaves(node.children) : 1;
  return n;
}

// The codes a deployment gives the entries whose code the caller chooses.
std::map<const CatalogueEntry*, int32_t>& DeploymentCodes() {
  static std::map<const CatalogueEntry*, int32_t> codes;
  return codes;
}

// Bumped whenever the deployment's codes change.
uint64_t& CodesVersion() {
  static uint64_t version = 0;
  return version;
}

// The entries' codes, and what the envelope alone adds to their scores,
// for the deployment's codes in force.
void TakeCodes(CatalogueIndex& x) {
  constexpr MatchWeights k = kMatchWeights;
  if (x.codesVersion == CodesVersion()) return;
  x.codesVersion = CodesVersion();
  x.coded.clear();
  for (int hasResult = 0; hasResult < 2; ++hasResult) {
    x.base[hasResult] = x.absent;
    for (size_t i = 0; i < x.entries.size(); ++i)
      x.base[hasResult][i] +=
          x.entries[i]->hasResult == (hasResult == 1) ? k.resultAgrees : k.resultDiffers;
  }
  x.anyCode.clear();
  for (size_t i = 0; i < x.entries.size(); ++i)
    if (x.entries[i]->answers.any) {
      x.anyCode.push_back(i);
    } else if (EntryCode(*x.entries[i], x.codes[i])) {
      x.coded.push_back(i);
      x.base[0][i] += k.codeDiffers;
      x.base[1][i] += k.codeDiffers;
    }
}

// What a section of the entry that the message holds adds, beyond what the
// entry scored without it.
int PresentSection(BlockIndex& b) {
  constexpr MatchWeights k = kMatchWeights;
  return k.sectionPresent - k.sectionAbsent +
         k.rowAbsent * static_cast<int>(b.letters.size() - b.seenRows);
}

// How well each entry reads the message (higher is better), in catalogue
// order: what its keys read of the message's `leaves` values and the rest
// of the message, with its envelope (MatchWeights).
const std::vector<int>& Scores(const Message& m, Walker& w, size_t leaves) {
  constexpr MatchWeights k = kMatchWeights;
  CatalogueIndex& x = w.x;
  TakeCodes(x);
  std::vector<int>& score = x.score;
  score = x.base[m.hasResult ? 1 : 0];
  // Each value an entry does not read costs it; most entries read none.
  const int none = -k.value * static_cast<int>(leaves);
  for (int& s : score)
    s += none;
  for (const Match& match : w.matches) {
    BlockIndex& b = x.blocks[match.block];
    if (x.matched[b.entry]++ == 0) x.scored.push_back(b.entry);
    if (match.node->type == b.letters[match.row]) score[b.entry] += k.typeLetter;
    if (b.seen[match.row] != w.stamp) {
      b.seen[match.row] = w.stamp;
      if (b.seenRows++ == 0) x.touched.push_back(match.block);
    }
  }
  for (const size_t i : x.scored) {
    const int matched = x.matched[i];
    const int unknown = static_cast<int>(leaves) - matched;
    score[i] += k.value * matched - k.value * std::max(unknown, 0) - none;
    x.matched[i] = 0;
  }
  x.scored.clear();
  // A section directly below data\param is there with data\param.
  if (m.hasParam)
    for (const size_t block : x.top)
      score[x.blocks[block].entry] += PresentSection(x.blocks[block]);
  for (const size_t block : x.stamped)
    score[x.blocks[block].entry] += PresentSection(x.blocks[block]);
  for (const size_t block : x.touched)
    x.blocks[block].seenRows = 0;
  x.touched.clear();
  x.stamped.clear();
  for (const auto& part : x.parts) {
    const Block& b = *part.second;
    if (b.layout == Layout::AnyChildren)
      score[part.first] +=
          m.hasDest ? k.part + k.partChild * static_cast<int>(m.dest.size()) : k.destinationsAbsent;
    for (const Node& other : m.other)
      if (other.name == b.section)
        score[part.first] += k.part + k.partChild * static_cast<int>(other.children.size());
  }
  // The code decides between entries whose keys read the message alike; a
  // code of another entry only loses a tie, so that a message carrying
  // another's code is still known by its content. A reply to any command
  // carries any code.
  if (m.hasCmd) {
    for (const size_t i : x.coded)
      if (x.codes[i] == m.cmd) score[i] += k.codeAgrees - k.codeDiffers;
    for (const size_t i : x.anyCode)
      score[i] += k.codeAgrees;
  }
  return score;
}

void MarkUnknown(std::vector<Node>& nodes) {
  for (Node& n : nodes) {
    if (n.branch) {
      MarkUnknown(n.children);
      continue;
    }
    n.field = nullptr;
    n.block = nullptr;
    n.unknown = true;
  }
}

// The destination list and the other parts of data: the rows of whichever
// entry describes them.
void AnnotateParts(Message& m, const CatalogueIndex& x) {
  for (const Block* part : x.partTables) {
    const Block& b = *part;
    if (b.layout == Layout::AnyChildren && WView(VARO_W("dest")) == b.section) {
      for (Node& d : m.dest) {
        d.field = b.table->begin();
        d.block = &b;
      }
    }
    for (Node& other : m.other) {
      if (other.name != b.section) continue;
      other.block = &b;
      for (Node& child : other.children)
        for (const Field& f : *b.table)
          if (child.name == f.key) child.field = &f;
    }
  }
}

void Annotate(Message& m, const CatalogueEntry* e, const Walker& w) {
  const CatalogueIndex& x = w.x;
  MarkUnknown(m.params);
  if (e != nullptr) {
    // The first block of the entry, in its order, that reads each value.
    for (const Match& match : w.matches) {
      const BlockIndex& b = x.blocks[match.block];
      if (x.entries[b.entry] != e) continue;
      Node& node = *match.node;
      if (node.block != nullptr && node.block <= b.block) continue;
      node.field = b.block->table->begin() + match.row;
      node.block = b.block;
      node.unknown = false;
    }
    for (const auto& branch : w.itemBranches)
      for (const size_t block : x.places[branch.second].sections)
        if (x.entries[x.blocks[block].entry] == e) branch.first->block = x.blocks[block].block;
  }
  AnnotateParts(m, x);
}

std::string U8(const WChar* text) {
  return text == nullptr ? std::string() : Utf8(WString(text));
}

// The match of a message from scratch: the walk along the catalogue's
// tree, every entry's score, the values marked.
void MatchFresh(Message& m, const char* forced) {
  static uint64_t messages = 0;
  static const std::vector<size_t> kParam{0};  // data\param, where the walk starts
  CatalogueIndex& x = Index();
  x.matches.clear();
  x.itemBranches.clear();
  Walker w{x, ++messages, x.matches, x.itemBranches, 0};
  w.Walk(m.params, kParam, 0);
  const std::vector<int>& scores = Scores(m, w, CountLeaves(m.params));
  // The entry: the best by its keys, the code weighing in (MatchWeights).
  // The code's: the best of those whose code it is.
  const CatalogueEntry* best = nullptr;
  int bestScore = 0;
  for (size_t i = 0; i < x.entries.size(); ++i)
    if (best == nullptr || scores[i] > bestScore) {
      best = x.entries[i];
      bestScore = scores[i];
    }
  const CatalogueEntry* byCode = nullptr;
  int byCodeScore = 0;
  // A code names a message, never a reply to it.
  if (m.hasCmd)
    for (const size_t i : x.coded)
      if (x.codes[i] == m.cmd && !x.entries[i]->CarriesAnsweredCode() &&
          (byCode == nullptr || scores[i] > byCodeScore)) {
        byCode = x.entries[i];
        byCodeScore = scores[i];
      }
  if (best != nullptr && bestScore <= 0) best = nullptr;
  if (forced != nullptr) best = varo::detail::FindMessage(forced);
  m.entry = best;
  m.codeEntry = byCode != best && !AnswersWithCode(best, m) ? byCode : nullptr;
  Annotate(m, best, w);
}

// ---- Matches kept by the message's shape ----
// What the match makes of a message follows from its shape alone: the names,
// type letters and nesting of its parameters, the envelope's code and which
// parts it has, the destinations' count, the other parts' names and sizes
// (and the deployment's codes, the entry forced). Messages of one kind come
// by the thousand with the same shape and other values: each shape is
// matched once and its marks are copied to the next message of that shape.

class ShapeKey {
 public:
  // The shape of `m` in `key_`; false (the key unfinished) for one longer
  // than is worth keeping.
  bool Make(const Message& m, const char* forced) {
    used_ = 0;
    Number(CodesVersion());
    Unit(forced == nullptr ? 0 : 1);
    const size_t forcedLength = forced == nullptr ? 0 : std::strlen(forced);
    Number(forcedLength);
    for (size_t i = 0; i < forcedLength; ++i)
      Unit(static_cast<unsigned char>(forced[i]));
    Unit(m.hasParam | m.hasResult << 1 | m.hasCmd << 2 | m.hasDest << 3);
    Number(static_cast<uint32_t>(m.cmd));
    Number(m.dest.size());
    Number(m.other.size());
    for (const Node& other : m.other) {
      if (other.name.size() > kMaxUnits) return false;
      Text(other.name);
      Number(other.children.size());
    }
    return Nodes(m.params);
  }
  WView key() const { return WView(key_.data(), used_); }
  // A hash of the key, four units a step.
  uint64_t Hash() const {
    uint64_t h = used_;
    size_t i = 0;
    for (; i + 4 <= used_; i += 4) {
      uint64_t block = 0;
      std::memcpy(&block, key_.data() + i, sizeof block);
      h = (h ^ block) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    for (; i < used_; ++i)
      h = (h ^ static_cast<uint16_t>(key_[i])) * 0x100000001B3ull;
    return h;
  }
  bool Same(const WString& other) const {
    return other.size() == used_ &&
           std::memcmp(other.data(), key_.data(), used_ * sizeof(WChar)) == 0;
  }

 private:
  static constexpr size_t kMaxUnits = 8192;
  bool Nodes(const std::vector<Node>& nodes) {
    Number(nodes.size());
    for (const Node& n : nodes) {
      if (n.name.size() + n.type.size() > kMaxUnits) return false;
      Text(n.name);
      Text(n.type);
      Unit(n.branch ? 1 : 0);
      if (n.branch && !Nodes(n.children)) return false;
      if (used_ > kMaxUnits) return false;
    }
    return true;
  }
  // Lengths first: no two shapes make one key.
  void Text(WView text) {
    Number(text.size());
    std::memcpy(Room(text.size()), text.data(), text.size() * sizeof(WChar));
    used_ += text.size();
  }
  // Fifteen bits a unit, the high bit set on every unit but the last.
  void Number(uint64_t n) {
    for (; n >= 0x8000; n >>= 15)
      Unit(static_cast<uint32_t>(0x8000 | (n & 0x7FFF)));
    Unit(static_cast<uint32_t>(n));
  }
  void Unit(uint32_t unit) {
    *Room(1) = static_cast<WChar>(unit);
    ++used_;
  }
  // Room for `n` more units (the key's room grows, and is kept, for the
  // next message).
  WChar* Room(size_t n) {
    if (key_.size() - used_ < n) key_.resize(std::max(2 * key_.size(), used_ + n + 256));
    return &key_[used_];
  }
  WString key_;
  size_t used_ = 0;
};

// The match of one shape: the entries, and the marks of every parameter in
// document order (branches too: an item branch knows its block).
struct KeptMatch {
  struct Mark {
    const Field* field;
    const Block* block;
    bool unknown;
  };
  WString shape;  // the key
  const CatalogueEntry* entry = nullptr;
  const CatalogueEntry* codeEntry = nullptr;
  std::vector<Mark> marks;

  void Take(const std::vector<Node>& nodes) {
    for (const Node& n : nodes) {
      marks.push_back({n.field, n.block, n.unknown});
      Take(n.children);
    }
  }
  // Marks `nodes` from `at` on; returns where the next node's mark is.
  size_t Give(std::vector<Node>& nodes, size_t at) const {
    for (Node& n : nodes) {
      n.field = marks[at].field;
      n.block = marks[at].block;
      n.unknown = marks[at].unknown;
      at = Give(n.children, at + 1);
    }
    return at;
  }
};

}  // namespace

void MatchCatalogueAfresh(Message& m, const char* forced) {
  MatchFresh(m, forced);
}

void MatchCatalogue(Message& m, const char* forced) {
  // Enough for every kind of message many times over; forgotten all at once
  // when full, so that hostile input keeps no more than this.
  constexpr size_t kMaxShapes = 1024;
  static ShapeKey shape;
  static std::unordered_map<uint64_t, KeptMatch> kept;  // by the key's hash
  if (!shape.Make(m, forced)) {
    MatchFresh(m, forced);
    return;
  }
  const uint64_t hash = shape.Hash();
  const auto found = kept.find(hash);
  if (found != kept.end() && shape.Same(found->second.shape)) {
    m.entry = found->second.entry;
    m.codeEntry = found->second.codeEntry;
    found->second.Give(m.params, 0);
    AnnotateParts(m, Index());
    return;
  }
  MatchFresh(m, forced);
  // Made whole before it is kept: memory running out on the way leaves no
  // half-made match behind.
  KeptMatch match;
  match.shape.assign(shape.key().data(), shape.key().size());
  match.entry = m.entry;
  match.codeEntry = m.codeEntry;
  match.Take(m.params);
  if (found == kept.end() && kept.size() >= kMaxShapes) kept.clear();
  kept[hash] = std::move(match);  // another shape of the same hash gives way
}

bool AnswersWithCode(const CatalogueEntry* reply, const Message& m) {
  if (reply == nullptr || !reply->CarriesAnsweredCode() || !m.hasCmd) return false;
  int32_t code = 0;
  return reply->answers.any || (EntryCode(*reply, code) && code == m.cmd);
}

bool EntryCode(const CatalogueEntry& e, int32_t& code) {
  if (e.answers.any) return false;
  if (e.answers.message != nullptr) {  // the code of the message it answers
    const CatalogueEntry* answered = varo::detail::FindMessage(e.answers.message);
    return answered != nullptr && EntryCode(*answered, code);
  }
  if (!e.callerCommand) {
    code = e.cmd;
    return true;
  }
  if (DeploymentCodes().empty()) return false;  // the usual case: no --codes
  const auto given = DeploymentCodes().find(&e);
  if (given == DeploymentCodes().end()) return false;
  code = given->second;
  return true;
}

std::string ReadCodes(const std::string& text) {
  std::map<const CatalogueEntry*, int32_t> codes;
  size_t line = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string content = text.substr(at, end - at);
    at = end + 1;
    ++line;
    content = content.substr(0, content.find('#'));
    const size_t first = content.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const size_t nameEnd = content.find_first_of(" \t", first);
    const std::string name =
        content.substr(first, nameEnd == std::string::npos ? std::string::npos : nameEnd - first);
    const std::string where = "line " + std::to_string(line) + ": ";
    const CatalogueEntry* e = varo::detail::FindMessage(name.c_str());
    if (e == nullptr) return where + "no message of the catalogue is named " + name;
    if (!e->callerCommand) return where + name + " has the fixed code " + std::to_string(e->cmd);
    if (e->CarriesAnsweredCode())
      return where + name + " carries the code of the message it answers (" +
             (e->answers.any ? std::string("any command") : std::string(e->answers.message)) + ")";
    const WString number = nameEnd == std::string::npos ? WString() : Wide(content.substr(nameEnd));
    const varo::detail::NumberText read =
        varo::detail::ScanNumber<10, false>(number.c_str(), nullptr, 0x80000000ull);
    const WChar* rest = read.end;
    while (rest != nullptr && varo::detail::IsNumberSpace(*rest))
      ++rest;
    if (!read.hasDigits || (rest != nullptr && *rest != 0))
      return where + "expected \"<message name> <code>\"";
    codes[e] = varo::detail::ToSigned32(read);
  }
  DeploymentCodes() = codes;
  ++CodesVersion();
  return std::string();
}

std::vector<const CatalogueEntry*> AllEntries() {
  std::vector<const CatalogueEntry*> out;
  for (const CatalogueEntry& e : varo::detail::Messages())
    out.push_back(&e);
  return out;
}

std::vector<const CatalogueEntry*> FindEntries(const std::string& word) {
  std::vector<const CatalogueEntry*> out;
  if (const CatalogueEntry* e = varo::detail::FindMessage(word.c_str())) {
    out.push_back(e);
    return out;
  }
  char* end = nullptr;
  const long code = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || end == nullptr || *end != '\0') return out;
  for (const CatalogueEntry& e : varo::detail::Messages())
    if (!e.callerCommand && e.cmd == code) out.push_back(&e);
  // A code that no entry fixes may be any of those whose code the caller chooses.
  if (out.empty())
    for (const CatalogueEntry& e : varo::detail::Messages())
      if (e.callerCommand) out.push_back(&e);
  return out;
}

// Both conditions are needed: a block with items and a maxItems of 0 is addressed one item at a
// time, while a limit marks a list. Only the first block decides. RunReads in check.cpp uses the
// answer to choose between one read per item and a single read.
bool ItemAddressed(const CatalogueEntry& e) {
  if (e.blockCount == 0) return false;
  const Block& first = *e.begin();
  return (first.layout == Layout::ItemsFromOne || first.layout == Layout::ItemsFromZero) &&
         first.maxItems == 0;
}

int32_t SampleCommand(const CatalogueEntry& entry) {
  return entry.callerCommand ? 7 : entry.cmd;
}

const char* DirectionText(Direction direction) {
  switch (direction) {
    case Direction::ConsoleToTerminal:
      return "console -> terminal";
    case Direction::TerminalToConsole:
      return "terminal -> console";
    case Direction::ConsoleToServer:
      return "console -> relay server";
    case Direction::ServerToConsole:
      return "relay server -> console";
  }
  return "?";
}

// The type letters, PARAM_BRANCH to PARAM_OPTION.
constexpr char kLetters[] = "rsifbo";

// The type code is the index into kLetters, so 0 gives "r" and 5 gives "o". TypeCode is the
// inverse, and both loops and bounds depend on there being six letters.
std::string TypeLetter(uint8_t type) {
  return type < 6 ? std::string(1, kLetters[type]) : std::string("?");
}

int TypeCode(const WString& letter) {
  if (letter.size() != 1) return -1;
  for (int i = 0; i < 6; ++i)
    if (letter[0] == static_cast<WChar>(kLetters[i])) return i;
  return -1;
}

std::string StoreText(const Field& f) {
  switch (f.store) {
    case Store::Text:
      return "text";
    case Store::Number:
      // The size is in bytes and four is the ordinary case, which gets no remark. A field of 8
      // bytes reads "number (64 bits)".
      return f.size == 4 ? "number" : "number (" + std::to_string(8 * f.size) + " bits)";
    case Store::Flag:
      return "flag (0/1)";
    case Store::Low16:
      return "low 16 bits";
  }
  return "?";
}

std::vector<int32_t> StatusCodes() {
  std::vector<int32_t> out;
  for (const varo::detail::StatusRow& row : varo::detail::kStatuses)
    out.push_back(row.code);
  return out;
}

std::string StatusName(int32_t status) {
  if (const varo::detail::StatusRow* row = varo::detail::FindStatus(status)) return row->name;
  char hex[16];
  (void)std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(status));  // fits
  return hex;
}

std::string RuleText(const Field& f) {
  std::string out;
  // The action gives the opening words and the tests below append to them, separated by
  // semicolons. An action added to OnFail needs a case here, or the text would begin with a
  // semicolon or be empty.
  switch (f.fail.action) {
    case OnFail::Stop:
      out = std::string(f.fail.nonEmpty ? "required" : "must be present") + ", else " +
            StatusName(f.fail.status);
      break;
    case OnFail::Pass:
      out = "must be present, else the read's status";
      break;
    case OnFail::Default:
      out = "optional";
      break;
    case OnFail::Keep:
      out = "optional, the field keeps its value";
      break;
    case OnFail::EndList:
      out = "ends the list when absent";
      break;
  }
  if (f.exactLength != 0) out += "; exactly " + std::to_string(f.exactLength) + " units";
  // The range 0 to 0xFFFFFFFF is the whole of the type and means no limit, so it is not shown. As
  // soon as one bound differs both are printed: a minimum of 1 alone gives "1 to 4294967295".
  if (f.minValue != 0 || f.maxValue != 0xFFFFFFFFu)
    out += "; " + std::to_string(f.minValue) + " to " + std::to_string(f.maxValue) +
           ", else PTC_ERR_VALUE";
  if (f.counts) out += "; its status is the list's result";
  if (f.literal != nullptr) out += "; written as \"" + U8(f.literal) + "\"";
  if (!f.written) out += "; read only";
  return out;
}

std::string DefaultText(const Field& f) {
  // Only the Default action leaves a value of the row's own. Keep also lets the read go on, but
  // what remains is whatever the field held before, so it shows "-" as well.
  if (f.fail.action != OnFail::Default) return "-";
  return f.store == Store::Text ? "\"\"" : std::to_string(f.fail.fallback);
}

std::string BlockPath(const Block& b) {
  std::string out = b.root == Root::Boot ? "" : b.root == Root::Data ? "data" : "data\\param";
  // The separator is written only between parts. A Boot block with an empty section therefore
  // gives an empty path, which KeyPath tests for so that a key does not start with a backslash.
  const auto add = [&](const std::string& part) {
    if (!out.empty()) out += "\\";
    out += part;
  };
  if (b.section == nullptr) {
    add("<section>");
  } else if (b.section[0] != 0) {
    add(U8(b.section));
  }
  if (b.layout == Layout::ItemsFromOne) add("item<n>");
  if (b.layout == Layout::ItemsFromZero) add("item<n>");
  if (b.layout == Layout::AnyChildren) add("<entry>");
  return out;
}

std::string KeyPath(const Block& b, const Field& f) {
  // Where the children carry names of their own choosing, the row's key is not part of the path,
  // and the block's path, ending in "<entry>", is already the full pattern.
  if (b.layout == Layout::AnyChildren) return BlockPath(b);
  const std::string base = BlockPath(b);
  return base.empty() ? U8(f.key) : base + "\\" + U8(f.key);
}

std::string BuildNames(const CatalogueEntry& e) {
  std::string out;
  for (size_t i = 0; i < e.operationCount; ++i)
    if (e.operations[i].role == varo::detail::Role::Build)
      out += (out.empty() ? "" : " or ") + std::string(e.operations[i].name);
  return out;
}

std::string EntryLabel(const CatalogueEntry& e) {
  return std::string(e.name) + " (" + e.title + ")";
}

// ---- Listings ----

namespace {

std::string CodeText(const CatalogueEntry& e) {
  return e.callerCommand ? std::string("chosen by the caller") : std::to_string(e.cmd);
}

std::string Operations(const CatalogueEntry& e) {
  std::string out;
  const std::string built = BuildNames(e);
  if (!built.empty()) out += "built by " + built;
  if (const varo::detail::Operation* read = e.Read())
    out += (out.empty() ? "read by " : ", read by ") + std::string(read->name);
  if (e.record != nullptr) out += std::string(" (") + e.record + ")";
  return out.empty() ? "no operation" : out;
}

// The block's own read, or null.
const char* BlockReadName(const CatalogueEntry& e, const Block& b) {
  const varo::detail::Operation* read = varo::detail::BlockRead(e, b);
  return read != nullptr ? read->name : nullptr;
}

std::string ItemsText(const Block& b) {
  if (b.layout == Layout::ItemsFromOne) return "items from 1";
  if (b.layout == Layout::ItemsFromZero) return "items from 0";
  if (b.layout == Layout::AnyChildren) return "one value per child";
  return "keys";
}

// Text longer than the width is left whole, so a long key pushes the rest of its line to the right
// instead of losing characters.
std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string Capacity(const Field& f) {
  return f.capacity == 0 ? std::string("caller's") : std::to_string(f.capacity);
}

}  // namespace

std::string CatalogueText(const std::vector<const CatalogueEntry*>& entries) {
  std::ostringstream out;
  for (const CatalogueEntry* e : entries) {
    out << e->name << "  " << e->title << "\n";
    out << "  command " << CodeText(*e) << ", " << DirectionText(e->direction)
        << (e->hasResult ? ", with a result code" : "") << "\n";
    out << "  " << Operations(*e) << "\n";
    for (const Block& b : *e) {
      out << "  " << BlockPath(b) << "  (" << ItemsText(b);
      if (b.maxItems != 0) out << ", at most " << b.maxItems;
      if (b.record != nullptr) out << ", " << b.record;
      if (const char* read = BlockReadName(*e, b)) out << ", read by " << read;
      out << ")\n";
      if (b.note != nullptr) out << "    note: " << b.note << "\n";
      if (b.table == nullptr) {
        out << "    (sent empty)\n";
        continue;
      }
      for (const Field& f : *b.table)
        out << "    " << Pad(U8(f.key), 22) << " " << TypeLetter(f.WrittenType()) << "  "
            << Pad(f.member, 22) << " cap " << Pad(Capacity(f), 8) << " " << RuleText(f)
            << (f.fail.action == OnFail::Default ? ", default " + DefaultText(f) : "") << "\n";
    }
  }
  return out.str();
}

std::string CatalogueJson(const std::vector<const CatalogueEntry*>& entries) {
  using nlohmann::ordered_json;
  ordered_json list = ordered_json::array();
  for (const CatalogueEntry* e : entries) {
    ordered_json entry;
    entry["name"] = e->name;
    entry["title"] = e->title;
    entry["cmd"] = e->callerCommand ? ordered_json(nullptr) : ordered_json(e->cmd);
    entry["direction"] = DirectionText(e->direction);
    entry["result"] = e->hasResult;
    const std::string built = BuildNames(*e);
    entry["build"] = !built.empty() ? ordered_json(built) : nullptr;
    entry["read"] = e->Read() != nullptr ? ordered_json(e->Read()->name) : nullptr;
    entry["record"] = e->record != nullptr ? ordered_json(e->record) : nullptr;
    ordered_json blocks = ordered_json::array();
    for (const Block& b : *e) {
      ordered_json block;
      block["path"] = BlockPath(b);
      block["layout"] = ItemsText(b);
      block["record"] = b.record != nullptr ? ordered_json(b.record) : nullptr;
      if (b.maxItems != 0) block["max_items"] = b.maxItems;
      if (const char* read = BlockReadName(*e, b)) block["read"] = read;
      if (b.note != nullptr) block["note"] = b.note;
      ordered_json keys = ordered_json::array();
      if (b.table != nullptr)
        for (const Field& f : *b.table) {
          ordered_json key;
          key["key"] = U8(f.key);
          key["path"] = KeyPath(b, f);
          key["type"] = TypeLetter(f.WrittenType());
          key["field"] = f.member;
          key["store"] = StoreText(f);
          key["capacity"] = f.capacity;
          key["rule"] = RuleText(f);
          key["default"] = DefaultText(f);
          key["written"] = f.written;
          keys.push_back(key);
        }
      block["keys"] = keys;
      blocks.push_back(block);
    }
    entry["blocks"] = blocks;
    list.push_back(entry);
  }
  return list.dump(2) + "\n";
}

std::string CatalogueMarkdown(const std::vector<const CatalogueEntry*>& entries) {
  std::ostringstream out;
  out << "# Messages\n\n"
      << "Every message the library builds or reads, from its catalogue of messages "
         "(`varo-msg catalogue --markdown` writes this page). For each: its command code, "
         "who sends it, the operations that build and read it, a sample as it travels "
         "(ANSI bytes, shown as text; the command code 7 where the caller chooses it), and "
         "its keys: the path below the envelope, the type letter it is written with, the "
         "record field it is read into, the read capacity in units (NUL included), what a "
         "failed read does, and the value it then leaves.\n\n";
  for (const CatalogueEntry* e : entries)
    out << "- [`" << e->name << "`](#" << e->name << "): " << e->title << "\n";
  out << "\n";
  const std::vector<Sample> samples = BuildSamples();
  for (const CatalogueEntry* e : entries) {
    out << "## " << e->name << "\n\n" << e->title << ".\n\n";
    out << "- command code: " << CodeText(*e) << "\n";
    out << "- direction: " << DirectionText(e->direction) << "\n";
    out << "- result code: " << (e->hasResult ? "yes" : "no") << "\n";
    out << "- " << Operations(*e) << "\n\n";
    for (const Sample& s : samples)
      if (s.entry == e) {
        out << "Sample (" << (s.built ? "built by the library" : "written from the key tables")
            << "):\n\n```xml\n";
        std::string text = Utf8(s.text);
        std::string clean;
        for (char c : text)
          if (c != '\r') clean += c;
        while (!clean.empty() && clean.back() == '\n')
          clean.pop_back();
        out << clean << "\n```\n\n";
        break;
      }
    for (const Block& b : *e) {
      out << "`" << BlockPath(b) << "`: " << ItemsText(b);
      if (b.maxItems != 0) out << ", at most " << b.maxItems;
      if (b.record != nullptr) out << ", record `" << b.record << "`";
      if (const char* read = BlockReadName(*e, b)) out << ", read by `" << read << "`";
      out << (b.note != nullptr ? std::string("; ") + b.note : std::string()) << ".\n\n";
      if (b.table == nullptr) {
        out << "Sent empty.\n\n";
        continue;
      }
      out << "| path | type | field | capacity | read rule | default |\n"
          << "|---|---|---|---|---|---|\n";
      for (const Field& f : *b.table)
        out << "| `" << KeyPath(b, f) << "` | " << TypeLetter(f.WrittenType()) << " | `" << f.member
            << "` | " << Capacity(f) << " | " << StoreText(f) << "; " << RuleText(f) << " | "
            << DefaultText(f) << " |\n";
      out << "\n";
    }
  }
  std::string page = out.str();
  while (page.size() > 1 && page[page.size() - 1] == '\n' && page[page.size() - 2] == '\n')
    page.pop_back();
  return page;
}

}  // namespace varo_msg
