/*
 * Gathers one text per item of a section into a list, all or nothing. The section's child count
 * decides how many items are asked for, and each is then fetched by number. A gap therefore fails
 * the list: with item1 and item3 present the count is 2, and item2 is not found.
 */
#include "client/item_values.h"

#include "protocol/fields.h"

namespace varo {
namespace detail {

int32_t CollectItemValues(ProtocolDocument& doc, const WString& section, const ItemValueRule& rule,
                          WStringArray* values) {
  if (values == nullptr) return PTC_ERR_PARAM;
  values->clear();
  WString path = VARO_W("data\\param\\");
  path += section;
  const uint32_t count = doc.CountChildren(path.c_str());
  // The item paths are "<section>\item<n>\<key>" whatever the section holds,
  // an empty section name included.
  const WString sectionPrefix = section + VARO_W("\\");
  WChar value[kItemValueMaxCapacity];
  const int32_t capacity =
      rule.capacity < kItemValueMaxCapacity ? rule.capacity : kItemValueMaxCapacity;
  for (uint32_t i = 0; i < count; ++i) {
    path = sectionPrefix;
    // The loop counts from 0 but the items from 1, so i = 0 reads item1.
    path += ItemPrefix(nullptr, i + 1);
    path += rule.key;
    uint8_t type = 0;
    bool ok = doc.GetParam(path.c_str(), type, value, capacity) == PTC_OK;
    if (ok && rule.exactLength != 0)
      ok = std::char_traits<WChar>::length(value) == rule.exactLength;
    if (!ok) {
      values->clear();
      return rule.failStatus;
    }
    values->push_back(value);
  }
  return PTC_OK;
}

}  // namespace detail
}  // namespace varo
