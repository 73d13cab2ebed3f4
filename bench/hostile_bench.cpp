// Hostile shapes at full size, timed per MB beside the plain 40 KB message,
// and at 10^3, 10^4 and 10^5 items, where the time per item must stay flat.
//
// Every shape runs the workload a receiver runs on it (parse and read every
// element, list the items, route the destinations, convert the bytes, ...);
// the same workload on the plain message (bench_texts.h) is its baseline.
// Counters: ms_per_MB (processor milliseconds per million characters, or
// bytes for the code-page shapes) and x_plain, that figure over the
// baseline's; the goal is below 3 for every shape.
//
// The sized shapes also report us_per_item (processor microseconds per item
// of the argument) and, from the second size on, x_smallest: that figure
// over the same shape's at its smallest size (the goal is 2 at most: no
// read may grow slower than linear with what came before it). Beside the
// shapes above, four that a hostile peer or a careless caller can steer:
//   CollidingDecoys  item reads among siblings whose names collide with the
//                    items' name hash (x_plain: over PlainDecoys, the same
//                    reads among decoys that do not collide, at that size)
//   BackwardReads    items lacking their optional keys (every read notes
//                    the defaults) read from the last to the first
//   RangeReads       GetIPSeg of every range of a long destination list
//   ChildReads       GetParamChild of every child of a long section
//   RecordListReads  a record list read whole, its entries lacking an
//                    optional key
//   FailingReads*    memory across many failing reads: kept_bytes (heap in
//                    use after the calls over before them, glibc's count)
//                    and kept_per_call; x_smallest compares what was kept
//                    (at least a page) after 10^5 calls and after 10^3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// The time per item of each sized shape at each size it ran, for the ratios.
std::map<std::string, std::map<size_t, double>>& PerItemTimes() {
  static std::map<std::string, std::map<size_t, double>> times;
  return times;
}

// Reports us_per_item for `items` items, and x_smallest once the shape ran
// at a smaller size: this size's time per item over the smallest one's.
void ReportPerItem(benchmark::State& state, const char* shape, double seconds, size_t items) {
  const double us = 1e6 * seconds / (static_cast<double>(state.iterations()) * items);
  state.counters["items"] = static_cast<double>(items);
  state.counters["us_per_item"] = us;
  std::map<size_t, double>& sizes = PerItemTimes()[shape];
  sizes[items] = us;
  if (sizes.begin()->first < items) state.counters["x_smallest"] = us / sizes.begin()->second;
}

// Times `run` on a shape of `mb` million units and reports the counters
// (and the time per item, for a shape named `sized` of `items` items).
template <class Fn>
void Shape(benchmark::State& state, Work work, double mb, Fn&& run, const char* sized = nullptr,
           size_t items = 0) {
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
  if (sized != nullptr) ReportPerItem(state, sized, seconds, items);
}

// The shape's size n, the benchmark's argument (10^6 by the rules; 10^5 as
// well, to show the time per MB does not grow with the size).
size_t Size(const benchmark::State& state) {
  return static_cast<size_t>(state.range(0));
}

template <class Text>
void XmlShape(benchmark::State& state, const char* name, Text&& make) {
  const WString text = make();
  Shape(
      state, Work::ReadAll, text.size() / 1e6, [&] { return ReadAll(text); }, name, Size(state));
}

// ---- The shapes ----

void BM_Plain_ReadAll(benchmark::State& state) {
  Shape(state, Work::ReadAll, Plain().size() / 1e6, [] { return ReadAll(Plain()); });
}
void BM_UnclosedTags(benchmark::State& state) {
  XmlShape(state, "UnclosedTags", [n = Size(state)] { return shapes::UnclosedTags(n); });
}
void BM_StrayEndTags(benchmark::State& state) {
  XmlShape(state, "StrayEndTags", [n = Size(state)] { return shapes::StrayEndTags(n / 2); });
}
void BM_UnterminatedComments(benchmark::State& state) {
  XmlShape(state, "UnterminatedComments",
           [n = Size(state)] { return shapes::UnterminatedComments(n); });
}
void BM_Siblings(benchmark::State& state) {
  XmlShape(state, "Siblings", [n = Size(state)] { return shapes::Siblings(n); });
}
void BM_Attributes(benchmark::State& state) {
  XmlShape(state, "Attributes", [n = Size(state)] { return shapes::Attributes(n); });
}
void BM_LongName(benchmark::State& state) {
  XmlShape(state, "LongName", [n = Size(state)] { return shapes::LongName(n); });
}
void BM_Ampersands(benchmark::State& state) {
  XmlShape(state, "Ampersands", [n = Size(state)] { return shapes::Ampersands(n); });
}
void BM_NumericReferences(benchmark::State& state) {
  XmlShape(state, "NumericReferences",
           [n = Size(state)] { return shapes::NumericReferences(n / 10); });
}
void BM_Message50MB(benchmark::State& state) {
  XmlShape(state, "Message50MB", [] { return shapes::LargeMessage(50000000); });
}

void BM_Plain_ListItems(benchmark::State& state) {
  Shape(state, Work::ListItems, Plain().size() / 1e6,
        [] { return ListItems(Plain(), varo_bench::PolicyBlock().section); });
}
void BM_ItemList(benchmark::State& state) {
  const WString text = shapes::ItemList(Size(state));
  Shape(
      state, Work::ListItems, text.size() / 1e6,
      [&] { return ListItems(text, VARO_W("prm_emul")); }, "ItemList", Size(state));
}

void BM_Plain_Route(benchmark::State& state) {
  Shape(state, Work::Route, PlainRouted().size() / 1e6, [] { return Route(PlainRouted()); });
}
void BM_DestinationList(benchmark::State& state) {
  const WString text = shapes::DestinationList(Size(state));
  Shape(
      state, Work::Route, text.size() / 1e6, [&] { return Route(text); }, "DestinationList",
      Size(state));
}

void BM_Plain_Convert(benchmark::State& state) {
  Shape(state, Work::Convert, PlainBytes().size() / 1e6, [] { return Convert(PlainBytes()); });
}
void BM_LeadBytes(benchmark::State& state) {
  const std::string bytes = shapes::LeadBytes(Size(state));
  Shape(
      state, Work::Convert, bytes.size() / 1e6, [&] { return Convert(bytes); }, "LeadBytes",
      Size(state));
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

// ---- Reads whose cost could grow with what came before them ----

// Desktop-link items (their section's children) lacking the optional keys
// Opt_type and context, so that every read notes two defaults. Before each
// item, unless `decoy` is null, a sibling named `decoy` + its number: "iuEm"
// collides with "item" in the records' name hash (bit 0 of the second unit
// and bit 5 of the third flipped), "xxxx" is as long and does not.
WString LinkItems(size_t n, const char* decoy) {
  WString out;
  shapes::Append(out,
                 "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
                 "<cmd>7</cmd>\r\n<data>\r\n<param>\r\n<prm_desktop_link type=\"r\">\r\n");
  for (size_t k = 1; k <= n; ++k) {
    const std::string i = std::to_string(k);
    if (decoy != nullptr) shapes::Append(out, "<" + std::string(decoy) + i + " type=\"r\"/>\r\n");
    shapes::Append(out, "<item" + i + " type=\"r\">\r\n<Link_type type=\"i\">1</Link_type>\r\n" +
                            "<name type=\"s\">link" + i + "</name>\r\n</item" + i + ">\r\n");
  }
  shapes::Append(out, "</prm_desktop_link>\r\n</param>\r\n</data>\r\n</boot>\r\n");
  return out;
}

// ParseInit, then every item read, from the first or from the last.
size_t ReadLinks(const WString& text, size_t n, bool backward) {
  CCltProtocol clt;
  clt.ParseInit(text.c_str(), 1);
  auto info = std::make_unique<DesktopLinkParamInfo>();
  size_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t item = static_cast<uint32_t>(backward ? n - i : i + 1);
    sum += static_cast<size_t>(clt.GetDesktopLinkParam(item, info.get()));
  }
  return sum;
}

// Times `run` (one pass over `items` items) and reports the time per item.
template <class Fn>
double ItemShape(benchmark::State& state, const char* name, size_t items, Fn&& run) {
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    benchmark::DoNotOptimize(run());
    seconds += CpuSeconds() - start;
  }
  ReportPerItem(state, name, seconds, items);
  return 1e6 * seconds / (static_cast<double>(state.iterations()) * items);
}

// The link items' reads as the shape `name`; with `baseline`, the counter
// `ratio` is the time per item over that shape's at the same size.
void LinkShape(benchmark::State& state, const char* name, const char* decoy, bool backward,
               const char* baseline = nullptr, const char* ratio = nullptr) {
  const size_t n = Size(state);
  const WString text = LinkItems(n, decoy);
  const double us = ItemShape(state, name, n, [&] { return ReadLinks(text, n, backward); });
  if (baseline == nullptr) return;
  const auto& base = PerItemTimes()[baseline];
  const auto same = base.find(n);
  if (same != base.end()) state.counters[ratio] = us / same->second;
}

void BM_PlainDecoys(benchmark::State& state) {
  LinkShape(state, "PlainDecoys", "xxxx", false);
}
void BM_CollidingDecoys(benchmark::State& state) {
  LinkShape(state, "CollidingDecoys", "iuEm", false, "PlainDecoys", "x_plain");
}
void BM_ForwardReads(benchmark::State& state) {
  LinkShape(state, "ForwardReads", nullptr, false);
}
void BM_BackwardReads(benchmark::State& state) {
  LinkShape(state, "BackwardReads", nullptr, true, "ForwardReads", "x_forward");
}

// GetIPSeg of every range of a list of n addresses (n / 2 ranges).
void BM_RangeReads(benchmark::State& state) {
  const size_t n = Size(state);
  WString text;
  shapes::Append(text,
                 "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
                 "<cmd>3</cmd>\r\n<data>\r\n<param/>\r\n<dest type=\"3\">\r\n");
  for (size_t i = 0; i < n; ++i)
    shapes::Append(text, "<d>10." + std::to_string(i / 2 / 256 % 256) + "." +
                             std::to_string(i / 2 % 256) + "." + std::to_string(i % 2 + 1) +
                             "</d>\r\n");
  shapes::Append(text, "</dest>\r\n</data>\r\n</boot>\r\n");
  CSrvProtocol srv;
  int32_t cmd = 0;
  uint8_t type = 0;
  uint32_t count = 0;
  srv.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count);
  ItemShape(state, "RangeReads", n / 2, [&] {
    size_t sum = 0;
    for (uint32_t i = 0; i + 1 < n; i += 2) {
      uint32_t first = 0, last = 0;
      sum += static_cast<size_t>(srv.GetIPSeg(i, first, last)) + first;
    }
    return sum;
  });
}

// GetParamChild of every child of a long section, first to last.
void BM_ChildReads(benchmark::State& state) {
  const size_t n = Size(state);
  const WString text = shapes::ItemList(n);
  CPtcParse doc;
  doc.ParseMessage(text.c_str());
  ItemShape(state, "ChildReads", n, [&] {
    size_t sum = 0;
    varo::WChar name[32], value[64];
    for (size_t i = 0; i < n; ++i) {
      uint8_t type = 0;
      sum += static_cast<size_t>(doc.GetParamChild(VARO_W("prm_emul"), static_cast<int32_t>(i),
                                                   name, 32, type, value, 64));
    }
    return sum;
  });
}

// A record list read whole: the memory modules of a hardware answer, each
// lacking its optional ram_type (every entry notes the default).
void BM_RecordListReads(benchmark::State& state) {
  const size_t n = Size(state);
  WString text;
  shapes::Append(text,
                 "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
                 "<cmd>5</cmd>\r\n<data>\r\n<param>\r\n<prm_hardware type=\"r\">\r\n"
                 "<ram type=\"r\">\r\n");
  for (size_t i = 0; i < n; ++i)
    shapes::Append(text, "<item" + std::to_string(i) + " type=\"r\">\r\n<ram_size type=\"i\">" +
                             std::to_string(4096 + i) + "</ram_size>\r\n</item" +
                             std::to_string(i) + ">\r\n");
  shapes::Append(text, "</ram>\r\n</prm_hardware>\r\n</param>\r\n</data>\r\n</boot>\r\n");
  CCltProtocol clt;
  clt.TermHWInfoResponseInit(text.c_str(), static_cast<uint32_t>(text.size()));
  std::vector<TermMemoryInfo> records(n);
  ItemShape(state, "RecordListReads", n, [&] {
    uint32_t count = static_cast<uint32_t>(records.size());
    return static_cast<size_t>(clt.GetTermMemoryResponseParam(records.data(), count)) + count;
  });
}

// ---- Memory across failing reads ----

// Bytes of the heap in use (glibc's count; 0 elsewhere).
size_t HeapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

// The size's count of failing calls on one object, after ten to warm it up:
// what the heap holds more afterwards, in all and per call. x_smallest
// compares what was kept (counted as a page at least) with the count at the
// smallest size, so that keeping nothing at every size reads as 1.
template <class Call>
void FailingReads(benchmark::State& state, const char* name, Call&& call) {
  const size_t calls = Size(state);
  double kept = 0, seconds = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i)
      call();
    const size_t before = HeapInUse();
    const double start = CpuSeconds();
    for (size_t i = 0; i < calls; ++i)
      benchmark::DoNotOptimize(call());
    seconds += CpuSeconds() - start;
    const size_t after = HeapInUse();
    kept += after > before ? static_cast<double>(after - before) : 0.0;
  }
  kept /= static_cast<double>(state.iterations());
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["kept_bytes"] = kept;
  state.counters["kept_per_call"] = kept / static_cast<double>(calls);
  state.counters["us_per_call"] = 1e6 * seconds / (static_cast<double>(state.iterations()) * calls);
  std::map<size_t, double>& sizes = PerItemTimes()[name];
  sizes[calls] = std::max(kept, 4096.0);
  if (sizes.begin()->first < calls)
    state.counters["x_smallest"] = sizes[calls] / sizes.begin()->second;
}

// The answer of a hardware query whose memory module lacks ram_type.
WString MemoryWithoutType() {
  CCltProtocol agent;
  agent.StartMessage(CMD_TERM_QUERY);
  agent.SetParamString(VARO_W("prm_hardware\\ram\\item0\\ram_size"), VARO_W("4096"));
  return agent.GetDocText();
}

// The answer of a base query without ie_version.
WString BaseWithoutIeVersion() {
  CCltProtocol agent;
  agent.StartMessage(CMD_TERM_QUERY);
  for (const char* key : {"term_name", "term_os", "term_group", "term_os_core_ver", "varo_ver",
                          "mgr_version", "tel_version"}) {
    WString path;
    shapes::Append(path, std::string("prm_base\\") + key);
    agent.SetParamString(path.c_str(), VARO_W("1"));
  }
  return agent.GetDocText();
}

void BM_FailingReadsMemory(benchmark::State& state) {
  const WString text = MemoryWithoutType();
  CCltProtocol clt;
  clt.TermHWInfoResponseInit(text.c_str(), static_cast<uint32_t>(text.size()));
  std::vector<TermMemoryInfo> records(4);
  FailingReads(state, "FailingReadsMemory", [&] {
    uint32_t count = static_cast<uint32_t>(records.size());
    return clt.GetTermMemoryResponseParam(records.data(), count);
  });
}
void BM_FailingReadsBase(benchmark::State& state) {
  const WString text = BaseWithoutIeVersion();
  CCltProtocol clt;
  auto info = std::make_unique<TermBaseInfo>();
  FailingReads(state, "FailingReadsBase", [&] {
    return clt.GetTermBaseInfoResponseParam(text.c_str(), static_cast<uint32_t>(text.size()),
                                            info.get());
  });
}
void BM_FailingReadsParseInit(benchmark::State& state) {
  CCltProtocol clt;
  FailingReads(state, "FailingReadsParseInit", [&] { return clt.ParseInit(nullptr, 1); });
}

// 10^3, 10^4 and 10^5 items; and 10^6, the size of the per-MB rule.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000);
}
void SizesAndMillion(benchmark::internal::Benchmark* b) {
  Sizes(b);
  b->Arg(1000000);
}

}  // namespace

BENCHMARK(BM_Plain_ReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedTags)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_StrayEndTags)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_UnterminatedComments)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_Siblings)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_Attributes)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_LongName)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_Ampersands)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_NumericReferences)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_Message50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Plain_ListItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemList)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_Plain_Route)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestinationList)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_Plain_Convert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeadBytes)->Unit(benchmark::kMillisecond)->Apply(SizesAndMillion);
BENCHMARK(BM_Plain_ReadItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Item4294967295)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Serialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capacity2pow31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capacity1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecoys)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_CollidingDecoys)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_ForwardReads)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_BackwardReads)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_RangeReads)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_ChildReads)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_RecordListReads)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_FailingReadsMemory)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_FailingReadsBase)->Unit(benchmark::kMillisecond)->Apply(Sizes);
BENCHMARK(BM_FailingReadsParseInit)->Unit(benchmark::kMillisecond)->Apply(Sizes);
