// Hostile shapes at full size, timed per MB beside the plain 40 KB message.
//
// Every shape runs the workload a receiver runs on it (parse and read every
// element, list the items, route the destinations, convert the bytes, ...);
// the same workload on the plain message (bench_texts.h) is its baseline.
// Counters: ms_per_MB (processor milliseconds per million characters, or
// bytes for the code-page shapes) and x_plain, that figure over the
// baseline's; the goal is below 3 for every shape.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/hostile_shapes.h"
#include "bench_texts.h"
#include "platform/platform.h"
#include "varo/protocol.h"

namespace {

using varo::WString;
namespace shapes = varo_hostile;

// ---- Workloads: each returns something to keep ----

// Parse, then read every element's data and type attribute (iterative walk).
size_t ReadAll(const WString& text) {
  CPtcXml doc;
  doc.SetDocText(text.c_str());
  doc.FindElement();
  size_t sum = 0;
  std::vector<varo::ElementPos> path;
  varo::ElementPos pos = doc.GetRecord(0).firstChild;
  while (pos != 0) {
    sum += doc.GetElementData(pos).size() + doc.GetElementAttribute(pos, VARO_W("type")).size();
    if (doc.GetRecord(pos).firstChild != 0) {
      path.push_back(pos);
      pos = doc.GetRecord(pos).firstChild;
      continue;
    }
    while (pos != 0 && doc.GetRecord(pos).nextSibling == 0) {
      pos = path.empty() ? 0 : path.back();
      if (!path.empty()) path.pop_back();
    }
    if (pos != 0) pos = doc.GetRecord(pos).nextSibling;
  }
  return sum;
}

// ParseInit and the listing of a section's items.
size_t ListItems(const WString& text, const varo::WChar* section) {
  CCltProtocol clt;
  clt.ParseInit(text.c_str(), 1);
  varo::WStringArray names;
  clt.GetParamItems(section, &names);
  return names.size();
}

// The relay server's path: head, all destinations, forwarding.
size_t Route(const WString& text) {
  CSrvProtocol srv;
  int32_t cmd = 0;
  uint8_t type = 0;
  uint32_t count = 0;
  srv.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count);
  varo::DWordArray values;
  srv.GetAllDest(count, &values);
  std::vector<char> bytes(text.size() * 2 + 1);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  srv.SrvProtocolToClt(bytes.data(), length);
  return values.size() + length;
}

size_t Convert(const std::string& bytes) {
  return varo::platform::AnsiToWideString(bytes.data(), bytes.size()).size();
}

// ParseInit and one item read.
size_t ReadItem(const WString& text, uint32_t item) {
  CCltProtocol clt;
  clt.ParseInit(text.c_str(), 1);
  auto info = std::make_unique<IEParamInfo>();
  return static_cast<size_t>(clt.GetIEParam(item, info.get()));
}

// Serializing into a buffer of the claimed capacity (the bytes always fit).
size_t Serialize(const WString& text, uint32_t capacity) {
  CCltProtocol clt;
  clt.ParseInit(text.c_str(), 1);
  std::vector<char> bytes(text.size() * 2 + 1);
  uint32_t length = capacity != 0 ? capacity : static_cast<uint32_t>(bytes.size());
  return static_cast<size_t>(clt.GetProtocolBuf(bytes.data(), length));
}

// ---- Plain texts and their baselines ----

const WString& Plain() {
  static const WString text = varo_bench::TypicalMessage();
  return text;
}

const WString& PlainRouted() {
  static const WString text = [] {
    WString t = Plain();
    WString dest = varo_bench::Wide("<dest type=\"1\">\r\n<d>1</d>\r\n<d>2</d>\r\n</dest>\r\n");
    t.insert(t.find(VARO_W("</data>")), dest);
    return t;
  }();
  return text;
}

const WString& PlainLastItemRenamed() {
  static const WString text = [] {
    WString t = Plain();
    for (const varo::WChar* tag : {VARO_W("<item30 "), VARO_W("</item30>")}) {
      const size_t at = t.find(tag);
      t.replace(at, WString(tag).size(), tag[1] == '/' ? VARO_W("</item-1>") : VARO_W("<item-1 "));
    }
    return t;
  }();
  return text;
}

const std::string& PlainBytes() {
  static const std::string bytes = varo::WideToAnsi(Plain().data(), Plain().size());
  return bytes;
}

// Processor time in seconds, so that other work on the machine does not
// count against a shape.
double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

template <class Fn>
double MsPerMB(Fn&& run, double mb, double seconds) {
  for (const double warm = CpuSeconds(); CpuSeconds() - warm < seconds / 2;)
    benchmark::DoNotOptimize(run());  // caches and allocator warmed up
  const double start = CpuSeconds();
  int64_t n = 0;
  do {
    benchmark::DoNotOptimize(run());
    ++n;
  } while (CpuSeconds() - start < seconds);
  return 1000.0 * (CpuSeconds() - start) / (static_cast<double>(n) * mb);
}

enum class Work { ReadAll, ListItems, Route, Convert, ReadItem, Serialize };

// The plain message's ms per MB for a workload, measured once.
double Baseline(Work work) {
  static std::map<Work, double> cache;
  auto hit = cache.find(work);
  if (hit != cache.end()) return hit->second;
  const double mb = (work == Work::Convert ? PlainBytes().size() : Plain().size()) / 1e6;
  double ms = 0;
  switch (work) {
    case Work::ReadAll:
      ms = MsPerMB([] { return ReadAll(Plain()); }, mb, 1.0);
      break;
    case Work::ListItems:
      ms = MsPerMB([] { return ListItems(Plain(), varo_bench::PolicyBlock().section); }, mb, 1.0);
      break;
    case Work::Route:
      ms = MsPerMB([] { return Route(PlainRouted()); }, PlainRouted().size() / 1e6, 1.0);
      break;
    case Work::Convert:
      ms = MsPerMB([] { return Convert(PlainBytes()); }, mb, 1.0);
      break;
    case Work::ReadItem:
      ms = MsPerMB([] { return ReadItem(Plain(), 30); }, mb, 1.0);
      break;
    case Work::Serialize:
      ms = MsPerMB([] { return Serialize(Plain(), 0); }, mb, 1.0);
      break;
  }
  return cache[work] = ms;
}

// Times `run` on a shape of `mb` million units and reports the counters.
template <class Fn>
void Shape(benchmark::State& state, Work work, double mb, Fn&& run) {
  const double baseline = Baseline(work);
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    benchmark::DoNotOptimize(run());
    seconds += CpuSeconds() - start;
  }
  const double ms = 1000.0 * seconds / (static_cast<double>(state.iterations()) * mb);
  state.counters["MB"] = mb;
  state.counters["ms_per_MB"] = ms;
  state.counters["x_plain"] = ms / baseline;
}

// The shape's size n, the benchmark's argument (10^6 by the rules; 10^5 as
// well, to show the time per MB does not grow with the size).
size_t Size(const benchmark::State& state) {
  return static_cast<size_t>(state.range(0));
}

template <class Text>
void XmlShape(benchmark::State& state, Text&& make) {
  const WString text = make();
  Shape(state, Work::ReadAll, text.size() / 1e6, [&] { return ReadAll(text); });
}

// ---- The shapes ----

void BM_Plain_ReadAll(benchmark::State& state) {
  Shape(state, Work::ReadAll, Plain().size() / 1e6, [] { return ReadAll(Plain()); });
}
void BM_UnclosedTags(benchmark::State& state) {
  XmlShape(state, [n = Size(state)] { return shapes::UnclosedTags(n); });
}
void BM_StrayEndTags(benchmark::State& state) {
  XmlShape(state, [n = Size(state)] { return shapes::StrayEndTags(n / 2); });
}
void BM_UnterminatedComments(benchmark::State& state) {
  XmlShape(state, [n = Size(state)] { return shapes::UnterminatedComments(n); });
}
void BM_Siblings(benchmark::State& state) {
  XmlShape(state, [n = Size(state)] { return shapes::Siblings(n); });
}
void BM_Attributes(benchmark::State& state) {
  XmlShape(state, [n = Size(state)] { return shapes::Attributes(n); });
}
void BM_LongName(benchmark::State& state) {
  XmlShape(state, [n = Size(state)] { return shapes::LongName(n); });
}
void BM_Ampersands(benchmark::State& state) {
  XmlShape(state, [n = Size(state)] { return shapes::Ampersands(n); });
}
void BM_NumericReferences(benchmark::State& state) {
  XmlShape(state, [n = Size(state)] { return shapes::NumericReferences(n / 10); });
}
void BM_Message50MB(benchmark::State& state) {
  XmlShape(state, [] { return shapes::LargeMessage(50000000); });
}

void BM_Plain_ListItems(benchmark::State& state) {
  Shape(state, Work::ListItems, Plain().size() / 1e6,
        [] { return ListItems(Plain(), varo_bench::PolicyBlock().section); });
}
void BM_ItemList(benchmark::State& state) {
  const WString text = shapes::ItemList(Size(state));
  Shape(state, Work::ListItems, text.size() / 1e6,
        [&] { return ListItems(text, VARO_W("prm_emul")); });
}

void BM_Plain_Route(benchmark::State& state) {
  Shape(state, Work::Route, PlainRouted().size() / 1e6, [] { return Route(PlainRouted()); });
}
void BM_DestinationList(benchmark::State& state) {
  const WString text = shapes::DestinationList(Size(state));
  Shape(state, Work::Route, text.size() / 1e6, [&] { return Route(text); });
}

void BM_Plain_Convert(benchmark::State& state) {
  Shape(state, Work::Convert, PlainBytes().size() / 1e6, [] { return Convert(PlainBytes()); });
}
void BM_LeadBytes(benchmark::State& state) {
  const std::string bytes = shapes::LeadBytes(1000000);
  Shape(state, Work::Convert, bytes.size() / 1e6, [&] { return Convert(bytes); });
}

void BM_Plain_ReadItem(benchmark::State& state) {
  Shape(state, Work::ReadItem, Plain().size() / 1e6, [] { return ReadItem(Plain(), 30); });
}
void BM_Item4294967295(benchmark::State& state) {
  Shape(state, Work::ReadItem, PlainLastItemRenamed().size() / 1e6,
        [] { return ReadItem(PlainLastItemRenamed(), 4294967295u); });
}

void BM_Plain_Serialize(benchmark::State& state) {
  Shape(state, Work::Serialize, Plain().size() / 1e6, [] { return Serialize(Plain(), 0); });
}
void BM_Capacity2pow31(benchmark::State& state) {
  Shape(state, Work::Serialize, Plain().size() / 1e6,
        [] { return Serialize(Plain(), 0x80000000u); });
}
void BM_Capacity1(benchmark::State& state) {
  Shape(state, Work::Serialize, Plain().size() / 1e6, [] { return Serialize(Plain(), 1); });
}

}  // namespace

BENCHMARK(BM_Plain_ReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedTags)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_StrayEndTags)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_UnterminatedComments)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_Siblings)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_Attributes)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_LongName)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_Ampersands)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_NumericReferences)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_Message50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Plain_ListItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemList)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Plain_Route)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestinationList)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Plain_Convert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_ReadItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Item4294967295)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Serialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capacity2pow31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capacity1)->Unit(benchmark::kMillisecond);
