// Matching messages against the catalogue, and describing its entries.
#include "catalogue_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <unordered_map>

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

bool ItemName(const WString& name) {
  static const WString kItem = VARO_W("item");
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
  std::unordered_map<WString, size_t> names;    // the next place by name
  size_t item = 0;                              // the next place through an item name (0: none)
  size_t any = 0;                               // through any name (a caller's section)
  std::vector<size_t> sections;                 // blocks whose section (or item) ends here
  std::vector<std::pair<size_t, size_t>> rows;  // (block, row) whose key ends here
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

struct CatalogueIndex {
  std::vector<const CatalogueEntry*> entries;
  std::vector<BlockIndex> blocks;  // the blocks below data\param, of every entry
  std::vector<Place> places{1};    // 0: data\param itself
  std::unordered_map<const Block*, size_t> of;

  size_t Named(size_t from, const WString& name) {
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
    WString name;
    for (const WChar* p = path;; ++p) {
      if (*p == '\\' || *p == 0) {
        from = Named(from, name);
        name.clear();
        if (*p == 0) return from;
      } else {
        name.push_back(*p);
      }
    }
  }
};

CatalogueIndex& Index() {
  static CatalogueIndex index = [] {
    CatalogueIndex x;
    for (const CatalogueEntry& e : varo::detail::Messages()) {
      x.entries.push_back(&e);
      for (const Block& b : e) {
        if (b.root != Root::Param) continue;
        BlockIndex bi;
        bi.block = &b;
        bi.entry = x.entries.size() - 1;
        size_t at = b.section == nullptr ? x.Through(0, &Place::any) : x.Follow(0, b.section);
        if (Items(b)) at = x.Through(at, &Place::item);
        bi.place = at;
        const size_t block = x.blocks.size();
        x.places[at].sections.push_back(block);
        if (b.table != nullptr && b.layout != Layout::AnyChildren) {
          size_t row = 0;
          for (const Field& f : *b.table) {
            x.places[x.Follow(at, f.key)].rows.emplace_back(block, row++);
            bi.letters.push_back(Wide(TypeLetter(f.WrittenType())));
          }
        }
        bi.seen.assign(bi.letters.size(), 0);
        x.of[&b] = block;
        x.blocks.push_back(std::move(bi));
      }
    }
    return x;
  }();
  return index;
}

// ---- A message's parameters along the index ----

struct Match {
  Node* node;
  size_t block, row;
};

struct Walker {
  CatalogueIndex& x;
  uint64_t stamp;  // this message's mark
  std::vector<Match> matches;
  std::vector<std::pair<Node*, size_t>> itemBranches;  // item branches and the place they reach
  size_t leaves = 0;

  // The places a node's name leads to from `from`.
  void Next(const std::vector<size_t>& from, const Node& node, bool top, std::vector<size_t>& to) {
    to.clear();
    const bool item = ItemName(node.name);
    for (const size_t at : from) {
      const Place& p = x.places[at];
      const auto named = p.names.find(node.name);
      if (named != p.names.end()) to.push_back(named->second);
      if (item && p.item != 0) to.push_back(p.item);
      if (top && p.any != 0) to.push_back(p.any);
    }
  }

  void Walk(std::vector<Node>& nodes, const std::vector<size_t>& from, bool top) {
    std::vector<size_t> to;
    for (Node& node : nodes) {
      Next(from, node, top, to);
      const size_t first = matches.size();
      for (const size_t at : to) {
        for (const size_t block : x.places[at].sections)
          x.blocks[block].present = stamp;
        if (node.branch) {
          if (ItemName(node.name)) itemBranches.emplace_back(&node, at);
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
        if (!to.empty()) Walk(node.children, to, false);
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

// How well each entry reads the message (higher is better), in catalogue order.
std::vector<int> Scores(const Message& m, const Walker& w, size_t leaves) {
  constexpr MatchWeights k = kMatchWeights;
  CatalogueIndex& x = w.x;
  std::vector<int> score(x.entries.size(), 0);
  std::vector<int> matched(x.entries.size(), 0);
  for (const Match& match : w.matches) {
    BlockIndex& b = x.blocks[match.block];
    ++matched[b.entry];
    if (match.node->type == b.letters[match.row]) score[b.entry] += k.typeLetter;
    if (b.seen[match.row] != w.stamp) {
      b.seen[match.row] = w.stamp;
      ++b.seenRows;
    }
  }
  for (BlockIndex& b : x.blocks) {
    // A section directly below data\param is there with data\param.
    const bool present = b.place == 0 ? m.hasParam : b.present == w.stamp;
    score[b.entry] += present ? k.sectionPresent : k.sectionAbsent;
    // A row missing from a section that is there.
    if (present) score[b.entry] += k.rowAbsent * static_cast<int>(b.letters.size() - b.seenRows);
    b.seenRows = 0;
  }
  for (size_t i = 0; i < x.entries.size(); ++i) {
    const CatalogueEntry& e = *x.entries[i];
    for (const Block& b : e) {
      if (b.root != Root::Data) continue;
      if (b.layout == Layout::AnyChildren)
        score[i] += m.hasDest ? k.part + k.partChild * static_cast<int>(m.dest.size())
                              : k.destinationsAbsent;
      for (const Node& other : m.other)
        if (other.name == b.section)
          score[i] += k.part + k.partChild * static_cast<int>(other.children.size());
    }
    const int unknown = static_cast<int>(leaves) - matched[i];
    score[i] += k.value * matched[i] - k.value * std::max(unknown, 0);
    score[i] += e.hasResult == m.hasResult ? k.resultAgrees : k.resultDiffers;
    // The code decides between entries whose keys read the message alike; a
    // code of another entry only loses a tie, so that a message carrying
    // another's code is still known by its content. A reply to any command
    // carries any code.
    int32_t code = 0;
    if (e.answers.any) {
      if (m.hasCmd) score[i] += k.codeAgrees;
    } else if (EntryCode(e, code)) {
      score[i] += m.hasCmd && code == m.cmd ? k.codeAgrees : k.codeDiffers;
    }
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
  // The destination list and the other parts of data: the rows of whichever
  // entry describes them.
  for (const CatalogueEntry& any : varo::detail::Messages())
    for (const Block& b : any) {
      if (b.root != Root::Data || b.table == nullptr) continue;
      if (b.layout == Layout::AnyChildren && WString(VARO_W("dest")) == b.section) {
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

std::string U8(const WChar* text) {
  return text == nullptr ? std::string() : Utf8(WString(text));
}

}  // namespace

void MatchCatalogue(Message& m, const char* forced) {
  static uint64_t messages = 0;
  Walker w{Index(), ++messages, {}, {}, 0};
  w.Walk(m.params, std::vector<size_t>{0}, true);
  const std::vector<int> scores = Scores(m, w, CountLeaves(m.params));
  const CatalogueIndex& x = w.x;
  // The entry: the best by its keys, the code weighing in (MatchWeights).
  // The code's: the best of those whose code it is.
  const CatalogueEntry* best = nullptr;
  const CatalogueEntry* byCode = nullptr;
  int bestScore = 0, byCodeScore = 0;
  for (size_t i = 0; i < x.entries.size(); ++i) {
    const CatalogueEntry& e = *x.entries[i];
    if (best == nullptr || scores[i] > bestScore) {
      best = &e;
      bestScore = scores[i];
    }
    // A code names a message, never a reply to it.
    int32_t code = 0;
    if (m.hasCmd && !e.CarriesAnsweredCode() && EntryCode(e, code) && code == m.cmd &&
        (byCode == nullptr || scores[i] > byCodeScore)) {
      byCode = &e;
      byCodeScore = scores[i];
    }
  }
  if (best != nullptr && bestScore <= 0) best = nullptr;
  if (forced != nullptr) best = varo::detail::FindMessage(forced);
  m.entry = best;
  m.codeEntry = byCode != best && !AnswersWithCode(best, m) ? byCode : nullptr;
  Annotate(m, best, w);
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

bool ItemAddressed(const CatalogueEntry& e) {
  if (e.blockCount == 0) return false;
  const Block& first = *e.begin();
  return (first.layout == Layout::ItemsFromOne || first.layout == Layout::ItemsFromZero) &&
         first.maxItems == 0;
}

int32_t SampleCommand(const CatalogueEntry& entry) {
  return entry.callerCommand ? 7 : entry.cmd;
}

std::string DirectionText(Direction direction) {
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
  if (f.minValue != 0 || f.maxValue != 0xFFFFFFFFu)
    out += "; " + std::to_string(f.minValue) + " to " + std::to_string(f.maxValue) +
           ", else PTC_ERR_VALUE";
  if (f.counts) out += "; its status is the list's result";
  if (f.literal != nullptr) out += "; written as \"" + U8(f.literal) + "\"";
  if (!f.written) out += "; read only";
  return out;
}

std::string DefaultText(const Field& f) {
  if (f.fail.action != OnFail::Default) return "-";
  return f.store == Store::Text ? "\"\"" : std::to_string(f.fail.fallback);
}

std::string BlockPath(const Block& b) {
  std::string out = b.root == Root::Boot ? "" : b.root == Root::Data ? "data" : "data\\param";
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
