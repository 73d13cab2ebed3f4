// The physical reference of a scan: one memchr over a text's bytes for a
// byte value they lack, so that it reads every byte and finds nothing.
#ifndef VARO_BENCH_MEMCHR_REFERENCE_H
#define VARO_BENCH_MEMCHR_REFERENCE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "varo/types.h"

namespace varo_bench {

inline void TimeMemchrOver(benchmark::State& state, const varo::WString& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size() * sizeof(varo::WChar);
  bool seen[256] = {};
  for (size_t i = 0; i < size; ++i)
    seen[bytes[i]] = true;
  const auto* missing = std::find(seen, seen + 256, false);
  if (missing == seen + 256) {
    state.SkipWithError("every byte value occurs");
    return;
  }
  const int wanted = static_cast<int>(missing - seen);
  for (auto _ : state) {
    const void* found = std::memchr(bytes, wanted, size);
    benchmark::DoNotOptimize(found);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

}  // namespace varo_bench

#endif  // VARO_BENCH_MEMCHR_REFERENCE_H
