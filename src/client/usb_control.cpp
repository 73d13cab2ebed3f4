// USB control: a control type and a list of at most ten devices under
// "prm_usb", the items numbered from 0.
//
// The message carries no count: the reader takes items 0, 1, ... until one
// has no device name, and never more than the record's ten entries. An item
// with a name but a missing number fails the list with PTC_ERR_ITEM. bEnable
// and RW are numbers, not flags. A device is written in the table's order
// (PID, VID, bEnable, RW), not the record's.
#include "client/usb_control.h"

#include <cstring>
#include "protocol/guard.h"

#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
constexpr Field kUsbControlFields[] = {
    VARO_ROW(usbInfo, type, Number, Stop()),
};

#define M(member, store, rule) VARO_ROW(usbDevInfo, member, store, rule)
constexpr Field kUsbDeviceFields[] = {
    //field    store   when the read fails
    Capacity(M(DevName, Text, EndOfList()), 256),
    Capacity(M(PID, Number, Stop(PTC_ERR_ITEM)), 10),
    M(VID,     Number, Stop(PTC_ERR_ITEM)),
    M(bEnable, Number, Stop(PTC_ERR_ITEM)),
    M(RW,      Number, Stop(PTC_ERR_ITEM)),
};
#undef M
// clang-format on
static_assert(FitsRecord(kUsbControlFields, sizeof(usbInfo)), "table matches usbInfo");
static_assert(FitsRecord(kUsbDeviceFields, sizeof(usbDevInfo)), "table matches usbDevInfo");
static_assert(kUsbDeviceFields[0].capacity == 256, "a read fills at most 256 units of DevName");

const FieldTable kUsbControlTable(kUsbControlFields);
const FieldTable kUsbDeviceTable(kUsbDeviceFields);
const WChar kUsbControlSection[] = VARO_W("prm_usb");

namespace {
constexpr uint32_t kMaxDevices = sizeof(usbInfo::items) / sizeof(usbInfo::items[0]);
}  // namespace

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetUsbCtrlParam(int32_t cmd, const usbInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (info == nullptr) return PTC_ERR_PARAM;
    // A count above the record's ten entries would read past them.
    if (info->count > kMaxDevices) {
      if (varo::DiagnosticEntry* e = NewEntry(Working(*this), varo::DiagnosticCause::TooManyEntries,
                                              varo::DiagnosticEffect::Failed)) {
        SetPath(*e, kUsbControlSection);
        e->field = "count";
        e->value = info->count;
        e->limit = kMaxDevices;
      }
      return PTC_ERR_PARAM;
    }
    int32_t status =
        SetSectionRecord(Working(*this), cmd, kUsbControlSection, info, kUsbControlTable);
    for (uint32_t n = 0; status == PTC_OK && n < info->count; ++n)
      status = WriteFields(Working(*this), ItemPrefix(kUsbControlSection, n), &info->items[n],
                           kUsbDeviceTable);
    return status;
  });
}

int32_t CCltProtocol::GetUsbCtrlParam(usbInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    int32_t status = GetSectionRecord(Working(*this), kUsbControlSection, info, kUsbControlTable);
    if (status != PTC_OK) return status;
    info->count = 0;
    for (uint32_t n = 0; n < kMaxDevices; ++n) {
      usbDevInfo& device = info->items[n];
      std::memset(&device, 0, sizeof device);
      RecordRead read;
      ReadRecord(Working(*this), ItemPrefix(kUsbControlSection, n), &device, kUsbDeviceTable, read);
      if (read.endOfList) return PTC_OK;
      if (read.stopped) return read.status;
      ++info->count;
    }
    return PTC_OK;
  });
}
