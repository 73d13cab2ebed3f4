// Heartbeats read in several threads: the one operation that takes the
// object's lock, so that threads may share one object (or copies of it),
// each getting the values and the diagnostic of its own call.
#include <string>
#include <thread>
#include <vector>

#include "example.h"

using example::Expect;

// What a terminal agent sends: its heartbeat as ANSI bytes, without the NUL.
std::string HeartBeat(const varo::WChar* serial) {
  CCltProtocol agent;
  char bytes[512];
  uint32_t length = sizeof bytes;
  agent.SetHeartBeatParam(bytes, length, VARO_W("VARO"), VARO_W("T100"), serial,
                          VARO_W("00-1A-2B-3C-4D-5E"));
  return std::string(bytes, length - 1);
}

int main() {
  const std::string beats[] = {HeartBeat(VARO_W("SN-0001")), HeartBeat(VARO_W("SN-0002"))};

  CCltProtocol reader;          // one object for every thread
  CCltProtocol second(reader);  // a copy shares the lock of its source
  std::vector<std::thread> threads;
  bool read[4] = {};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      CCltProtocol& object = t % 2 == 0 ? reader : second;
      const std::string& beat = beats[t % 2];
      const varo::WString serial = t % 2 == 0 ? VARO_W("SN-0001") : VARO_W("SN-0002");
      varo::WString manu, type, sn, mac;
      varo::Diagnostic diagnostic;  // this call's own, copied under the lock
      read[t] = true;
      for (int i = 0; i < 100 && read[t]; ++i)
        read[t] = object.GetHeartBeatInfo(beat.data(), static_cast<uint32_t>(beat.size()), manu,
                                          type, sn, mac, diagnostic) == PTC_OK &&
                  sn == serial && diagnostic.empty();
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (bool ok : read)
    Expect(ok, "every thread read its heartbeats");
  return example::failures;
}
