// The inputs of the jobs, made once before any timing: the records that the
// console sends, and the messages in the library's own wire form, built by
// the library itself.
#ifndef VARO_BENCH_PEERS_JOB_DATA_H
#define VARO_BENCH_PEERS_JOB_DATA_H

#include <cstdint>
#include <string>
#include <vector>

#include "varo/records.h"
#include "varo/types.h"

namespace varo_bench {

// The command code of the browser-policy messages.
constexpr int32_t kPolicyCmd = 7;
// Distinct records; item k of a message is built from record (k - 1) % kRecordSlots.
constexpr size_t kRecordSlots = 30;
// Destinations of the server job's message.
constexpr uint32_t kServerDestinations = 200;

// kRecordSlots browser-policy records: user names in Latin and Chinese
// script, values with markup characters and quotes, flags of 0, 1, 2 and -1,
// codes up to 0xFFFFFFFF, an empty proxy server.
const std::vector<IEParamInfo>& PolicyRecords();

// The browser-policy message of `items` items as UTF-16 text, as the agent
// receives it (built with SetIEItemParam from PolicyRecords()).
varo::WString PolicyMessage(uint32_t items);

// A console message for the relay server: a browser policy of 2 items and a
// destination list data\dest (type 1) of `count` terminal numbers.
varo::WString ServerMessage(uint32_t count);

// A terminal heartbeat (command 9) as ANSI bytes, about 300 of them.
std::string HeartbeatMessage();

}  // namespace varo_bench

#endif  // VARO_BENCH_PEERS_JOB_DATA_H
