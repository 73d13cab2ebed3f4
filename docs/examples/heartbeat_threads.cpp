// Heartbeats read in several threads: the one operation that takes the
// object's lock, so that threads may share one object (or copies of it).
#include <thread>
#include <vector>

#include "example.h"

using example::Expect;

// What a terminal agent sends: built with the generic calls, as ANSI bytes.
std::vector<char> HeartBeat(const varo::WChar* serial) {
  CCltProtocol agent;
  agent.StartMessage(CMD_HEARTBEAT);
  agent.SetParamString(VARO_W("manu"), VARO_W("VARO"));
  agent.SetParamString(VARO_W("type"), VARO_W("T100"));
  agent.SetParamString(VARO_W("sn"), serial);
  agent.SetParamString(VARO_W("mac"), VARO_W("00:1A:2B:3C:4D:5E"));
  return example::Collect(agent);
}

int main() {
  const std::vector<char> beats[] = {HeartBeat(VARO_W("SN-0001")), HeartBeat(VARO_W("SN-0002"))};

  CCltProtocol reader;          // one object for every thread
  CCltProtocol second(reader);  // a copy shares the lock of its source
  std::vector<std::thread> threads;
  bool read[4] = {};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      CCltProtocol& object = t % 2 == 0 ? reader : second;
      const std::vector<char>& beat = beats[t % 2];
      const varo::WString serial = t % 2 == 0 ? VARO_W("SN-0001") : VARO_W("SN-0002");
      varo::WString manu, type, sn, mac;
      read[t] = true;
      for (int i = 0; i < 100 && read[t]; ++i)
        read[t] = object.GetHeartBeatInfo(beat.data(), static_cast<uint32_t>(beat.size() - 1),
                                          manu, type, sn, mac) == PTC_OK &&
                  sn == serial;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (bool ok : read) Expect(ok, "every thread read its heartbeats");
  return example::failures;
}
