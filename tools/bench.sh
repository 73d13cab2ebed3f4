#!/usr/bin/env bash
# The whole benchmark run in one command: installs what it needs (and builds
# the peers from Debian's source packages, tools/setup-bench.sh), builds the
# `bench` preset (Release), runs jobs_bench pinned to one core in interleaved
# rounds, counts each job's instructions with callgrind for every contestant,
# measures the heap per message, times the hostile shapes at 10^3, 10^4 and
# 10^5 items (hostile_bench; VARO_BENCH_HOSTILE=0 leaves them out), the parse
# of the system's XML files against pugixml in the same interleaved rounds
# (files_bench, instructions too; VARO_BENCH_FILES=0 leaves it out), and
# writes bench/README.md and
# bench/scaling.png from the JSON output (with bench/profile_notes.md, the
# hand-written profile note).
#
# Interleaved rounds: every benchmark runs once per round, in a random order
# that changes from round to round, for many rounds; the report takes the
# median of the rounds and shows their spread. A change of the machine's load
# then hits all contestants alike instead of whichever ran in its block.
#
#   bash tools/bench.sh                      # everything, 15 rounds
#   VARO_BENCH_CPU=3 bash tools/bench.sh     # pin to core 3 (default: the last one)
#   VARO_BENCH_ROUNDS=31 bash tools/bench.sh
#   VARO_BENCH_SCALING_ROUNDS=5 bash tools/bench.sh   # rounds of the scaling sizes (3)
#   bash tools/bench.sh --benchmark_filter=heartbeat   # extra jobs_bench flags (main run)
#   VARO_BENCH_BUILD=build/mine VARO_BENCH_PEERS_DIR=build/mypeers bash tools/bench.sh
#                                            # build folders other than build/bench, build/peers
#
# The JSON stays in the build folder (VARO_BENCH_JSON names the main run's file).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build="${VARO_BENCH_BUILD:-build/bench}"
peers="${VARO_BENCH_PEERS_DIR:-build/peers}"
VARO_BENCH_PEERS_DIR="$peers" bash tools/setup-bench.sh
cmake --preset bench -B "$build" -DVARO_BENCH_PEERS_DIR="$(realpath -m "$peers")"
cmake --build "$build" --target jobs_bench heap_usage hostile_bench files_bench

cpu="${VARO_BENCH_CPU:-$(($(nproc) - 1))}"
rounds="${VARO_BENCH_ROUNDS:-15}"
scaling_rounds="${VARO_BENCH_SCALING_ROUNDS:-3}"
json="${VARO_BENCH_JSON:-${build}/jobs_bench.json}"
scaling="${json%.json}.scaling.json"
commit="$(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
if [ -n "$(git status --porcelain -- src include 2>/dev/null)" ]; then
  commit="${commit} with uncommitted changes in src/ or include/"
fi
model="$(sed -n 's/^model name[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo 2>/dev/null | head -n 1)"
program="${build}/bench/jobs_bench"

context=(--benchmark_context=cpu_model="${model:-unknown}"
         --benchmark_context=pinned_cpu="$cpu"
         --benchmark_context=online_cpus="$(nproc)"
         --benchmark_context=commit="$commit"
         --benchmark_context=rounds="$rounds")

echo "bench: jobs_bench on core ${cpu}, ${rounds} interleaved rounds, JSON in ${json}"
VARO_BENCH_SIZES=main taskset -c "$cpu" "$program" \
  --benchmark_repetitions="$rounds" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 \
  --benchmark_out="$json" --benchmark_out_format=json \
  "${context[@]}" "$@"

echo "bench: the scaling sizes, ${scaling_rounds} interleaved rounds, JSON in ${scaling}"
taskset -c "$cpu" "$program" \
  --benchmark_filter='^(agent|console)/[a-z0-9]+/(10|100|1000|10000|100000)$' \
  --benchmark_repetitions="$scaling_rounds" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 \
  --benchmark_out="$scaling" --benchmark_out_format=json \
  "${context[@]}"

heap="${json%.json}.heap.json"
"${build}/bench/heap_usage" --out "$heap"

report=(--scaling "$scaling" --heap "$heap"
        --readme bench/README.md --plot bench/scaling.png --notes bench/profile_notes.md)

# The time per item of every read of hostile_bench at 10^3, 10^4 and 10^5
# items: the reads whose cost could grow with what came before them.
if [ "${VARO_BENCH_HOSTILE:-1}" != 0 ]; then
  hostile="${json%.json}.hostile.json"
  echo "bench: hostile_bench at 10^3, 10^4 and 10^5 items, JSON in ${hostile}"
  taskset -c "$cpu" "${build}/bench/hostile_bench" \
    --benchmark_filter='/(1000|10000|100000)$' --benchmark_min_time=0.1 \
    --benchmark_out="$hostile" --benchmark_out_format=json
  report+=(--hostile "$hostile")
fi

# The system's XML files, the library against pugixml, in interleaved rounds.
files_args=()
if [ "${VARO_BENCH_FILES:-1}" != 0 ]; then
  files="${json%.json}.files.json"
  echo "bench: files_bench, ${rounds} interleaved rounds, JSON in ${files}"
  taskset -c "$cpu" "${build}/bench/files_bench" \
    --benchmark_repetitions="$rounds" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.1 \
    --benchmark_out="$files" --benchmark_out_format=json
  report+=(--files "$files")
  files_args=(--files "${build}/bench/files_bench")
fi

# Instruction counts, the measure that the machine's load does not move
# (VARO_BENCH_CALLGRIND=0 leaves them out).
if [ "${VARO_BENCH_CALLGRIND:-1}" != 0 ] && command -v valgrind >/dev/null 2>&1; then
  counts="${json%.json}.callgrind.json"
  python3 tools/bench_callgrind.py "$program" --out "$counts" "${files_args[@]}"
  report+=(--callgrind "$counts")
fi
python3 tools/bench_report.py "$json" "${report[@]}"
