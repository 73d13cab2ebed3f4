// Working storage of the parser, kept between parses so that reading many
// small messages allocates nothing once it has warmed up.
#ifndef VARO_XML_ENGINE_SCRATCH_H
#define VARO_XML_ENGINE_SCRATCH_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "xml/document.h"
#include "xml/name_index.h"

namespace varo {
namespace detail {

// An open start tag: its name in the scanned text and its record.
struct OpenElement {
  int32_t nameStart;
  int32_t nameLength;
  ElementPos pos;
  uint32_t firstKey;  // first of its keys in OpenElementIndex::keys
};

// Finds the innermost open element that an end tag closes without walking the
// stack. An end tag's name T closes a start tag's name S when S begins with T
// and continues with nothing or one of "=[]" (names hold no space or "/").
// Each open element is filed under the hash of every such prefix of its name;
// the stack discipline of the parser means an element being closed is always
// the newest entry of each of its keys. The index is built only on the first
// end tag that does not close the innermost element, so well-formed text
// never pays for it.
class OpenElementIndex {
 public:
  void Clear();
  bool Active() const { return active_; }
  // Files every open element of `stack` (the first mismatch).
  void Build(const WChar* text, std::vector<OpenElement>& stack);
  // Files the element just pushed on `stack`.
  void Push(const WChar* text, std::vector<OpenElement>& stack);
  // Unfiles the top element of `stack` (before it is popped).
  void Pop(const std::vector<OpenElement>& stack);
  // Stack index of the innermost open element closed by the end tag name
  // [name, name + length), or -1.
  int32_t Find(const WChar* text, const std::vector<OpenElement>& stack, const WChar* name,
               int32_t length) const;

 private:
  void File(const WChar* text, OpenElement& entry, int32_t stackIndex);

  bool active_ = false;
  uint64_t seed_ = 0;           // drawn for every parse that needs the index
  std::vector<uint64_t> keys_;  // keys of the open elements, in stack order
  std::unordered_map<uint64_t, std::vector<int32_t>> byKey_;  // key -> stack indexes
};

struct EngineScratch {
  std::vector<OpenElement> stack;
  OpenElementIndex index;
  ChildNameIndex names;
  SiblingCursors cursors;
  WString markup;                // the text of an element being added
  WString batch;                 // AddTypedChildren's children, zeros between calls
  std::vector<uint32_t> starts;  // offsets of children in `markup`
};

// Hash key of a name prefix: its length and its hash (NameHashStep from a
// secret seed), combined.
uint64_t NameKey(uint64_t hash, int32_t length);
uint64_t NameHashStep(uint64_t hash, WChar c);

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_ENGINE_SCRATCH_H
