// Discovery and heartbeat (keys directly under data\param): the values of
// each message as a record and its key table, for the operations and tests.
#ifndef VARO_CLIENT_DISCOVERY_H
#define VARO_CLIENT_DISCOVERY_H

#include <cstdint>

#include "protocol/fields.h"

namespace varo {
namespace detail {

// An announcement's or a search request's values as they travel; the
// timestamp as its two 32-bit halves.
struct DiscoveryValues {
  uint16_t hop_port;
  uint32_t hop_internel;
  uint16_t up_port;
  uint32_t l;
  uint32_t h;
  uint32_t type;
};

// A heartbeat's four texts, each array its read capacity.
struct HeartBeatValues {
  WChar manu[10];
  WChar type[10];
  WChar sn[20];
  WChar mac[18];
};

extern const FieldTable kNotifyTable;     // CMD_NOTIFY: ports, interval, l, h
extern const FieldTable kSearchTable;     // CMD_SEARCH: ports, interval, type
extern const FieldTable kHeartBeatTable;  // CMD_HEARTBEAT: manu, type, sn, mac

}  // namespace detail
}  // namespace varo

#endif  // VARO_CLIENT_DISCOVERY_H
