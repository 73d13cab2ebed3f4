// Lists of one value per item: the value <key> of section\item1, item2, ...,
// as many items as the section has children.
//
// The terminal-emulation names and the user and MAC target lists are such
// lists; they differ only in the key, the read capacity, a length the value
// must have and the status that a failing item gives.
#ifndef VARO_CLIENT_ITEM_VALUES_H
#define VARO_CLIENT_ITEM_VALUES_H

#include <cstddef>
#include <cstdint>

#include "protocol/document.h"

namespace varo {
namespace detail {

// The longest value a list reads, NUL included.
constexpr int32_t kItemValueMaxCapacity = 256;

struct ItemValueRule {
  const WChar* key;    // value name inside each item branch
  int32_t capacity;    // read capacity in units, NUL included
  size_t exactLength;  // a value of any other length fails the item; 0: any length
  int32_t failStatus;  // returned, with the list emptied, when an item fails
};

constexpr bool ValidRule(const ItemValueRule& rule) {
  return rule.capacity > 0 && rule.capacity <= kItemValueMaxCapacity &&
         rule.exactLength < static_cast<size_t>(rule.capacity);
}

// Empties `values`, then appends the value of every item of data\param\<section>
// in item order, items numbered from 1 up to the section's child count. An
// absent section gives PTC_OK and an empty list; the first item whose value is
// absent, too long or of the wrong length empties the list again and ends the
// call with the rule's failStatus. A null `values` is PTC_ERR_PARAM.
int32_t CollectItemValues(ProtocolDocument& doc, const WString& section, const ItemValueRule& rule,
                          WStringArray* values);

}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_ITEM_VALUES_H
