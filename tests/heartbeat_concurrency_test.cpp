// GetHeartBeatInfo from several threads at once: on one object, and on
// copies that share its lock, mixed with heartbeats that fail. Every call
// must return its own message's values or its own failure. Run it under
// ThreadSanitizer too (the tsan preset).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/object_state.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::W;
using varo_test::State;

namespace {

struct Beat {
  std::string bytes;  // ANSI, no NUL
  int32_t status;
  varo::WString manu, type, sn, mac;  // what a successful read returns
};

// Message number n: most are good heartbeats with values of their own; some
// carry another command, some lack their MAC address, some are cut short.
Beat MakeBeat(int n) {
  Beat beat;
  beat.manu = W("厂" + std::to_string(n % 1000));
  beat.type = W("T" + std::to_string(n));
  beat.sn = W("SN" + std::to_string(n * 7919));
  beat.mac = n % 3 == 0 ? varo::WString() : W("00-00-00-00-" + std::to_string(10 + n % 90) + "-01");
  const int kind = n % 5;
  beat.status = kind == 1 ? PTC_ERR_CMD : kind == 3 ? PTC_ERR_MISSING : PTC_OK;
  CCltProtocol sender;
  sender.StartMessage(kind == 1 ? CMD_TERM_QUERY : CMD_HEARTBEAT);
  sender.SetParamString(W("manu").c_str(), beat.manu.c_str());
  sender.SetParamString(W("type").c_str(), beat.type.c_str());
  sender.SetParamString(W("sn").c_str(), beat.sn.c_str());
  if (kind != 3) sender.SetParamString(W("mac").c_str(), beat.mac.c_str());
  const varo::WString& text = sender.GetDocText();
  beat.bytes = varo::WideToAnsi(text.data(), text.size());
  if (n % 11 == 4) {
    beat.bytes.resize(beat.bytes.size() / 2);  // not well formed
    beat.status = PTC_ERR_NODE;
  }
  return beat;
}

TEST(HeartBeatConcurrency, EveryCallGetsItsOwnValues) {
  constexpr int kMessages = 64;
  constexpr int kThreads = 8;
  constexpr int kRounds = 150;
  std::vector<Beat> beats;
  for (int n = 0; n < kMessages; ++n)
    beats.push_back(MakeBeat(n));

  CCltProtocol shared;
  // Copies made before the threads start: each has its own document and
  // shares the lock of `shared`.
  std::vector<CCltProtocol> copies(kThreads / 2, shared);
  for (const CCltProtocol& copy : copies)
    ASSERT_EQ(State(copy).lock, State(shared).lock);

  std::atomic<int> mismatches{0};
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Even threads share one object; odd threads each use a copy, two
    // threads per copy.
    CCltProtocol& object = t % 2 == 0 ? shared : copies[(t / 2) % copies.size()];
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const Beat& beat = beats[(t * 13 + round * 7) % kMessages];
        varo::WString manu = W("keep"), type = W("keep"), sn = W("keep"), mac = W("keep");
        const int32_t status = object.GetHeartBeatInfo(
            beat.bytes.data(), static_cast<uint32_t>(beat.bytes.size()), manu, type, sn, mac);
        calls.fetch_add(1, std::memory_order_relaxed);
        const bool ok =
            status == beat.status &&
            (status == PTC_OK
                 ? manu == beat.manu && type == beat.type && sn == beat.sn && mac == beat.mac
                 : manu == W("keep") && type == W("keep") && sn == W("keep") && mac == W("keep"));
        if (!ok) mismatches.fetch_add(1, std::memory_order_relaxed);
        // The diagnostic, read under the lock while other threads write
        // theirs: some heartbeat's, whole.
        varo::Diagnostic diagnostic;
        object.CopyDiagnostic(diagnostic);
        if (std::string(diagnostic.operation) != "GetHeartBeatInfo" ||
            (diagnostic.status == PTC_OK) != diagnostic.entries.empty())
          mismatches.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(calls.load(), kThreads * kRounds);
  EXPECT_EQ(State(shared).locked, 0);
  for (const CCltProtocol& copy : copies)
    EXPECT_EQ(State(copy).locked, 0);

  // The lock is free again: a last call on each object proceeds.
  varo::WString manu, type, sn, mac;
  const Beat& good = beats[0];
  EXPECT_EQ(shared.GetHeartBeatInfo(good.bytes.data(), static_cast<uint32_t>(good.bytes.size()),
                                    manu, type, sn, mac),
            PTC_OK);
  EXPECT_EQ(copies[0].GetHeartBeatInfo(good.bytes.data(), static_cast<uint32_t>(good.bytes.size()),
                                       manu, type, sn, mac),
            PTC_OK);
  EXPECT_EQ(sn, good.sn);
}

// The overload that hands over the diagnostic: each thread gets the one of
// its own call, never another thread's, with others' heartbeats in between.
TEST(HeartBeatConcurrency, EveryCallGetsItsOwnDiagnostic) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 400;
  // Beat n: a serial number of 20 + n units (one too many, and more), or,
  // for n = 0, a good heartbeat with nothing to say.
  std::vector<std::string> beats;
  for (int n = 0; n < kThreads; ++n) {
    CCltProtocol sender;
    sender.StartMessage(CMD_HEARTBEAT);
    sender.SetParamString(W("manu").c_str(), W("M").c_str());
    sender.SetParamString(W("type").c_str(), W("T").c_str());
    sender.SetParamString(W("sn").c_str(), W(std::string(n == 0 ? 5 : 20 + n, 's')).c_str());
    sender.SetParamString(W("mac").c_str(), W("m").c_str());
    const varo::WString& text = sender.GetDocText();
    beats.push_back(varo::WideToAnsi(text.data(), text.size()));
  }
  CCltProtocol shared;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string& beat = beats[static_cast<size_t>(t)];
        varo::WString manu, type, sn, mac;
        varo::Diagnostic own;
        const int32_t status = shared.GetHeartBeatInfo(
            beat.data(), static_cast<uint32_t>(beat.size()), manu, type, sn, mac, own);
        const bool mine = own.status == status &&
                          std::string(own.operation) == "GetHeartBeatInfo" &&
                          (t == 0 ? status == PTC_OK && own.entries.empty()
                                  : status == PTC_ERR_MISSING && own.entries.size() == 1 &&
                                        own.entries[0].value == static_cast<uint64_t>(20 + t));
        if (!mine) mismatches.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

namespace {

// Copies made of one object that is its own working document, each used by a
// thread of its own for item-level reads: every copy reads its own document,
// so the threads share nothing but the lock (ThreadSanitizer sees no race,
// and no copy reads the source's document after the source is gone).
TEST(CopyConcurrency, EachCopyReadsItsOwnDocument) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 200;
  auto* source = new CCltProtocol();
  IEParamInfo item{};
  for (uint32_t n = 1; n <= 3; ++n) {
    const varo::WString user = W("user" + std::to_string(n));
    std::copy(user.begin(), user.end(), item.user);
    item.user[user.size()] = 0;
    ASSERT_EQ(source->SetIEItemParam(7, n, &item), PTC_OK);
  }
  std::vector<CCltProtocol> copies(kThreads, *source);
  delete source;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      CCltProtocol& own = copies[static_cast<size_t>(t)];
      for (int round = 0; round < kRounds; ++round) {
        const uint32_t n = 1 + static_cast<uint32_t>((t + round) % 3);
        IEParamInfo read{};
        if (own.GetIEParam(n, &read) != PTC_OK ||
            varo::WString(read.user) != W("user" + std::to_string(n)))
          mismatches.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
