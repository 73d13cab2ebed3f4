// Parse throughput of CPtcXml::SetDocText, in MB of UTF-16 text per second,
// against one plain pass over the same bytes as the limit of any scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bench_texts.h"
#include "memchr_reference.h"
#include "varo/ptc_xml.h"
#include "varo/types.h"

namespace {

int64_t Bytes(const varo::WString& text) {
  return static_cast<int64_t>(text.size() * sizeof(varo::WChar));
}

// Parses `text` over and over into one document; checks the outcome once first.
void Parse(benchmark::State& state, const varo::WString& text, bool wellFormed, int32_t elements) {
  CPtcXml doc;
  if (doc.SetDocText(text.c_str()) != wellFormed || doc.GetUsedRecords() != elements + 1) {
    state.SkipWithError("the text does not parse as expected");
    return;
  }
  for (auto _ : state) {
    const bool ok = doc.SetDocText(text.c_str());
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(state.iterations() * Bytes(text));
  state.SetItemsProcessed(state.iterations() * elements);
}

// (a) A browser-policy message of 30 items with 31 keys each.
void BM_ParseTypicalMessage(benchmark::State& state) {
  const varo::WString text = varo_bench::TypicalMessage();
  state.counters["units"] = static_cast<double>(text.size());
  Parse(state, text, true, 6 + 30 * 32);
}
BENCHMARK(BM_ParseTypicalMessage);

// (b) 10^6 empty siblings under one root.
void BM_ParseMillionSiblings(benchmark::State& state) {
  const varo::WString text = varo_bench::SiblingsText(1000000);
  Parse(state, text, true, 1000001);
}
BENCHMARK(BM_ParseMillionSiblings)->Unit(benchmark::kMillisecond);

// (c) 10^6 start tags never closed: every one is closed at the end of the text.
void BM_ParseMillionUnclosed(benchmark::State& state) {
  const varo::WString text = varo_bench::UnclosedText(1000000);
  Parse(state, text, false, 1000000);
}
BENCHMARK(BM_ParseMillionUnclosed)->Unit(benchmark::kMillisecond);

// (d) The limit: one memchr over the bytes of (a) for a byte value they lack.
void BM_ReferenceMemchr(benchmark::State& state) {
  const varo::WString text = varo_bench::TypicalMessage();
  varo_bench::TimeMemchrOver(state, text);
}
BENCHMARK(BM_ReferenceMemchr);

// (d) The same pass unit by unit, as a scanner over UTF-16 reads it.
void BM_ReferenceFindUnit(benchmark::State& state) {
  const varo::WString text = varo_bench::TypicalMessage();
  const varo::WChar wanted = static_cast<varo::WChar>(1);  // no such unit in the text
  for (auto _ : state) {
    const auto found = std::find(text.begin(), text.end(), wanted);
    benchmark::DoNotOptimize(found);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * Bytes(text));
}
BENCHMARK(BM_ReferenceFindUnit);

}  // namespace
