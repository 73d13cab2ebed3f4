// The commands that the relay server reads itself. Each value is read into a
// 16-unit text with the unsigned decimal conversion; a value that cannot be
// read ends the read with the read's own status (PTC_ERR_PATH absent,
// PTC_ERR_BUFFER too long), a value out of its range with PTC_ERR_VALUE.
#include "server/server_commands.h"

namespace varo {
namespace detail {

// clang-format off
#define M(member) VARO_MEMBER(SearchCommand, member)
constexpr Field kSearchCommandFields[] = {
    //                    key                  field         store          cap  when the read fails    range
    InRange(ReadOnly(Key(VARO_W("term_type"),  M(term_type), Store::Number, 16,  PassStatus())), 0, 3),
    InRange(ReadOnly(Key(VARO_W("time"),       M(time),      Store::Number, 16,  PassStatus())), 1, 0xFFFFFFFFu),
};
#undef M
constexpr Field kSyncCommandFields[] = {
    ReadOnly(Key(VARO_W("dbid"), VARO_MEMBER(SyncCommand, dbid), Store::Number, 16, PassStatus())),
};
// clang-format on
static_assert(FitsRecord(kSearchCommandFields, sizeof(SearchCommand)), "table matches the record");
static_assert(FitsRecord(kSyncCommandFields, sizeof(SyncCommand)), "table matches the record");

const FieldTable kSearchCommandTable(kSearchCommandFields);
const FieldTable kSyncCommandTable(kSyncCommandFields);

}  // namespace detail
}  // namespace varo
