// Hardware inventory (one branch per device class under "prm_hardware" of a
// CMD_TERM_QUERY answer): the record lists, for the operations, the catalogue
// and tests.
#ifndef VARO_CLIENT_HARDWARE_INVENTORY_H
#define VARO_CLIENT_HARDWARE_INVENTORY_H

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const WChar kHardwareSection[];  // "prm_hardware"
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
