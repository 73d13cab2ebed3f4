// The n-th child of a parent that a name matches, without a walk from the
// first child on every call: the calls that take a position in a list (the
// n-th destination, the n-th occurrence of a path's last segment) would
// otherwise cost a walk of n siblings each, and a caller reading a long list
// position by position a walk of the list per position.
#ifndef VARO_XML_CHILD_POSITIONS_H
#define VARO_XML_CHILD_POSITIONS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xml/document.h"

namespace varo {
namespace detail {

// The number of child elements of the element at pos (0: of the document):
// one step along the sibling links per child, no name compared.
uint32_t CountChildElements(const XmlDocument& doc, ElementPos pos);

// The matches of one request under one parent in document order, as the
// successive searches FindNamedElement(parent, previous, name) find them:
// gathered by those searches once, then read by position until the
// document's structure changes. Positions below kWalkUpTo are simply walked
// (cheaper than gathering); beyond, the first call gathers every match.
class ChildPositions {
 public:
  static constexpr uint32_t kWalkUpTo = 16;

  // The match number `index` (from 0) of `name` (nameLength units; empty:
  // any element) among the children of `parent`, 0 when there are fewer;
  // `last` receives the last match that the walk up to it met (0: none).
  // May allocate (std::bad_alloc, and nothing is remembered).
  ElementPos Nth(XmlDocument& doc, ElementPos parent, const WChar* name, size_t nameLength,
                 uint32_t index, ElementPos& last);
  // The number of child elements of `parent`: what was gathered for it and
  // any name, while the structure holds, else CountChildElements.
  uint32_t Count(const XmlDocument& doc, ElementPos parent) const;
  // Forgets what was gathered and frees its storage; no allocation.
  void Clear() noexcept;

 private:
  bool Holds(const XmlDocument& doc, ElementPos parent, const WChar* name, size_t nameLength) const;

  ElementPos parent_ = 0;
  uint64_t version_ = ~uint64_t{0};
  WString name_;
  std::vector<ElementPos> found_;
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_XML_CHILD_POSITIONS_H
