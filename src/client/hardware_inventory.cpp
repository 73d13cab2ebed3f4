// Hardware inventory: one branch per device class under "prm_hardware" of a
// CMD_TERM_QUERY answer, one item%d per device from item0.
//
// Each class is its key table, in reading order: capacity, whether the key
// is required (a device that lacks it is dropped, its record reused) or what
// a failed read leaves, and whether the read counts, that is whether its
// status can become the result. The result is the status of the last
// counted read performed: PTC_OK for a complete last device, or for one
// dropped because a required text was empty; the failing read's status
// (PTC_ERR_PATH absent, PTC_ERR_BUFFER too long) otherwise.
#include "client/hardware_inventory.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;

namespace varo {
namespace detail {

// A row with its "counts" column.
#define VARO_COUNTED_KEY(Record, member, store, rule, counts) \
  Counting(VARO_ROW(Record, member, store, rule), Counts::counts)

// clang-format off
#define K(...) VARO_COUNTED_KEY(TermCpuInfo, __VA_ARGS__)
constexpr Field kCpuRows[] = {
    //field     store   on failure  counts
    K(cpu_manu, Text,   Required(), Yes),
    K(cpu_type, Text,   Required(), Yes),
    K(cpu_freq, Number, Required(), Yes),
};
#undef K
#define K(...) VARO_COUNTED_KEY(TermSoundCardInfo, __VA_ARGS__)
constexpr Field kSoundCardRows[] = {
    //field            store on failure  counts
    K(audio_card_type, Text, Required(), Yes),
};
#undef K
#define K(...) VARO_COUNTED_KEY(TermDisplayCardInfo, __VA_ARGS__)
constexpr Field kDisplayCardRows[] = {
    //field              store   on failure  counts
    K(display_card_type, Text,   Required(), Yes),
    K(display_card_size, Number, Required(), Yes),
};
#undef K
#define K(...) VARO_COUNTED_KEY(TermMemoryInfo, __VA_ARGS__)
constexpr Field kMemoryRows[] = {
    //field     store   on failure  counts
    K(ram_size, Number, Required(), Yes),
    K(ram_type, Text,   Default(),  Yes),
};
#undef K
#define K(...) VARO_COUNTED_KEY(TermLogicalDiskInfo, __VA_ARGS__)
constexpr Field kLogicalDiskRows[] = {
    //field                    store   on failure  counts
    K(logical_disk_symbol,     Low16,  Required(), Yes),
    K(logical_disk_type,       Low16,  Required(), Yes),
    K(logical_disk_name,       Text,   Default(),  No),
    K(logical_disk_format,     Text,   Default(),  No),
    K(logical_disk_total_size, Number, Default(0), No),
    K(logical_disk_free_size,  Number, Default(0), No),
    K(logical_disk_volume,     Number, Default(0), Yes),
};
#undef K
#define K(...) VARO_COUNTED_KEY(TermPhysicalDiskInfo, __VA_ARGS__)
constexpr Field kPhysicalDiskRows[] = {
    //field     store   on failure  counts
    K(hdd_type, Text,   Required(), Yes),
    K(hdd_size, Number, Required(), Yes),
    K(hdd_sn,   Text,   Required(), Yes),
};
#undef K
#define K(...) VARO_COUNTED_KEY(TermNetworkCardInfo, __VA_ARGS__)
constexpr Field kNetworkCardRows[] = {
    //field          store on failure  counts
    K(net_card_desc, Text, Required(), Yes),
    K(net_card_mac,  Text, Required(), Yes),
};
#undef K
#undef VARO_COUNTED_KEY
// clang-format on
static_assert(FitsRecord(kCpuRows, sizeof(TermCpuInfo)), "table matches the record");
static_assert(FitsRecord(kSoundCardRows, sizeof(TermSoundCardInfo)), "table matches");
static_assert(FitsRecord(kDisplayCardRows, sizeof(TermDisplayCardInfo)), "table matches");
static_assert(FitsRecord(kMemoryRows, sizeof(TermMemoryInfo)), "table matches");
static_assert(FitsRecord(kLogicalDiskRows, sizeof(TermLogicalDiskInfo)), "table matches");
static_assert(FitsRecord(kPhysicalDiskRows, sizeof(TermPhysicalDiskInfo)), "table matches");
static_assert(FitsRecord(kNetworkCardRows, sizeof(TermNetworkCardInfo)), "table matches");

const WChar kHardwareSection[] = VARO_W("prm_hardware");
const RecordList kCpuList{kCpuSection, kCpuRows, sizeof(TermCpuInfo)};
const RecordList kSoundCardList{kSoundCardSection, kSoundCardRows, sizeof(TermSoundCardInfo)};
const RecordList kDisplayCardList{kDisplayCardSection, kDisplayCardRows,
                                  sizeof(TermDisplayCardInfo)};
const RecordList kMemoryList{kMemorySection, kMemoryRows, sizeof(TermMemoryInfo)};
const RecordList kLogicalDiskList{kLogicalDiskSection, kLogicalDiskRows,
                                  sizeof(TermLogicalDiskInfo)};
const RecordList kPhysicalDiskList{kPhysicalDiskSection, kPhysicalDiskRows,
                                   sizeof(TermPhysicalDiskInfo)};
const RecordList kNetworkCardList{kNetworkCardSection, kNetworkCardRows,
                                  sizeof(TermNetworkCardInfo)};

}  // namespace detail
}  // namespace varo

using varo::detail::Own;
using varo::detail::ReadRecordList;

int32_t CCltProtocol::SetTermHWInfoRequestParam(char* buffer, uint32_t& length) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (buffer == nullptr) return PTC_ERR_PARAM;  // a zero capacity: from the serialization
    varo::detail::ProtocolDocument& doc = Own(*this);
    doc.envelope.StartMessage(CMD_TERM_QUERY);
    const int32_t status = doc.params.SetParamBranch(varo::detail::kHardwareSection);
    if (status != PTC_OK) return status;
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}

int32_t CCltProtocol::TermHWInfoResponseInit(const WChar* text, uint32_t length) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (text == nullptr || length == 0) return PTC_ERR_PARAM;
    return varo::detail::ReceiveMessage(Own(*this), text, varo::detail::Expect(CMD_TERM_QUERY),
                                        nullptr);
  });
}

int32_t CCltProtocol::GetTermCpuResponseParam(TermCpuInfo* records, uint32_t& count) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return ReadRecordList(Own(*this), varo::detail::kCpuList, records, count);
  });
}

int32_t CCltProtocol::GetTermSoundCrdResponseParam(TermSoundCardInfo* records, uint32_t& count) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return ReadRecordList(Own(*this), varo::detail::kSoundCardList, records, count);
  });
}

int32_t CCltProtocol::GetTermDisplayCrdResponseParam(TermDisplayCardInfo* records,
                                                     uint32_t& count) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return ReadRecordList(Own(*this), varo::detail::kDisplayCardList, records, count);
  });
}

int32_t CCltProtocol::GetTermMemoryResponseParam(TermMemoryInfo* records, uint32_t& count) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return ReadRecordList(Own(*this), varo::detail::kMemoryList, records, count);
  });
}

int32_t CCltProtocol::GetTermLogicalDskResponseParam(TermLogicalDiskInfo* records,
                                                     uint32_t& count) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return ReadRecordList(Own(*this), varo::detail::kLogicalDiskList, records, count);
  });
}

int32_t CCltProtocol::GetTermPhysicalDskResponseParam(TermPhysicalDiskInfo* records,
                                                      uint32_t& count) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return ReadRecordList(Own(*this), varo::detail::kPhysicalDiskList, records, count);
  });
}

int32_t CCltProtocol::GetTermNetworkCrdResponseParam(TermNetworkCardInfo* records,
                                                     uint32_t& count) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return ReadRecordList(Own(*this), varo::detail::kNetworkCardList, records, count);
  });
}

int32_t CCltProtocol::SetTermHWInfoResponseParam(char* buffer, uint32_t& length,
                                                 const TermHWInfo* info) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (buffer == nullptr || length == 0 || info == nullptr) return PTC_ERR_PARAM;
    struct Class {
      const RecordList& list;
      const void* records;
      uint32_t count;
    };
    const Class classes[] = {
        {kCpuList, info->cpus, info->cpuCount},
        {kSoundCardList, info->soundCards, info->soundCardCount},
        {kDisplayCardList, info->displayCards, info->displayCardCount},
        {kMemoryList, info->memories, info->memoryCount},
        {kLogicalDiskList, info->logicalDisks, info->logicalDiskCount},
        {kPhysicalDiskList, info->physicalDisks, info->physicalDiskCount},
        {kNetworkCardList, info->networkCards, info->networkCardCount},
    };
    ProtocolDocument& doc = Own(*this);
    for (const Class& c : classes) {
      if (c.records == nullptr && c.count != 0) return PTC_ERR_PARAM;
      if (!RecordListFits(doc, c.list, c.records, c.count)) return PTC_ERR_PARAM;
    }
    doc.envelope.StartMessage(CMD_TERM_QUERY);
    doc.envelope.SetResult(0);
    for (const Class& c : classes) {
      if (c.count == 0) continue;  // a class without records is left out, as read: no entries
      const int32_t status = WriteRecordList(doc, c.list, c.records, c.count);
      if (status != PTC_OK) return status;
    }
    return doc.envelope.SerializeAnsi(buffer, length);
  });
}
