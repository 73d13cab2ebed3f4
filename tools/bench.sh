#!/usr/bin/env bash
# The whole benchmark run in one command: installs what it needs, builds the
# `bench` preset (Release), runs jobs_bench pinned to one core with repeated
# runs (the report takes the median), counts each job's instructions with
# callgrind, and writes bench/README.md and bench/scaling.png from the JSON
# output (with bench/profile_notes.md, the hand-written profile note).
#
#   bash tools/bench.sh                      # everything, 5 repetitions
#   VARO_BENCH_CPU=3 bash tools/bench.sh     # pin to core 3 (default: the last one)
#   VARO_BENCH_REPETITIONS=9 bash tools/bench.sh
#   bash tools/bench.sh --benchmark_filter=heartbeat   # extra jobs_bench flags
#
# The JSON stays in build/bench/jobs_bench.json (VARO_BENCH_JSON to change).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/setup-bench.sh
cmake --preset bench
cmake --build --preset bench --target jobs_bench

cpu="${VARO_BENCH_CPU:-$(($(nproc) - 1))}"
repetitions="${VARO_BENCH_REPETITIONS:-5}"
json="${VARO_BENCH_JSON:-build/bench/jobs_bench.json}"
commit="$(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
if [ -n "$(git status --porcelain -- src include 2>/dev/null)" ]; then
  commit="${commit} with uncommitted changes in src/ or include/"
fi
model="$(sed -n 's/^model name[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo 2>/dev/null | head -n 1)"

echo "bench: jobs_bench on core ${cpu}, ${repetitions} repetitions, JSON in ${json}"
taskset -c "$cpu" build/bench/bench/jobs_bench \
  --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json \
  --benchmark_context=cpu_model="${model:-unknown}" \
  --benchmark_context=pinned_cpu="$cpu" \
  --benchmark_context=online_cpus="$(nproc)" \
  --benchmark_context=commit="$commit" \
  "$@"

# Instruction counts, the measure that the machine's load does not move
# (VARO_BENCH_CALLGRIND=0 leaves them out).
report=(--readme bench/README.md --plot bench/scaling.png --notes bench/profile_notes.md)
if [ "${VARO_BENCH_CALLGRIND:-1}" != 0 ] && command -v valgrind >/dev/null 2>&1; then
  counts="${json%.json}.callgrind.json"
  python3 tools/bench_callgrind.py build/bench/bench/jobs_bench --out "$counts"
  report+=(--callgrind "$counts")
fi
python3 tools/bench_report.py "$json" "${report[@]}"
