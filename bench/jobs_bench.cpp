// The library's own jobs against the same jobs done with general XML
// libraries (bench/peers/), side by side in one run.
//
// Benchmarks are named <job>/<contestant>/<items>. Before a contestant is
// timed, its result is compared with the library's: records byte for byte,
// statuses, numbers and output bytes. A contestant whose result differs is
// not timed, and the program then exits with status 1.
//
//   agent/*/N      parse a browser-policy message of N items (UTF-16), read
//                  items 1..N into IEParamInfo records
//   console/*/N    build that message from N records, produce its ANSI bytes
//   server/*/N     read a console message's head and its N destinations (10,
//                  200, 1,000), remove the list, produce the forwarded ANSI bytes
//   heartbeat/*/1  read a terminal heartbeat's four values (ANSI bytes in)
//   parse/varo/30  the parse alone (CPtcXml::SetDocText) of agent/*/30's text
//   memchr/reference/30  one memchr over the same bytes: the limit of a scan
//
// For figures that the machine's load moves little, run it with repetitions
// in random interleaving (tools/bench.sh does): every benchmark once per
// round, many rounds, so that a change of load hits all contestants alike.
//   VARO_BENCH_SIZES=main   only the sizes of the main jobs (30 items; the
//                           server's 10, 200 and 1,000), no scaling sizes
//   VARO_BENCH_ITERATIONS=n a fixed number of iterations per run (callgrind)
#include <benchmark/benchmark.h>
#include <libxml/xmlversion.h>
#include <tinyxml2.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "memchr_reference.h"
#include "peers/contestant.h"
#include "peers/job_data.h"
#include "peers/peer_support.h"
#include "varo/codepage.h"
#include "varo/ptc_xml.h"

#ifndef VARO_BENCH_FLAGS
#define VARO_BENCH_FLAGS "unknown"
#endif
#if __has_include("peer_builds.h")
#include "peer_builds.h"
#endif
#ifndef VARO_BENCH_PEER_BUILDS
#define VARO_BENCH_PEER_BUILDS "unknown"
#endif

namespace {

using varo_bench::AgentOut;
using varo_bench::Bytes;
using varo_bench::Contestant;
using varo_bench::HeartbeatOut;
using varo_bench::ServerOut;

using Factory = std::unique_ptr<Contestant> (*)();

struct Entry {
  const char* name;
  Factory make;
};

const Entry kContestants[] = {
    {"varo", varo_bench::MakeLibrary},
    {"pugixml", varo_bench::MakePugixml},
    {"tinyxml2", varo_bench::MakeTinyxml2},
    {"libxml2", varo_bench::MakeLibxml2},
};

// The main jobs use 30 items; the scaling runs the rest.
const int64_t kItemCounts[] = {30, 10, 100, 1000, 10000, 100000};
// Destinations of the server job: the main figure is 200.
const int64_t kDestinationCounts[] = {200, 10, 1000};

int g_mismatches = 0;
std::set<std::string> g_checked;  // benchmarks whose result was compared already

// Compares once per benchmark (not again on repetitions); false, with the
// benchmark marked as failed, when the result differs from the library's.
template <typename Check>
bool Verified(benchmark::State& state, const std::string& name, Check check) {
  if (g_checked.count(name) != 0) return true;
  if (!check()) {
    ++g_mismatches;
    std::fprintf(stderr, "%s: the result differs from the library's\n", name.c_str());
    state.SkipWithError("the result differs from the library's");
    return false;
  }
  g_checked.insert(name);
  return true;
}

std::string Key(const char* job, const Entry* e, uint32_t items) {
  return std::string(job) + "/" + e->name + "/" + std::to_string(items);
}

void PerItem(benchmark::State& state, uint32_t items) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items));
  state.counters["items"] = items;
}

// ---- agent ----

const varo::WString& AgentText(uint32_t items) {
  static std::map<uint32_t, varo::WString> cache;
  auto it = cache.find(items);
  if (it == cache.end()) it = cache.emplace(items, varo_bench::PolicyMessage(items)).first;
  return it->second;
}

struct AgentResult {
  std::vector<IEParamInfo> records;
  std::vector<int32_t> status;
  bool operator==(const AgentResult& o) const {
    return status == o.status && records.size() == o.records.size() &&
           std::memcmp(records.data(), o.records.data(), records.size() * sizeof(IEParamInfo)) == 0;
  }
};

// One record per item up to 1,000 items; beyond, the ring of the timed runs.
AgentResult RunAgent(Contestant& c, uint32_t items) {
  AgentResult r;
  r.records.assign(items <= 1000 ? items : varo_bench::kRecordSlots, IEParamInfo{});
  r.status.assign(items, -1);
  AgentOut out{r.records.data(), r.records.size(), r.status.data()};
  c.Agent(AgentText(items), items, out);
  return r;
}

const AgentResult& AgentReference(uint32_t items) {
  static std::map<uint32_t, AgentResult> cache;
  auto it = cache.find(items);
  if (it == cache.end())
    it = cache.emplace(items, RunAgent(*varo_bench::MakeLibrary(), items)).first;
  return it->second;
}

void BM_Agent(benchmark::State& state, const Entry* e) {
  const auto items = static_cast<uint32_t>(state.range(0));
  const varo::WString& text = AgentText(items);
  std::unique_ptr<Contestant> c = e->make();
  if (!Verified(state, Key("agent", e, items),
                [&] { return RunAgent(*c, items) == AgentReference(items); }))
    return;
  std::vector<IEParamInfo> records(varo_bench::kRecordSlots);
  std::vector<int32_t> status(items);
  AgentOut out{records.data(), records.size(), status.data()};
  for (auto _ : state) {
    c->Agent(text, items, out);
    benchmark::DoNotOptimize(status.data());
    benchmark::ClobberMemory();
  }
  PerItem(state, items);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size() * sizeof(varo::WChar)));
}

// ---- console ----

Bytes RunConsole(Contestant& c, uint32_t items) {
  const std::vector<IEParamInfo>& records = varo_bench::PolicyRecords();
  Bytes out;
  c.Console(varo_bench::kPolicyCmd, records.data(), records.size(), items, out);
  return out;
}

const Bytes& ConsoleReference(uint32_t items) {
  static std::map<uint32_t, Bytes> cache;
  auto it = cache.find(items);
  if (it == cache.end())
    it = cache.emplace(items, RunConsole(*varo_bench::MakeLibrary(), items)).first;
  return it->second;
}

void BM_Console(benchmark::State& state, const Entry* e) {
  const auto items = static_cast<uint32_t>(state.range(0));
  const std::vector<IEParamInfo>& records = varo_bench::PolicyRecords();
  std::unique_ptr<Contestant> c = e->make();
  if (!Verified(state, Key("console", e, items),
                [&] { return RunConsole(*c, items) == ConsoleReference(items); }))
    return;
  Bytes out;
  for (auto _ : state) {
    c->Console(varo_bench::kPolicyCmd, records.data(), records.size(), items, out);
    benchmark::DoNotOptimize(out.data.data());
    benchmark::ClobberMemory();
  }
  PerItem(state, items);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size));
}

// ---- server ----

const varo::WString& ServerText(uint32_t destinations) {
  static std::map<uint32_t, varo::WString> cache;
  auto it = cache.find(destinations);
  if (it == cache.end())
    it = cache.emplace(destinations, varo_bench::ServerMessage(destinations)).first;
  return it->second;
}

ServerOut RunServer(Contestant& c, uint32_t destinations) {
  ServerOut out;
  c.Server(ServerText(destinations), out);
  return out;
}

const ServerOut& ServerReference(uint32_t destinations) {
  static std::map<uint32_t, ServerOut> cache;
  auto it = cache.find(destinations);
  if (it == cache.end())
    it = cache.emplace(destinations, RunServer(*varo_bench::MakeLibrary(), destinations)).first;
  return it->second;
}

void BM_Server(benchmark::State& state, const Entry* e) {
  const auto destinations = static_cast<uint32_t>(state.range(0));
  const varo::WString& text = ServerText(destinations);
  std::unique_ptr<Contestant> c = e->make();
  if (!Verified(state, Key("server", e, destinations),
                [&] { return RunServer(*c, destinations) == ServerReference(destinations); }))
    return;
  ServerOut out;
  for (auto _ : state) {
    c->Server(text, out);
    benchmark::DoNotOptimize(out.forwarded.data.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["destinations"] = destinations;
}

// ---- heartbeat ----

const std::string& HeartbeatBytes() {
  static const std::string bytes = varo_bench::HeartbeatMessage();
  return bytes;
}

HeartbeatOut RunHeartbeat(Contestant& c) {
  HeartbeatOut out;
  c.Heartbeat(HeartbeatBytes().data(), HeartbeatBytes().size(), out);
  return out;
}

void BM_Heartbeat(benchmark::State& state, const Entry* e) {
  static const HeartbeatOut reference = RunHeartbeat(*varo_bench::MakeLibrary());
  std::unique_ptr<Contestant> c = e->make();
  if (!Verified(state, Key("heartbeat", e, 1), [&] { return RunHeartbeat(*c) == reference; }))
    return;
  const std::string& bytes = HeartbeatBytes();
  HeartbeatOut out;
  for (auto _ : state) {
    c->Heartbeat(bytes.data(), bytes.size(), out);
    benchmark::DoNotOptimize(out.status);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());  // heartbeats per CPU second
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

// ---- parse and its physical reference ----

void BM_Parse(benchmark::State& state) {
  const varo::WString& text = AgentText(30);
  CPtcXml doc;
  for (auto _ : state) {
    const bool ok = doc.SetDocText(text.c_str());
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size() * sizeof(varo::WChar)));
}

void BM_Memchr(benchmark::State& state) {
  const varo::WString& text = AgentText(30);
  varo_bench::TimeMemchrOver(state, text);
}

void Register() {
  const char* sizes = std::getenv("VARO_BENCH_SIZES");
  const bool mainOnly = sizes != nullptr && std::strcmp(sizes, "main") == 0;
  const char* fixed = std::getenv("VARO_BENCH_ITERATIONS");
  const int64_t iterations = fixed != nullptr ? std::atoll(fixed) : 0;
  std::vector<benchmark::internal::Benchmark*> all;
  for (const Entry& e : kContestants) {
    const std::string name = e.name;
    auto* agent = benchmark::RegisterBenchmark(("agent/" + name).c_str(), BM_Agent, &e);
    auto* console = benchmark::RegisterBenchmark(("console/" + name).c_str(), BM_Console, &e);
    for (int64_t items : kItemCounts) {
      if (mainOnly && items != 30) continue;
      agent->Arg(items);
      console->Arg(items);
    }
    agent->Unit(benchmark::kMicrosecond);
    console->Unit(benchmark::kMicrosecond);
    auto* server = benchmark::RegisterBenchmark(("server/" + name).c_str(), BM_Server, &e);
    for (int64_t destinations : kDestinationCounts)
      server->Arg(destinations);
    server->Unit(benchmark::kMicrosecond);
    all.insert(all.end(),
               {agent, console, server,
                benchmark::RegisterBenchmark(("heartbeat/" + name + "/1").c_str(), BM_Heartbeat, &e)
                    ->Unit(benchmark::kNanosecond)});
  }
  all.push_back(
      benchmark::RegisterBenchmark("parse/varo/30", BM_Parse)->Unit(benchmark::kMicrosecond));
  all.push_back(benchmark::RegisterBenchmark("memchr/reference/30", BM_Memchr)
                    ->Unit(benchmark::kMicrosecond));
  if (iterations > 0)
    for (auto* b : all)
      b->Iterations(iterations);
}

}  // namespace

int main(int argc, char** argv) {
  // The code page's tables are built on first use: not inside any job.
  varo::WideToAnsi(VARO_W("\u4E2D"), 1);
  if (!varo_bench::peers::UnescapeValueSelfCheck()) {
    std::fprintf(stderr, "the peers' value unescaping differs from its definition\n");
    return 1;
  }
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("compiler", __VERSION__);
  benchmark::AddCustomContext("flags", VARO_BENCH_FLAGS);
  const std::string pugixml =
      std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION % 1000 / 10);
  const std::string tinyxml2 = std::to_string(TIXML2_MAJOR_VERSION) + "." +
                               std::to_string(TIXML2_MINOR_VERSION) + "." +
                               std::to_string(TIXML2_PATCH_VERSION);
  benchmark::AddCustomContext("peers", "pugixml " + pugixml + ", tinyxml2 " + tinyxml2 +
                                           ", libxml2 " LIBXML_DOTTED_VERSION);
  benchmark::AddCustomContext("peer_builds", VARO_BENCH_PEER_BUILDS);
  benchmark::AddCustomContext("parse_bytes",
                              std::to_string(AgentText(30).size() * sizeof(varo::WChar)));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_mismatches != 0) {
    std::fprintf(stderr, "%d benchmark(s) not timed: their result differs from the library's\n",
                 g_mismatches);
    return 1;
  }
  return 0;
}
