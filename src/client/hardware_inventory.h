// Hardware inventory (one branch per device class under "prm_hardware" of a
// CMD_TERM_QUERY answer): the record lists, for the operations, the catalogue
// and tests.
#ifndef VARO_CLIENT_HARDWARE_INVENTORY_H
#define VARO_CLIENT_HARDWARE_INVENTORY_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const WChar kHardwareSection[];  // "prm_hardware"
// The branch of each class below data\param.
inline constexpr WChar kCpuSection[] = VARO_W("prm_hardware\\cpu");
inline constexpr WChar kSoundCardSection[] = VARO_W("prm_hardware\\audio_card");
inline constexpr WChar kDisplayCardSection[] = VARO_W("prm_hardware\\display_card");
inline constexpr WChar kMemorySection[] = VARO_W("prm_hardware\\ram");
inline constexpr WChar kLogicalDiskSection[] = VARO_W("prm_hardware\\logical_disk");
inline constexpr WChar kPhysicalDiskSection[] = VARO_W("prm_hardware\\hdd");
inline constexpr WChar kNetworkCardSection[] = VARO_W("prm_hardware\\net_card");
// The device classes, in the order of their operations: processors, sound
// cards, display cards, memory, logical disks, physical disks, network cards.
extern const RecordList kCpuList;
extern const RecordList kSoundCardList;
extern const RecordList kDisplayCardList;
extern const RecordList kMemoryList;
extern const RecordList kLogicalDiskList;
extern const RecordList kPhysicalDiskList;
extern const RecordList kNetworkCardList;
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_HARDWARE_INVENTORY_H
