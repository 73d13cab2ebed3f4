#include "xml/child_positions.h"

namespace varo {
namespace detail {

uint32_t CountChildElements(const XmlDocument& doc, ElementPos pos) {
  uint32_t count = 0;
  for (ElementPos e = doc.GetRecord(pos).firstChild; e != 0; e = doc.NextSibling(e))
    ++count;
  return count;
}

bool ChildPositions::Holds(const XmlDocument& doc, ElementPos parent, const WChar* name,
                           size_t nameLength) const {
  return parent_ == parent && version_ == doc.StructureVersion() && name_.size() == nameLength &&
         (nameLength == 0 || name_.compare(0, nameLength, name, nameLength) == 0);
}

ElementPos ChildPositions::Nth(XmlDocument& doc, ElementPos parent, const WChar* name,
                               size_t nameLength, uint32_t index, ElementPos& last) {
  last = 0;
  if (index < kWalkUpTo || !Holds(doc, parent, name, nameLength)) {
    if (index < kWalkUpTo) {
      ElementPos e = 0;
      for (uint32_t k = 0; k <= index; ++k) {
        e = doc.FindNamedElement(parent, e, name, nameLength);
        if (e == 0) return 0;
        last = e;
      }
      return e;
    }
    // Gathered whole: stale or another list.
    parent_ = 0;
    version_ = ~uint64_t{0};
    found_.clear();
    name_.assign(name, nameLength);
    for (ElementPos e = doc.FindNamedElement(parent, 0, name, nameLength); e != 0;
         e = doc.FindNamedElement(parent, e, name, nameLength))
      found_.push_back(e);
    parent_ = parent;
    version_ = doc.StructureVersion();
  }
  if (index < found_.size()) {
    last = found_[index];
    return last;
  }
  last = found_.empty() ? 0 : found_.back();
  return 0;
}

uint32_t ChildPositions::Count(const XmlDocument& doc, ElementPos parent) const {
  if (Holds(doc, parent, nullptr, 0)) return static_cast<uint32_t>(found_.size());
  return CountChildElements(doc, parent);
}

void ChildPositions::Clear() noexcept {
  parent_ = 0;
  version_ = ~uint64_t{0};
  std::vector<ElementPos>().swap(found_);  // frees the block, allocates nothing
  name_.clear();
}

}  // namespace detail
}  // namespace varo
