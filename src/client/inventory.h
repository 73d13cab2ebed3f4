// Terminal inventory: base data, installed software and hardware by device
// class, each described by a key table; one reader serves them all.
//
// An inventory key is a field-table row plus whether its read "counts": the
// status of the last counted read performed becomes the operation's result
// (the base data's ie_version, most hardware keys). Reads differ from the
// item pattern in two ways, which is why they have a reader of their own: a
// required key fails on an empty text for numbers as well as texts, and the
// result can be a read's own status (PTC_ERR_PATH, PTC_ERR_BUFFER).
#ifndef VARO_CLIENT_INVENTORY_H
#define VARO_CLIENT_INVENTORY_H

#include <cstddef>
#include <cstdint>

#include "protocol/fields.h"

namespace varo {
namespace detail {

// Whether the read's status can become the operation's result.
enum class Counts : bool { No, Yes };

struct InventoryKey {
  Field field;
  Counts counts;
};

// A table row. Every inventory record names its fields after their wire keys,
// so the key is the member's name: VARO_INVENTORY_KEY(TermCpuInfo, cpu_freq,
// Number, 16, Required(), Yes) reads "cpu_freq" into cpu_freq.
#define VARO_INVENTORY_KEY(Record, member, store, capacity, rule, counts)              \
  ::varo::detail::InventoryKey {                                                       \
    ::varo::detail::Key(VARO_W(#member), VARO_MEMBER(Record, member),                  \
                        ::varo::detail::Store::store, capacity, ::varo::detail::rule), \
        ::varo::detail::Counts::counts                                                 \
  }

// Numbers are read into a 16-unit text.
constexpr uint16_t kInventoryNumberCapacity = 16;

// FitsRecord for every row, and number rows read with 16 units.
template <size_t N>
constexpr bool KeysFitRecord(const InventoryKey (&keys)[N], size_t recordSize) {
  for (const InventoryKey& key : keys) {
    const Field row[1] = {key.field};
    if (!FitsRecord(row, recordSize)) return false;
    if (key.field.store != Store::Text && key.field.capacity != kInventoryNumberCapacity)
      return false;
  }
  return true;
}

struct InventoryKeys {
  const InventoryKey* keys;
  size_t count;
  template <size_t N>
  constexpr InventoryKeys(const InventoryKey (&table)[N]) : keys(table), count(N) {}
  const InventoryKey* begin() const { return keys; }
  const InventoryKey* end() const { return keys + count; }
};

// A list answer: entries are the children of data\param\<section> (of
// data\param itself when the section is empty), read as <section>\item<i>\<key>.
struct InventoryList {
  const WChar* section;
  InventoryKeys keys;
  size_t recordSize;
};

// Reads one key into its field: texts into the field with the row's
// capacity, numbers through a 16-unit text. `usable` is false when the read
// failed, or the text is empty and the row requires one; a Default row then
// empties the text or stores its fallback. Returns GetParam's status.
int32_t ReadInventoryKey(ProtocolDocument& doc, const WString& prefix, void* record,
                         const Field& field, bool& usable);

// Reads the keys in table order. A required key that is not usable ends the
// record at once with its rule's status; otherwise PTC_OK. Every counted read
// performed stores its status in `counted`.
int32_t ReadInventoryKeys(ProtocolDocument& doc, const WString& prefix, void* record,
                          InventoryKeys keys, int32_t& counted);

// Reads a list answer into `count` records (count: capacity on entry, records
// filled on return). PTC_ERR_PARAM for null records or a zero count,
// PTC_ERR_NODE for no entries, PTC_ERR_BUFFER (count unchanged) for more
// entries than records, all before any record is touched. An entry whose
// required key fails is dropped and its record reused. Returns the status of
// the last counted read, PTC_OK when none counts.
int32_t ReadInventoryList(ProtocolDocument& doc, const InventoryList& list, void* records,
                          uint32_t& count);

// Makes `text` the document and checks its command code: ParseMessage's or
// GetCmd's failure status, PTC_ERR_CMD for another code than `expected`
// (the document holds the answer either way), else PTC_OK.
int32_t ParseAnswer(ProtocolDocument& doc, const WChar* text, int32_t expected);

// ---- The domains' tables ----
extern const WChar kBaseSection[];  // "prm_base"
extern const InventoryKeys kBaseKeys;
extern const InventoryList kSoftwareList;
// The hardware classes, in the order of their operations: processors, sound
// cards, display cards, memory, logical disks, physical disks, network cards.
extern const InventoryList kCpuList;
extern const InventoryList kSoundCardList;
extern const InventoryList kDisplayCardList;
extern const InventoryList kMemoryList;
extern const InventoryList kLogicalDiskList;
extern const InventoryList kPhysicalDiskList;
extern const InventoryList kNetworkCardList;

}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_INVENTORY_H
