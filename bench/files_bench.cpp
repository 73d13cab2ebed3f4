// Parse of the XML files the system holds (general XML: attributes, white
// space, comments, declarations), the library against pugixml.
//
//   files/varo      CPtcXml::SetDocText of each file's text as UTF-16 (the
//                   library's input), terminator scan and copy included
//   files/pugixml   the same text as the jobs' pugixml peer takes it: turned
//                   into UTF-8 by the peers' converter (sixteen ASCII units
//                   a step) into a reused buffer, then
//                   xml_document::load_buffer_inplace with parse_minimal (no
//                   entity, end-of-line or attribute-value processing: the
//                   library decodes nothing while parsing either)
//
// One iteration parses every file once. The files are the *.xml of 1 KB to
// 4 MB under VARO_BENCH_XML_DIR (default /usr/share), at most 300 in path
// order, that pugixml parses and that are valid UTF-8; the program names
// their count and size in its context. Instructions: callgrind with
// --toggle-collect on varo_bench::ParseFilesLibrary or ParseFilesPugixml.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "peers/peer_support.h"
#include "varo/ptc_xml.h"

namespace varo_bench {

struct XmlFile {
  std::string utf8;
  varo::WString wide;
};

// Every file once into one document; returns how many parsed well formed.
[[gnu::noinline]] size_t ParseFilesLibrary(CPtcXml& doc, const std::vector<XmlFile>& files) {
  size_t wellFormed = 0;
  for (const XmlFile& f : files)
    wellFormed += doc.SetDocText(f.wide.c_str()) ? 1 : 0;
  return wellFormed;
}

[[gnu::noinline]] size_t ParseFilesPugixml(pugi::xml_document& doc, peers::Buffer<char>& utf8,
                                           const std::vector<XmlFile>& files) {
  size_t parsed = 0;
  for (const XmlFile& f : files) {
    peers::Utf16ToUtf8(f.wide.data(), f.wide.size(), utf8);
    parsed +=
        doc.load_buffer_inplace(utf8.data(), utf8.size, pugi::parse_minimal, pugi::encoding_utf8)
            ? 1
            : 0;
  }
  return parsed;
}

}  // namespace varo_bench

namespace {

std::vector<varo_bench::XmlFile> LoadFiles() {
  const char* dir = std::getenv("VARO_BENCH_XML_DIR");
  const std::filesystem::path root(dir != nullptr ? dir : "/usr/share");
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator
           it(root, std::filesystem::directory_options::skip_permission_denied, error),
       end;
       it != end; it.increment(error)) {
    if (error) break;
    if (!it->is_regular_file(error) || it->path().extension() != ".xml") continue;
    const auto size = it->file_size(error);
    if (!error && size >= 1024 && size <= (4u << 20)) paths.push_back(it->path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<varo_bench::XmlFile> files;
  pugi::xml_document check;
  for (const auto& path : paths) {
    if (files.size() == 300) break;
    std::ifstream in(path, std::ios::binary);
    varo_bench::XmlFile f;
    f.utf8.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (f.utf8.find('\0') != std::string::npos) continue;
    f.wide.resize(f.utf8.size());
    f.wide.resize(varo_bench::peers::Utf8ToUtf16(f.utf8.data(), f.utf8.size(), &f.wide[0]));
    std::vector<char> copy(f.utf8.begin(), f.utf8.end());
    if (!check.load_buffer_inplace(copy.data(), copy.size(), pugi::parse_minimal,
                                   pugi::encoding_utf8))
      continue;
    files.push_back(std::move(f));
  }
  return files;
}

const std::vector<varo_bench::XmlFile>& Files() {
  static const std::vector<varo_bench::XmlFile> files = LoadFiles();
  return files;
}

int64_t Units(const std::vector<varo_bench::XmlFile>& files) {
  int64_t units = 0;
  for (const auto& f : files)
    units += static_cast<int64_t>(f.wide.size());
  return units;
}

void BM_Library(benchmark::State& state) {
  CPtcXml doc;
  for (auto _ : state)
    benchmark::DoNotOptimize(varo_bench::ParseFilesLibrary(doc, Files()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Files().size()));
  state.counters["units"] = static_cast<double>(Units(Files()));
}

void BM_Pugixml(benchmark::State& state) {
  pugi::xml_document doc;
  varo_bench::peers::Buffer<char> utf8;
  for (auto _ : state)
    benchmark::DoNotOptimize(varo_bench::ParseFilesPugixml(doc, utf8, Files()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Files().size()));
}

}  // namespace

int main(int argc, char** argv) {
  const auto& files = Files();
  if (files.empty()) {
    std::fprintf(stderr, "files_bench: no XML file found (VARO_BENCH_XML_DIR)\n");
    return 1;
  }
  size_t bytes = 0;
  for (const auto& f : files)
    bytes += f.utf8.size();
  benchmark::AddCustomContext("xml_files", std::to_string(files.size()));
  benchmark::AddCustomContext("xml_bytes", std::to_string(bytes));
  benchmark::RegisterBenchmark("files/varo", BM_Library)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("files/pugixml", BM_Pugixml)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
