#include "protocol/table_rules.h"

#include <cstring>

namespace varo {
namespace detail {

void ClearText(void* record, const Field& field) {
  std::memset(static_cast<unsigned char*>(record) + field.offset, 0, field.size);
}

int32_t SetSectionRecord(ProtocolDocument& doc, int32_t cmd, const WChar* section,
                         const void* record, FieldTable table) {
  if (record == nullptr) return PTC_ERR_PARAM;
  const int32_t status = StartSection(doc, cmd, section);
  if (status != PTC_OK) return status;
  return WriteFields(doc, SectionPrefix(section), record, table);
}

int32_t GetSectionRecord(ProtocolDocument& doc, const WChar* section, void* record,
                         FieldTable table) {
  if (record == nullptr) return PTC_ERR_PARAM;
  return ReadFields(doc, SectionPrefix(section), record, table);
}

}  // namespace detail
}  // namespace varo
