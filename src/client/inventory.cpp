// The reader shared by the inventory answers: one key, one record, one list.
#include "client/inventory.h"

#include "xml/numbers.h"

namespace varo {
namespace detail {

int32_t ReadInventoryKey(ProtocolDocument& doc, const WString& prefix, void* record,
                         const Field& field, bool& usable) {
  const WString path = prefix + field.key;
  const bool text = field.store == Store::Text;
  WChar digits[kInventoryNumberCapacity];
  // Texts are read straight into the record, while numbers pass through a local buffer, so a
  // number field changes only through SetFieldNumber.
  WChar* into =
      text ? reinterpret_cast<WChar*>(static_cast<unsigned char*>(record) + field.offset) : digits;
  uint8_t type = 0;
  const int32_t status =
      doc.GetParam(path.c_str(), type, into, text ? field.capacity : kInventoryNumberCapacity);
  // The status is tested first because the buffer's first unit means nothing until a read has
  // succeeded.
  usable = status == PTC_OK && !(field.fail.nonEmpty && into[0] == 0);
  if (usable) {
    if (!text) {
      const uint32_t value = ParseUnsigned(digits);
      // Low16 keeps the lower 16 bits, so 65537 is stored as 1; Flag turns every non-zero value
      // into 1.
      SetFieldNumber(record, field,
                     field.store == Store::Low16  ? value & 0xFFFF
                     : field.store == Store::Flag ? (value != 0 ? 1 : 0)
                                                  : value);
    }
  } else if (field.fail.action == OnFail::Default) {
    if (text)
      into[0] = 0;
    else
      SetFieldNumber(record, field, field.fail.fallback);
  }
  return status;
}

int32_t ReadInventoryKeys(ProtocolDocument& doc, const WString& prefix, void* record,
                          InventoryKeys keys, int32_t& counted) {
  for (const InventoryKey& key : keys) {
    bool usable = false;
    const int32_t status = ReadInventoryKey(doc, prefix, record, key.field, usable);
    // This is stored before the stop check, so a required key that ends the record still passes on
    // its status.
    if (key.counts == Counts::Yes) counted = status;
    if (!usable && key.field.fail.action == OnFail::Stop) return key.field.fail.status;
  }
  return PTC_OK;
}

int32_t ReadInventoryList(ProtocolDocument& doc, const InventoryList& list, void* records,
                          uint32_t& count) {
  if (records == nullptr || count == 0) return PTC_ERR_PARAM;
  WString countPath = VARO_W("data\\param");
  if (list.section[0] != 0) {
    countPath.push_back('\\');
    countPath += list.section;
  }
  const uint32_t entries = doc.CountChildren(countPath.c_str());
  if (entries == 0) return PTC_ERR_NODE;
  if (count < entries) return PTC_ERR_BUFFER;
  unsigned char* const first = static_cast<unsigned char*>(records);
  // From here count is the index of the next free record, and entries alone bounds the loop.
  count = 0;
  int32_t result = PTC_OK;
  for (uint32_t i = 0; i < entries; ++i) {
    void* record = first + static_cast<size_t>(count) * list.recordSize;
    // With three entries of which item1 fails, item0 fills record 0, item2 overwrites record 1 and
    // count ends at 2. Fields that item2 leaves alone keep what item1 wrote there.
    if (ReadInventoryKeys(doc, ItemPrefix(list.section, i), record, list.keys, result) == PTC_OK)
      ++count;  // a dropped entry leaves its record to the next one
  }
  // One result is shared by all entries, dropped ones included, so it can be a failure although
  // count records were filled.
  return result;
}

int32_t ParseAnswer(ProtocolDocument& doc, const WChar* text, int32_t expected) {
  int32_t status = doc.ParseMessage(text);
  if (status != PTC_OK) return status;
  int32_t cmd = 0;
  status = doc.GetCmd(cmd);
  if (status != PTC_OK) return status;
  return cmd == expected ? PTC_OK : PTC_ERR_CMD;
}

}  // namespace detail
}  // namespace varo
