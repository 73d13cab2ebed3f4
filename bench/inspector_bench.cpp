// The inspector on a large capture, against the library's own parse of the
// same messages, and the framing and building shapes that must stay linear.
//
//   inspector_bench [--benchmark_filter=...]      (sizes in MB: 5 and 50)
//
// Capture/<MB>: every sample message of the catalogue back to back (as
// `varo-msg demo` writes capture.bin), repeated to the size. LibraryParse cuts
// it with varo::StreamReader, converts each message with the library's ANSI
// conversion and parses it (CPtcParse::ParseMessage, one object for all):
// what a receiver does before it reads values. Show, Check, Json and
// JsonLines run the inspector's commands on the same bytes as `varo-msg
// show FILE` does, from a file written once (read from the page cache),
// their output going nowhere; each reports `vs_parse`, its time over
// LibraryParse's of the same size measured in the same run (the goal: 3 at
// most).
//
// The shapes, each at 10^3, 10^4 and 10^5 (time per unit must stay flat):
// FrameUndeclared (messages without a declaration, the shape that was
// quadratic), FrameTorn (messages cut off by the next one), FrameByteAtATime
// (a 1 MB message fed a byte at a time, scaled: 10^3 to 10^5 bytes), and
// BuildKeys (varo-msg build of a message with that many keys in one branch).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "commands.h"
#include "json_form.h"
#include "samples.h"
#include "varo/protocol.h"

namespace {

using varo_msg::CommandOptions;
using varo_msg::Output;

// Every sample back to back, repeated to `megabytes`.
const std::string& Capture(int megabytes) {
  static std::map<int, std::string> made;
  std::string& bytes = made[megabytes];
  if (!bytes.empty()) return bytes;
  std::string one;
  for (const varo_msg::Sample& s : varo_msg::BuildSamples())
    if (s.status == PTC_OK) one += s.bytes;
  const size_t size = static_cast<size_t>(megabytes) * 1000 * 1000;
  while (bytes.size() < size)
    bytes += one;
  return bytes;
}

// Made before the jobs run, so that a job's time and instructions (callgrind
// --toggle-collect='*::Check(benchmark::State&)') hold its own work only.
[[maybe_unused]] const bool kCapturesMade = !Capture(5).empty() && !Capture(50).empty();

// The messages of a capture, counted once (a count inside a job would go
// into its instructions).
size_t Messages(int megabytes) {
  static std::map<int, size_t> counted;
  size_t& n = counted[megabytes];
  if (n == 0)
    for (const char c : Capture(megabytes))
      n += c == '\0';
  return n;
}
[[maybe_unused]] const bool kCounted = Messages(5) > 0 && Messages(50) > 0;

// The seconds of LibraryParse per size, for the other jobs' ratio.
std::map<int, double>& ParseSeconds() {
  static std::map<int, double> seconds;
  return seconds;
}

void Report(benchmark::State& state, int megabytes, double seconds) {
  const std::string& bytes = Capture(megabytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["messages"] = static_cast<double>(Messages(megabytes));
  const auto parse = ParseSeconds().find(megabytes);
  if (parse != ParseSeconds().end() && parse->second > 0)
    state.counters["vs_parse"] = seconds / static_cast<double>(state.iterations()) / parse->second;
}

void LibraryParse(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const std::string& bytes = Capture(megabytes);
  CPtcParse document;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    varo::StreamReader reader(varo::SizeWords::Optional);
    reader.Feed(bytes.data(), bytes.size());
    reader.Finish();
    varo::StreamMessage m;
    size_t parsed = 0;
    while (reader.Next(m)) {
      const varo::WString text = varo::AnsiToWide(m.bytes, m.length - (m.terminated ? 1 : 0));
      parsed += document.ParseMessage(text.c_str()) == PTC_OK;
    }
    benchmark::DoNotOptimize(parsed);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ParseSeconds()[megabytes] = seconds / static_cast<double>(state.iterations());
  Report(state, megabytes, seconds);
}

// Output that goes nowhere.
class Nowhere : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The capture of `megabytes` as a file, written on first use and removed
// at exit: the tool reads its input as it reads any file, without a copy of
// the whole in memory.
const std::string& CaptureFile(int megabytes) {
  static struct Files {
    std::map<int, std::string> paths;
    ~Files() {
      for (const auto& path : paths)
        std::remove(path.second.c_str());
    }
  } files;
  std::string& path = files.paths[megabytes];
  if (!path.empty()) return path;
  const std::filesystem::path made =
      std::filesystem::temp_directory_path() /
      ("varo-inspector-bench." +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "." +
       std::to_string(megabytes));
  path = made.string();
  const std::string& bytes = Capture(megabytes);
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}
[[maybe_unused]] const bool kFilesMade = !CaptureFile(5).empty() && !CaptureFile(50).empty();

template <int (*Command)(const std::vector<std::string>&, const CommandOptions&, Output)>
void Run(benchmark::State& state, bool lines) {
  const int megabytes = static_cast<int>(state.range(0));
  const std::vector<std::string> files{CaptureFile(megabytes)};
  Nowhere sink;
  std::ostream out(&sink), err(&sink);
  CommandOptions options;
  options.lines = lines;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    benchmark::DoNotOptimize(Command(files, options, Output{out, err}));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Report(state, megabytes, seconds);
}

void Show(benchmark::State& state) {
  Run<varo_msg::ShowCommand>(state, false);
}
void Check(benchmark::State& state) {
  Run<varo_msg::CheckCommand>(state, false);
}
void Json(benchmark::State& state) {
  Run<varo_msg::JsonCommand>(state, false);
}
void JsonLines(benchmark::State& state) {
  Run<varo_msg::JsonCommand>(state, true);
}

// ---- Shapes that must stay linear ----

void Frame(benchmark::State& state, const std::string& one, size_t count, size_t block) {
  std::string stream;
  for (size_t i = 0; i < count; ++i)
    stream += one;
  for (auto _ : state) {
    varo::StreamReader reader(varo::SizeWords::Optional);
    varo::StreamMessage m;
    size_t given = 0;
    for (size_t at = 0; at < stream.size(); at += block) {
      reader.Feed(stream.data() + at, std::min(block, stream.size() - at));
      while (reader.Next(m))
        ++given;
    }
    reader.Finish();
    while (reader.Next(m))
      ++given;
    benchmark::DoNotOptimize(given);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void FrameUndeclared(benchmark::State& state) {
  Frame(
      state,
      "<boot><ver>1.0</ver><cmd>44</cmd><data><param><pid type=\"i\">7</pid></param></data></boot>",
      static_cast<size_t>(state.range(0)), 1 << 16);
}

void FrameTorn(benchmark::State& state) {
  Frame(state, "<?xml version=\"1.0\"?><boot><ver>1.0</ver><cmd>44</cmd><data><param><pid",
        static_cast<size_t>(state.range(0)), 1 << 16);
}

void FrameByteAtATime(benchmark::State& state) {
  const std::string big = "<boot><data>" + std::string(static_cast<size_t>(state.range(0)), 'x') +
                          "</data></boot>" + std::string(1, '\0');
  Frame(state, big, 1, 1);
}

void BuildKeys(benchmark::State& state) {
  varo_msg::Json message;
  message["cmd"] = 7;
  varo_msg::Json children = varo_msg::Json::array();
  for (int64_t i = 0; i < state.range(0); ++i) {
    varo_msg::Json key;
    key["name"] = "k" + std::to_string(i);
    key["type"] = "s";
    key["value"] = "v";
    children.push_back(key);
  }
  varo_msg::Json branch;
  branch["name"] = "prm_list";
  branch["type"] = "r";
  branch["children"] = children;
  message["param"] = varo_msg::Json::array({branch});
  for (auto _ : state) {
    std::string bytes, error;
    benchmark::DoNotOptimize(varo_msg::BuildFromJson(message, bytes, error));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(LibraryParse)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Show)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Check)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Json)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(JsonLines)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameUndeclared)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameTorn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameByteAtATime)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
