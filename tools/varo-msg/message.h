// A message as the inspector sees it: the envelope, the parameter tree, the
// destination list and the other children of `data`, each element with its
// place in the text; then matched against the catalogue of messages, so that
// every value knows the row of the key table that reads it.
#ifndef VARO_MSG_MESSAGE_H
#define VARO_MSG_MESSAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/catalogue.h"
#include "varo/protocol.h"

namespace varo_msg {

using varo::WChar;
using varo::WString;

struct Node {
  WString name;
  bool typed = false;   // carries a `type` attribute
  WString type;         // its text ("s", "i", ...)
  bool branch = false;  // holds elements (or is an empty "r")
  WString value;        // a leaf's text, decoded
  uint32_t offset = 0;  // the '<' of its start tag, in units of the text
  std::vector<Node> children;
  // From the catalogue: the row that reads this value, the block it belongs
  // to, and for an item branch its block.
  const varo::detail::Field* field = nullptr;
  const varo::detail::Block* block = nullptr;
  bool unknown = false;  // a value that no row of the matched message reads
};

struct Message {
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
  // The catalogue's entry, when one matches.
  const varo::detail::Message* entry = nullptr;
};

// Parses `text` and reads it into the model (never fails: what the text
// lacks is absent from the model). `depth` bounds how deep the tree is read.
Message ReadMessage(const WString& text);

// The signed decimal reading of an envelope code: leading white space, a
// sign, digits up to the first other character (as GetCmd reads it).
int32_t ReadCode(const WString& text);

// Undoes the second escaping of a parameter's value: the predefined
// entities and character references; anything else stays as it is.
WString UnescapeValue(const WString& text);

// "prm_ie\item1\home_page" from the names on the way.
WString JoinPath(const std::vector<WString>& names);

// Text conversions for output.
std::string Utf8(const WString& text);
WString Wide(const std::string& utf8);

// Line and column (from 1) of a unit offset in `text`.
void LineColumn(const WString& text, uint32_t offset, uint32_t& line, uint32_t& column);

}  // namespace varo_msg

#endif  // VARO_MSG_MESSAGE_H
