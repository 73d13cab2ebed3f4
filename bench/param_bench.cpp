// Building and reading parameter messages: 31 keys per item at paths
// "prm_ie\item<n>\<key>", for 30, 1,000 and 10,000 items. Reported per item,
// so that a flat figure across the sizes shows linear cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "varo/protocol.h"

namespace {

const char* const kKeys[31] = {"user",     "home_page",  "trust_site",  "b_addr_bar",  "b_r_mouse",
                               "b_key",    "b_new",      "b_open",      "b_frm_save",  "b_saveas",
                               "b_source", "b_pwd_save", "b_favorite",  "b_clr_tmp",   "b_opt",
                               "b_debug",  "b_proxy",    "proxyEnable", "proxyServer", "ActxHint",
                               "ActxExec", "NoActxExec", "bin_scrpt",   "dnNoActx",    "dnActx",
                               "runActx",  "dnFile",     "javaScrpt",   "loadApp",     "JavaRight",
                               "dnHint"};

varo::WString Wide(const std::string& s) {
  return varo::WString(s.begin(), s.end());
}

// Every path of a message of `items` items, formed once outside the timing.
std::vector<varo::WString> Paths(int items) {
  std::vector<varo::WString> paths;
  for (int i = 1; i <= items; ++i)
    for (const char* key : kKeys)
      paths.push_back(Wide("prm_ie\\item" + std::to_string(i) + "\\" + key));
  return paths;
}

void Build(CPtcParse& doc, const std::vector<varo::WString>& paths, const varo::WString& value) {
  doc.StartMessage(7);
  doc.SetParamBranch(VARO_W("prm_ie"));
  for (size_t k = 0; k < paths.size(); ++k) {
    if (k % 31 < 3 || k % 31 == 18)
      doc.SetParamString(paths[k].c_str(), value.c_str());
    else
      doc.SetParamInt(paths[k].c_str(), static_cast<int32_t>(k));
  }
}

void BM_BuildAndSerialize(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const std::vector<varo::WString> paths = Paths(items);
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
  const std::vector<varo::WString> paths = Paths(items);
  CCltProtocol built;
  Build(built, paths, Wide("http://intranet.example/start"));
  const varo::WString text = built.GetDocText();
  CCltProtocol doc;
  varo::WChar value[1024];
  for (auto _ : state) {
    doc.ParseInit(text.c_str(), 1);
    for (const varo::WString& path : paths) {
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
