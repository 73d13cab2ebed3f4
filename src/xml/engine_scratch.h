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

// The parser's stack of open elements: a plain array, so that the fast path
// works on it through a pointer and a depth of its own (it asks for room
// before it pushes past the capacity).
class OpenStack {
 public:
  OpenStack() = default;
  OpenStack(const OpenStack&) = delete;
  OpenStack& operator=(const OpenStack&) = delete;
  ~OpenStack() { delete[] data_; }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  OpenElement* data() { return data_; }
  OpenElement& operator[](size_t i) { return data_[i]; }
  const OpenElement& operator[](size_t i) const { return data_[i]; }
  OpenElement& back() { return data_[size_ - 1]; }
  const OpenElement& back() const { return data_[size_ - 1]; }
  const OpenElement* begin() const { return data_; }
  const OpenElement* end() const { return data_ + size_; }
  void clear() { size_ = 0; }
  void pop_back() { --size_; }
  void push_back(const OpenElement& e) {
    if (size_ == capacity_) Reserve(capacity_ * 2 + 16);
    data_[size_++] = e;
  }
  // At least `n` entries of room (std::bad_alloc when memory runs out, the
  // stack as it was).
  void Reserve(size_t n) {
    if (n <= capacity_) return;
    OpenElement* grown = new OpenElement[n];
    for (size_t i = 0; i < size_; ++i)
      grown[i] = data_[i];
    delete[] data_;
    data_ = grown;
    capacity_ = n;
  }
  // The depth the fast path left (at most the capacity).
  void SetSize(size_t n) { size_ = n; }

 private:
  OpenElement* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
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
  void Build(const WChar* text, OpenStack& stack);
  // Files the element just pushed on `stack`.
  void Push(const WChar* text, OpenStack& stack);
  // Unfiles the top element of `stack` (before it is popped).
  void Pop(const OpenStack& stack);
  // Stack index of the innermost open element closed by the end tag name
  // [name, name + length), or -1.
  int32_t Find(const WChar* text, const OpenStack& stack, const WChar* name, int32_t length) const;

 private:
  void File(const WChar* text, OpenElement& entry, int32_t stackIndex);

  bool active_ = false;
  uint64_t seed_ = 0;           // drawn for every parse that needs the index
  std::vector<uint64_t> keys_;  // keys of the open elements, in stack order
  std::unordered_map<uint64_t, std::vector<int32_t>> byKey_;  // key -> stack indexes
};

struct EngineScratch {
  OpenStack stack;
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
