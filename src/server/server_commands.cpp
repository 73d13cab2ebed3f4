// The commands that the relay server reads itself: their key tables and the
// console's builders of them (a terminal search, type 0 to 3 and a time
// other than 0; a synchronisation, a database id), each a new message in the
// working document with its keys directly under data\param, as the server
// reads them. Each value is read into a 16-unit text with the unsigned
// decimal conversion; a value that cannot be read ends the read with the
// read's own status (PTC_ERR_PATH absent, PTC_ERR_BUFFER too long), a value
// out of its range with PTC_ERR_VALUE.
#include "server/server_commands.h"

#include "protocol/document.h"
#include "protocol/guard.h"
#include "protocol/report.h"
#include "varo/clt_protocol.h"

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(SearchCommand, member, store, rule)
constexpr Field kSearchCommandFields[] = {
    InRange(ReadOnly(M(term_type, Number, PassStatus())), 0, 3),
    InRange(ReadOnly(M(time, Number, PassStatus())), 1, 0xFFFFFFFFu),
};
#undef M
constexpr Field kSyncCommandFields[] = {
    ReadOnly(VARO_ROW(SyncCommand, dbid, Number, PassStatus())),
};
// clang-format on
static_assert(FitsRecord(kSearchCommandFields, sizeof(SearchCommand)), "table matches the record");
static_assert(FitsRecord(kSyncCommandFields, sizeof(SyncCommand)), "table matches the record");

const FieldTable kSearchCommandTable(kSearchCommandFields);
const FieldTable kSyncCommandTable(kSyncCommandFields);

}  // namespace detail
}  // namespace varo

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace {

// Whether every number of the record lies in its row's range; notes the
// first that does not (the server would refuse it with PTC_ERR_VALUE).
bool InRanges(varo::detail::ProtocolDocument& doc, const void* record,
              varo::detail::FieldTable table) {
  using namespace varo::detail;
  for (const Field& field : table) {
    const uint32_t value = FieldNumber(record, field);
    if (value >= field.minValue && value <= field.maxValue) continue;
    if (varo::DiagnosticEntry* e =
            NewEntry(doc, varo::DiagnosticCause::OutOfRange, varo::DiagnosticEffect::Failed)) {
      SetPath(*e, varo::WString(), field.key);
      e->field = field.member;
      e->value = value;
      e->limit = field.maxValue;
    }
    return false;
  }
  return true;
}

int32_t SendRequest(CCltProtocol& object, const char* operation, int32_t cmd, const void* record,
                    varo::detail::FieldTable table) {
  return Guarded<Guard::BuildsWorking>(object, operation, [&]() -> int32_t {
    varo::detail::ProtocolDocument& doc = Working(object);
    if (!InRanges(doc, record, table)) return PTC_ERR_PARAM;
    doc.envelope.StartMessage(cmd);
    return varo::detail::WriteMirror(doc, varo::WString(), record, table);
  });
}

}  // namespace

int32_t CCltProtocol::SetSearchCmdParam(int32_t cmd, uint32_t termType, uint32_t time) {
  const varo::detail::SearchCommand command{termType, time};
  return SendRequest(*this, __func__, cmd, &command, varo::detail::kSearchCommandTable);
}

int32_t CCltProtocol::SetTermSyncCmdParam(int32_t cmd, uint32_t dbid) {
  const varo::detail::SyncCommand command{dbid};
  return SendRequest(*this, __func__, cmd, &command, varo::detail::kSyncCommandTable);
}
