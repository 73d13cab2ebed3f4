// The four jobs that the library does for its callers, as one interface, so
// that the library and each general XML library ("peer") run the same job
// from the same input and hand back results that can be compared byte by byte.
//
//  - agent: a received browser-policy message (UTF-16 text) is parsed and
//    items 1..n are read into IEParamInfo records with the library's read rules;
//  - console: items 1..n are built from records and the message is produced
//    as ANSI (CP936) bytes with a terminating NUL;
//  - server: a console message (UTF-16 text) with a destination list is read
//    (command, destination type and count, every destination as a number),
//    the list is removed and the forwarded ANSI bytes are produced;
//  - heartbeat: a terminal's heartbeat (ANSI bytes) is parsed and its four
//    values are read.
#ifndef VARO_BENCH_PEERS_CONTESTANT_H
#define VARO_BENCH_PEERS_CONTESTANT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "varo/records.h"
#include "varo/types.h"

namespace varo_bench {

// A byte result: `size` bytes of `data`, the terminating NUL included.
struct Bytes {
  std::vector<char> data;
  size_t size = 0;
  // Room for at least n bytes; the contents are kept.
  char* Reserve(size_t n) {
    if (data.size() < n) data.resize(n + n / 4);
    return data.data();
  }
  bool operator==(const Bytes& other) const {
    return size == other.size && std::equal(data.begin(), data.begin() + size, other.data.begin());
  }
};

// Item k (from 1) is read into records[(k - 1) % slots]; its status goes to
// status[k - 1]. With fewer slots than items the records are reused in item
// order, as a terminal that applies each item before reading the next does.
struct AgentOut {
  IEParamInfo* records = nullptr;
  size_t slots = 0;
  int32_t* status = nullptr;
};

struct ServerOut {
  int32_t headStatus = 0;  // GetProtocolHeadInfo
  int32_t cmd = 0;
  uint8_t destType = 0;
  uint32_t destCount = 0;
  int32_t destStatus = 0;  // GetAllDest
  std::vector<uint32_t> dests;
  int32_t forwardStatus = 0;  // SrvProtocolToClt
  Bytes forwarded;
  bool operator==(const ServerOut& o) const {
    return headStatus == o.headStatus && cmd == o.cmd && destType == o.destType &&
           destCount == o.destCount && destStatus == o.destStatus && dests == o.dests &&
           forwardStatus == o.forwardStatus && forwarded == o.forwarded;
  }
};

struct HeartbeatOut {
  int32_t status = 0;
  varo::WString manu, type, sn, mac;
  bool operator==(const HeartbeatOut& o) const {
    return status == o.status && manu == o.manu && type == o.type && sn == o.sn && mac == o.mac;
  }
};

class Contestant {
 public:
  virtual ~Contestant() = default;
  virtual void Agent(const varo::WString& text, uint32_t items, AgentOut& out) = 0;
  // Item k is built from records[(k - 1) % slots].
  virtual void Console(int32_t cmd, const IEParamInfo* records, size_t slots, uint32_t items,
                       Bytes& out) = 0;
  virtual void Server(const varo::WString& text, ServerOut& out) = 0;
  virtual void Heartbeat(const char* bytes, size_t length, HeartbeatOut& out) = 0;
};

std::unique_ptr<Contestant> MakeLibrary();
std::unique_ptr<Contestant> MakePugixml();
std::unique_ptr<Contestant> MakeTinyxml2();
std::unique_ptr<Contestant> MakeLibxml2();

}  // namespace varo_bench

#endif  // VARO_BENCH_PEERS_CONTESTANT_H
