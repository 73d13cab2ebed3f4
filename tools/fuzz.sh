#!/usr/bin/env bash
# A fuzzing campaign over every libFuzzer target (fuzz/*_fuzz.cpp), all at
# once, then a minimising merge of what they found into the committed
# regression corpus fuzz/corpus/<target>/.
#
#   tools/fuzz.sh [--time SECONDS] [--jobs N] [--no-merge | --merge-only] [TARGET...]
#
#   --time       seconds per target (default 600)
#   --jobs       fuzzing processes per target (libFuzzer -fork; default 1)
#   --no-merge   leave fuzz/corpus alone (a plain search for faults)
#   --merge-only merge what the last campaign left in build/fuzz-campaign/work
#   TARGET       the targets to run (default: all), by name: engine, params, ...
#
# Each target starts from the generated seeds (fuzz_seed_gen) and the
# committed corpus, with its dictionary. A crash, sanitizer report, failed
# check, timeout or runaway memory does not stop the campaign: the input is
# kept in build/fuzz-campaign/findings/ and the script exits nonzero at the
# end. The merge keeps the corpus files with a name of their own (regression
# inputs of faults once found) and replaces the others (named by their SHA-1)
# with the smallest set of inputs that keeps all the edges of the old corpus,
# the seeds and the campaign (edges only, not hit counts: a corpus of a few
# hundred KB that CI's short runs replay in a moment). Prints, per target, the runs and the
# coverage (edges, features) of the old and the new corpus, and each phase's
# duration. Runs from the root of a clean clone; installs what it lacks with
# tools/setup.sh. The build goes to build/fuzz-campaign.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=600
jobs=1
merge=1
campaign=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-merge) merge=0; shift ;;
    --merge-only) campaign=0; shift ;;
    -h | --help) sed -n '2,24p' "$0"; exit 0 ;;
    -*) echo "tools/fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ "${#targets[@]}" -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" _fuzz.cpp)")
  done
fi

build=build/fuzz-campaign
phase_start=$SECONDS
phases=()
phase() {
  local elapsed=$((SECONDS - phase_start))
  phases+=("$(printf '%-10s %5ss' "$1" "$elapsed")")
  echo "==== fuzz: $1 done in ${elapsed}s"
  phase_start=$SECONDS
}

# Edges and features of a target on a set of corpus directories.
coverage() {
  local name=$1
  shift
  "$build/fuzz/fuzz_$name" -runs=0 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 "$@" 2>&1 |
    grep -o 'INITED cov: [0-9]* ft: [0-9]*' | sed 's/INITED //' || echo "cov: ? ft: ?"
}

bash tools/setup.sh
phase setup

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARO_BUILD_FUZZ=ON -DVARO_BUILD_TESTS=OFF -DVARO_BUILD_EXAMPLES=OFF -DVARO_INSTALL=OFF >/dev/null
cmake --build "$build"
rm -rf "$build/seeds" "$build/merged"
if [ "$campaign" -eq 1 ]; then
  rm -rf "$build/work" "$build/findings"
fi
mkdir -p "$build/findings"
"$build/fuzz/fuzz_seed_gen" "$build/seeds" >/dev/null
phase build

declare -A before
for name in "${targets[@]}"; do
  mkdir -p "$build/work/$name" "$build/seeds/$name" "fuzz/corpus/$name"
  before[$name]=$(coverage "$name" "fuzz/corpus/$name")
done

pids=()
[ "$campaign" -eq 1 ] && echo "==== fuzz: ${#targets[@]} targets, ${seconds}s each, ${jobs} job(s) each"
for name in "${targets[@]}"; do
  [ "$campaign" -eq 1 ] || break
  "$build/fuzz/fuzz_$name" -dict="$build/fuzz/$name.dict" -max_total_time="$seconds" \
    -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" \
    "$build/work/$name" "$build/seeds/$name" "fuzz/corpus/$name" >"$build/$name.log" 2>&1 &
  pids+=("$!")
done
for pid in "${pids[@]}"; do
  wait "$pid" || true  # the findings below decide
done
phase campaign

# One target's merge: regression inputs keep their place; SHA-1-named inputs
# are chosen anew.
merge_target() {
  local name=$1 merged="$build/merged/$1" old="$build/merged/$1-old"
  mkdir -p "$merged" "$old"
  find "fuzz/corpus/$name" -maxdepth 1 -type f -regextype posix-extended \
    ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$merged/" \;
  find "fuzz/corpus/$name" -maxdepth 1 -type f -regextype posix-extended \
    -regex '.*/[0-9a-f]{40}' -exec cp {} "$old/" \;
  if ! "$build/fuzz/fuzz_$name" -merge=1 -use_counters=0 -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -timeout=20 -artifact_prefix="$build/findings/$name-merge-" \
    "$merged" "$old" "$build/seeds/$name" "$build/work/$name" >"$build/$name-merge.log" 2>&1; then
    echo "fuzz_$name: merge failed (log $build/$name-merge.log)"
    return 1
  fi
  find "fuzz/corpus/$name" -maxdepth 1 -type f -regextype posix-extended \
    -regex '.*/[0-9a-f]{40}' -delete
  cp -n "$merged"/* "fuzz/corpus/$name/"
}

if [ "$merge" -eq 1 ]; then
  pids=()
  for name in "${targets[@]}"; do
    merge_target "$name" &
    pids+=("$!")
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || true  # the corpus of a failed merge stays as it was
  done
  phase merge
fi

status=0
echo
echo "==== fuzz: results"
for name in "${targets[@]}"; do
  # Fork mode: the last status line counts the runs of all jobs.
  runs=$(grep -o '^#[0-9]*' "$build/$name.log" | tail -n 1 | tr -d '#' || true)
  after=$(coverage "$name" "fuzz/corpus/$name")
  printf 'fuzz_%-12s %10s runs  corpus before: %-20s after: %-20s %4s files %6s\n' "$name" \
    "${runs:-0}" "${before[$name]}" "$after" "$(find "fuzz/corpus/$name" -type f | wc -l)" \
    "$(du -sh --apparent-size "fuzz/corpus/$name" | cut -f1)"
done
findings=$(find "$build/findings" -type f | wc -l)
if [ "$findings" -gt 0 ]; then
  # Per target and kind (crash, timeout, oom, leak; merge- for those met in the merge).
  echo "==== fuzz: $findings finding(s) in $build/findings (logs $build/<target>.log):"
  find "$build/findings" -type f -printf '%f\n' | sed 's/-[0-9a-f]\{40\}$//' | sort | uniq -c
  status=1
fi
phase report
echo "==== fuzz: phases"
printf '  %s\n' "${phases[@]}"
exit "$status"
