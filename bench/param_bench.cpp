// Building and reading parameter messages: the browser policy's keys (31 per
// item, from the library's catalogue) at paths "prm_ie\item<n>\<key>", for
// 30, 1,000 and 10,000 items. Reported per item,
// so that a flat figure across the sizes shows linear cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "varo/protocol.h"

namespace {

varo::WString Wide(const std::string& s) {
  return varo::WString(s.begin(), s.end());
}

// The library's browser-policy block: its section and key table.
const varo::detail::Block& Policy() {
  return varo::detail::FindMessage("browser_policy")->blocks[0];
}

// Every path of a message of `items` items, formed once outside the timing,
// and whether the key at each is a text.
struct Paths {
  std::vector<varo::WString> path;
  std::vector<bool> text;
};

Paths PathsOf(int items) {
  Paths paths;
  const varo::detail::Block& policy = Policy();
  for (int i = 1; i <= items; ++i)
    for (const varo::detail::Field& f : *policy.table) {
      varo::WString path = policy.section;
      path += varo::WString(VARO_W("\\item")) + Wide(std::to_string(i)) + VARO_W("\\") + f.key;
      paths.path.push_back(path);
      paths.text.push_back(f.store == varo::detail::Store::Text);
    }
  return paths;
}

void Build(CPtcParse& doc, const Paths& paths, const varo::WString& value) {
  doc.StartMessage(7);
  doc.SetParamBranch(Policy().section);
  for (size_t k = 0; k < paths.path.size(); ++k) {
    if (paths.text[k])
      doc.SetParamString(paths.path[k].c_str(), value.c_str());
    else
      doc.SetParamInt(paths.path[k].c_str(), static_cast<int32_t>(k));
  }
}

void BM_BuildAndSerialize(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const Paths paths = PathsOf(items);
  const varo::WString value = Wide("http://intranet.example/start");
  std::vector<char> bytes(static_cast<size_t>(items) * 2000 + 4096);
  CCltProtocol doc;
  for (auto _ : state) {
    Build(doc, paths, value);
    uint32_t length = static_cast<uint32_t>(bytes.size());
    if (doc.SerializeAnsi(bytes.data(), length) != PTC_OK) state.SkipWithError("serialize");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["ns_per_item"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_ParseAndRead(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const Paths paths = PathsOf(items);
  CCltProtocol built;
  Build(built, paths, Wide("http://intranet.example/start"));
  const varo::WString text = built.GetDocText();
  CCltProtocol doc;
  varo::WChar value[1024];
  for (auto _ : state) {
    doc.ParseInit(text.c_str(), 1);
    for (const varo::WString& path : paths.path) {
      uint8_t type = 0;
      if (doc.GetParam(path.c_str(), type, value, 1024) != PTC_OK) state.SkipWithError("read");
    }
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["ns_per_item"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildAndSerialize)->Arg(30)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAndRead)->Arg(30)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
