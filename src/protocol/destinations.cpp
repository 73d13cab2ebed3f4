// The tables of the destination list and of the summary data\summary
// (total and succ), which the relay server's operations read and write.
#include "protocol/destinations.h"

namespace varo {
namespace detail {

// clang-format off
constexpr Field kDestFields[] = {
    ReadOnly(Keyed(VARO_ROW(DestinationValue, text, Text, Stop(PTC_ERR_BUFFER)), VARO_W(""))),
};
#define M(member, store, rule) VARO_ROW(SummaryValues, member, store, rule)
constexpr Field kSummaryFields[] = {
    M(total, Number, Stop()),
    M(succ,  Number, Stop()),
};
#undef M
// clang-format on
static_assert(FitsRecord(kDestFields, sizeof(DestinationValue)), "row fits the value");
static_assert(FitsRecord(kSummaryFields, sizeof(SummaryValues)), "table matches the record");

const FieldTable kDestTable(kDestFields);
const FieldTable kSummaryTable(kSummaryFields);
}  // namespace detail
}  // namespace varo
