// The library itself, through its exported operations only, as a caller
// would use it: one protocol object per role, kept between messages.
#include <cstring>

#include "peers/contestant.h"
#include "varo/clt_protocol.h"
#include "varo/srv_protocol.h"

namespace varo_bench {
namespace {

// Collects the serialized message; a buffer too small is grown to the size
// that the failed call reports in its first 4 bytes.
template <typename Serialize>
int32_t Collect(Bytes& out, Serialize serialize) {
  out.Reserve(4096);
  uint32_t length = static_cast<uint32_t>(out.data.size());
  int32_t status = serialize(out.data.data(), length);
  if (status == PTC_ERR_BUFFER) {
    uint32_t required = 0;
    std::memcpy(&required, out.data.data(), sizeof required);
    out.Reserve(required);
    length = static_cast<uint32_t>(out.data.size());
    status = serialize(out.data.data(), length);
  }
  out.size = status == PTC_OK ? length : 0;
  return status;
}

class Library final : public Contestant {
 public:
  void Agent(const varo::WString& text, uint32_t items, AgentOut& out) override {
    agent_.ParseInit(text.c_str(), static_cast<uint32_t>(text.size()));
    for (uint32_t k = 1; k <= items; ++k)
      out.status[k - 1] = agent_.GetIEParam(k, &out.records[(k - 1) % out.slots]);
  }

  void Console(int32_t cmd, const IEParamInfo* records, size_t slots, uint32_t items,
               Bytes& out) override {
    for (uint32_t k = 1; k <= items; ++k)
      console_.SetIEItemParam(cmd, k, &records[(k - 1) % slots]);
    Collect(out, [this](char* buffer, uint32_t& length) {
      return console_.GetProtocolBuf(buffer, length);
    });
  }

  void Server(const varo::WString& text, ServerOut& out) override {
    out.headStatus = server_.GetProtocolHeadInfo(text.c_str(), static_cast<uint32_t>(text.size()),
                                                 out.cmd, out.destType, out.destCount);
    out.dests.clear();
    out.destStatus = out.destCount != 0 ? server_.GetAllDest(out.destCount, &out.dests) : PTC_OK;
    out.forwardStatus = Collect(out.forwarded, [this](char* buffer, uint32_t& length) {
      return server_.SrvProtocolToClt(buffer, length);
    });
  }

  void Heartbeat(const char* bytes, size_t length, HeartbeatOut& out) override {
    out.status = heartbeat_.GetHeartBeatInfo(bytes, static_cast<uint32_t>(length), out.manu,
                                             out.type, out.sn, out.mac);
  }

 private:
  CCltProtocol agent_;
  CCltProtocol console_;
  CSrvProtocol server_;
  CCltProtocol heartbeat_;
};

}  // namespace

std::unique_ptr<Contestant> MakeLibrary() {
  return std::make_unique<Library>();
}

}  // namespace varo_bench
