// A message as the inspector sees it: the envelope, the parameter tree, the
// destination list and the other children of `data`, each element with its
// place in the text; then matched against the catalogue of messages, so that
// every value knows the row of the key table that reads it.
#ifndef VARO_MSG_MESSAGE_H
#define VARO_MSG_MESSAGE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "protocol/values.h"
#include "varo/protocol.h"

namespace varo_msg {

using varo::WChar;
using varo::WString;
using varo::detail::WView;

// Wide text that a message's nodes point into: blocks that stay where they
// are while the store lives, when the message moves too.
class TextStore {
 public:
  // Room for `units` units in one block, before they are kept.
  void Reserve(size_t units);
  // A copy of the units, kept as long as the store.
  WView Keep(WView text);

 private:
  std::vector<std::unique_ptr<WChar[]>> blocks_;
  size_t used_ = 0, room_ = 0;  // of the last block
};

// One element below data\param, data\dest or data: its name, type letter
// and value point into its message's store.
// (The flags last, together: a node is a quarter smaller than with each
// beside what it describes, and a message's nodes are made by the thousand.)
struct Node {
  WView name;
  WView type;   // its text ("s", "i", ...)
  WView value;  // a leaf's text, decoded
  std::vector<Node> children;
  // From the catalogue: the row that reads this value, the block it belongs
  // to, and for an item branch its block.
  const varo::detail::Field* field = nullptr;
  const varo::detail::Block* block = nullptr;
  uint32_t offset = 0;   // the '<' of its start tag, in units of the text
  bool typed = false;    // carries a `type` attribute
  bool branch = false;   // holds elements (or is an empty "r")
  bool cut = false;      // holds elements deeper than the inspector reads (kMaxDepth)
  bool unknown = false;  // a value that no row of the matched message reads
};

// A message moves, and is not copied: its nodes point into its store.
struct Message {
  Message() = default;
  Message(Message&&) = default;
  Message& operator=(Message&&) = default;
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  TextStore store;  // the text of the nodes
  WString text;
  bool wellFormed = false;
  varo::Diagnostic parse;  // what parsing the text met
  bool hasRoot = false;
  WString rootName;
  // The envelope: each value present or not, with its text.
  bool hasVer = false, hasCmd = false, hasResult = false;
  WString ver, cmdText, resultText;
  uint32_t cmdOffset = 0, resultOffset = 0, verOffset = 0;
  int32_t cmd = 0, result = 0;
  bool hasParam = false;
  std::vector<Node> params;  // the children of data\param
  bool hasDest = false;
  bool destTyped = false;
  WString destType;  // the list's `type` attribute
  uint32_t destOffset = 0;
  std::vector<Node> dest;   // its entries
  std::vector<Node> other;  // the other children of data (the summary), in order
  // The catalogue's entry whose key tables read the message best, when one does.
  const varo::detail::Message* entry = nullptr;
  // The entry that its code names (a fixed code, or one of `--codes`), when
  // that is another than `entry`: the receiver reads the message as that one.
  const varo::detail::Message* codeEntry = nullptr;
};

// How deep the tree is read: enough for every message, and a bound on the
// recursion for hostile input. A deeper element's node is marked `cut`.
constexpr int kMaxDepth = 64;

// What reading messages one after the other reuses: the object that parses
// them (and that the check's record reads then read from).
struct Reader {
  CCltProtocol object;                                  // holds the last message read
  CSrvProtocol server;                                  // for the relay server's reads
  std::vector<std::vector<varo::ElementPos>> children;  // each element's, reused
  WString room;                                         // a value being decoded
  std::vector<uint64_t> records;                        // the records check's reads fill
};

// Parses `text` into `reader`'s object and reads it into the model (never
// fails: what the text lacks is absent from the model), matched against the
// catalogue (as the entry named `forced`, when not null).
Message ReadMessage(const WString& text, Reader& reader, const char* forced = nullptr);
// The same, the message taking `text` over instead of a copy of it.
Message ReadMessage(WString&& text, Reader& reader, const char* forced = nullptr);
// The same with an object of its own.
Message ReadMessage(const WString& text);

// An envelope code as the library reads it (GetCmd, GetResult): the signed
// decimal conversion, saturating.
int32_t ReadCode(const WString& text);

// "prm_ie\item1\home_page" from the names on the way.
WString JoinPath(const std::vector<WView>& names);

// Text conversions for output.
std::string Utf8(WView text);
WString Wide(const std::string& utf8);

// Line and column (from 1) of a unit offset in `text`.
void LineColumn(const WString& text, uint32_t offset, uint32_t& line, uint32_t& column);

}  // namespace varo_msg

#endif  // VARO_MSG_MESSAGE_H
