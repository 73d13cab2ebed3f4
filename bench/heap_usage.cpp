// Heap per message: what each contestant of jobs_bench holds on the heap after
// one job from a fresh start (its document and work buffers, for the next
// read), and the most it held at once during the job.
//
//   heap_usage [--out heap.json]
//
// Every allocation is counted: operator new and delete (the library,
// tinyxml2, the peers' glue), pugixml's allocation functions and libxml2's
// memory functions, all routed through one counting allocator. The job's
// inputs, the outputs' buffers and the code page's tables are made before
// counting starts. Writes {"<job>/<contestant>/<items>": {"retained": bytes,
// "peak": bytes}} and prints a table.
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "peers/contestant.h"
#include "peers/job_data.h"
#include "varo/codepage.h"

namespace {

// Live and peak bytes of every allocation made through Allocate.
size_t g_live = 0;
size_t g_peak = 0;

// Each block carries its size in front of it, aligned for any type.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  g_live += size;
  if (g_live > g_peak) g_peak = g_live;
  return block + kHeader;
}

size_t SizeOf(void* p) {
  size_t size;
  std::memcpy(&size, static_cast<unsigned char*>(p) - kHeader, sizeof size);
  return size;
}

void Release(void* p) {
  if (p == nullptr) return;
  g_live -= SizeOf(p);
  std::free(static_cast<unsigned char*>(p) - kHeader);
}

void* Reallocate(void* p, size_t size) {
  if (p == nullptr) return Allocate(size);
  void* q = Allocate(size);
  if (q == nullptr) return nullptr;
  const size_t old = SizeOf(p);
  std::memcpy(q, p, old < size ? old : size);
  Release(p);
  return q;
}

char* Duplicate(const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(Allocate(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

void* operator new(size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) {
  return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}

namespace {

using varo_bench::Contestant;

struct Entry {
  const char* name;
  std::unique_ptr<Contestant> (*make)();
};
const Entry kContestants[] = {
    {"varo", varo_bench::MakeLibrary},
    {"pugixml", varo_bench::MakePugixml},
    {"tinyxml2", varo_bench::MakeTinyxml2},
    {"libxml2", varo_bench::MakeLibxml2},
};

struct Figure {
  std::string key;
  size_t retained, peak;
};

// Runs `job` on a fresh contestant, counting from before it is made.
template <typename Job>
Figure Measure(const std::string& key, const Entry& e, Job job) {
  {
    std::unique_ptr<Contestant> warm = e.make();  // the outputs' buffers grow here
    job(*warm);
  }
  const size_t before = g_live;
  g_peak = g_live;
  std::unique_ptr<Contestant> c = e.make();
  job(*c);
  Figure f{key, g_live - before, g_peak - before};
  c.reset();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
  pugi::set_memory_management_functions(Allocate, Release);
  xmlMemSetup(Release, Allocate, Reallocate, Duplicate);
  xmlInitParser();
  varo::WideToAnsi(VARO_W("\u4E2D"), 1);  // the code page's tables

  std::vector<Figure> figures;
  for (uint32_t items : {30u, 1000u}) {
    const varo::WString text = varo_bench::PolicyMessage(items);
    std::vector<IEParamInfo> records(varo_bench::kRecordSlots);
    std::vector<int32_t> status(items);
    for (const Entry& e : kContestants)
      figures.push_back(Measure(
          "agent/" + std::string(e.name) + "/" + std::to_string(items), e, [&](Contestant& c) {
            varo_bench::AgentOut o{records.data(), records.size(), status.data()};
            c.Agent(text, items, o);
          }));
  }
  {
    const std::vector<IEParamInfo>& records = varo_bench::PolicyRecords();
    varo_bench::Bytes o;
    o.Reserve(4 * varo_bench::PolicyMessage(30).size() + 64);
    for (const Entry& e : kContestants)
      figures.push_back(Measure("console/" + std::string(e.name) + "/30", e, [&](Contestant& c) {
        c.Console(varo_bench::kPolicyCmd, records.data(), records.size(), 30, o);
      }));
  }
  {
    const varo::WString text = varo_bench::ServerMessage(200);
    varo_bench::ServerOut o;
    o.dests.reserve(1000);
    o.forwarded.Reserve(4 * text.size() + 64);
    for (const Entry& e : kContestants)
      figures.push_back(Measure("server/" + std::string(e.name) + "/200", e,
                                [&](Contestant& c) { c.Server(text, o); }));
  }
  {
    const std::string bytes = varo_bench::HeartbeatMessage();
    varo_bench::HeartbeatOut o;
    for (const Entry& e : kContestants)
      figures.push_back(Measure("heartbeat/" + std::string(e.name) + "/1", e, [&](Contestant& c) {
        c.Heartbeat(bytes.data(), bytes.size(), o);
      }));
  }

  std::string json = "{\n";
  for (size_t i = 0; i < figures.size(); ++i) {
    const Figure& f = figures[i];
    std::printf("%-24s retained %9zu bytes, peak %9zu bytes\n", f.key.c_str(), f.retained, f.peak);
    json += " \"" + f.key + "\": {\"retained\": " + std::to_string(f.retained) +
            ", \"peak\": " + std::to_string(f.peak) + "}" + (i + 1 < figures.size() ? "," : "") +
            "\n";
  }
  json += "}\n";
  if (out != nullptr) {
    FILE* file = std::fopen(out, "w");
    if (file == nullptr) return 1;
    std::fputs(json.c_str(), file);
    std::fclose(file);
  }
  return 0;
}
