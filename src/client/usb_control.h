// USB control (section "prm_usb"): the key tables of the record's head and of
// one device entry, for the operations and tests.
#ifndef VARO_CLIENT_USB_CONTROL_H
#define VARO_CLIENT_USB_CONTROL_H

#include <cstdint>

#include "protocol/fields.h"

namespace varo {
namespace detail {
extern const FieldTable kUsbControlTable;  // usbInfo: the keys below the section
extern const FieldTable kUsbDeviceTable;   // usbDevInfo: the keys of each item
extern const WChar kUsbControlSection[];
}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_USB_CONTROL_H
