#!/usr/bin/env bash
# Line and branch coverage of the library (src/) by the test suite, the fuzz
# corpus replay included (the ctest cases fuzz_replay_<target> run every file
# of fuzz/corpus/<target>/ through its target): clang's source-based coverage,
# reported by llvm-cov.
#
#   tools/coverage.sh [--html DIR]
#
# Prints the totals (lines, branches, functions, regions), the figures of
# each folder of src/ and the files with the most lines left uncovered;
# --html also writes llvm-cov's annotated sources to DIR. The tests of the
# label "large" (several GB each) are left out. Fails when a test fails or a
# tool is missing. Runs from the root of a clean clone; installs what it lacks
# (tools/setup.sh, then Debian's llvm for llvm-profdata and llvm-cov). The
# build goes to build/coverage.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

html=""
while [ $# -gt 0 ]; do
  case "$1" in
    --html) html=$2; shift 2 ;;
    -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "tools/coverage.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

build=build/coverage
phase_start=$SECONDS
phases=()
phase() {
  local elapsed=$((SECONDS - phase_start))
  phases+=("$(printf '%-8s %5ss' "$1" "$elapsed")")
  echo "==== coverage: $1 done in ${elapsed}s"
  phase_start=$SECONDS
}

bash tools/setup.sh
# The llvm tools of the installed clang's version (clang-14: llvm-profdata-14).
version=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
find_tool() {
  command -v "$1-$version" || command -v "$1" || true
}
if [ -z "$(find_tool llvm-profdata)" ] || [ -z "$(find_tool llvm-cov)" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "llvm-$version" >/dev/null
fi
profdata=$(find_tool llvm-profdata)
llvmcov=$(find_tool llvm-cov)
if [ -z "$profdata" ] || [ -z "$llvmcov" ]; then
  echo "tools/coverage.sh: llvm-profdata or llvm-cov missing" >&2
  exit 1
fi
phase setup

# Debug (no optimisation): every line and branch stays where the source has it.
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DVARO_BUILD_EXAMPLES=OFF -DVARO_TEST_PACKAGING=OFF \
  -DVARO_BUILD_INSPECTOR=OFF -DVARO_INSTALL=OFF >/dev/null
cmake --build "$build"
phase build

rm -rf "$build/profiles"
mkdir -p "$build/profiles"
tests=0
LLVM_PROFILE_FILE="$PWD/$build/profiles/%p-%m.profraw" \
  ctest --test-dir "$build" -LE large --output-on-failure -j "$(nproc)" >"$build/ctest.log" 2>&1 ||
  tests=$?
grep -E 'tests passed|tests failed' "$build/ctest.log" || true
if [ "$tests" -ne 0 ]; then
  grep -A 40 'The following tests FAILED' "$build/ctest.log" || tail -n 40 "$build/ctest.log"
fi
phase test

"$profdata" merge -sparse "$build"/profiles/*.profraw -o "$build/coverage.profdata"
objects=()
while IFS= read -r program; do
  objects+=(-object "$program")
done < <(find "$build/tests" -maxdepth 1 -type f -executable | sort)
first=${objects[1]}
objects=("${objects[@]:2}")
report=("$llvmcov" report "$first" "${objects[@]}" -instr-profile="$build/coverage.profdata")
"${report[@]}" -show-branch-summary src >"$build/report.txt"
echo
echo "==== coverage: the library (src/) by the test suite and the fuzz corpus replay"
# Columns: regions (3), functions (3), lines (3), branches (3), each total,
# missed, percent covered.
# Rows: file, then regions, functions, lines and branches, each as total,
# missed and percent covered; the file names are relative to src/.
rows='NF == 13 && $1 != "Filename" && $1 != "TOTAL"'
awk '
  function pct(total, missed) { return total ? sprintf("%.1f%%", 100 * (total - missed) / total) : "-" }
  NF == 13 && $1 != "Filename" && $1 != "TOTAL" {
    dir = $1 ~ /\// ? "src/" substr($1, 1, index($1, "/") - 1) : "src"
    lines[dir] += $8; linesMissed[dir] += $9; branches[dir] += $11; branchesMissed[dir] += $12
  }
  $1 == "TOTAL" {
    printf "lines     %6d of %6d  %s\n", $8 - $9, $8, $10
    printf "branches  %6d of %6d  %s\n", $11 - $12, $11, $13
    printf "functions %6d of %6d  %s\n", $5 - $6, $5, $7
    printf "regions   %6d of %6d  %s\n", $2 - $3, $2, $4
  }
  END {
    printf "\n%-16s %16s %16s\n", "folder", "lines", "branches"
    for (dir in lines)
      printf "%-16s %7d %7s  %7d %7s\n", dir, lines[dir], pct(lines[dir], linesMissed[dir]),
             branches[dir], pct(branches[dir], branchesMissed[dir]) | "sort"
    close("sort")
  }' "$build/report.txt"
echo
echo "files with the most lines not covered (lines missed of lines, branches missed of branches):"
awk "$rows"' { printf "%6d src/%-40s %5d of %5d  %5d of %5d\n", $9, $1, $9, $8, $12, $11 }' \
  "$build/report.txt" | sort -rn | head -n 12 | cut -c8-
if [ -n "$html" ]; then
  "$llvmcov" show "$first" "${objects[@]}" -instr-profile="$build/coverage.profdata" \
    -format=html -show-branches=count -output-dir="$html" src
  echo "annotated sources in $html/index.html"
fi
phase report

echo "==== coverage: phases"
printf '  %s\n' "${phases[@]}"
if [ "$tests" -ne 0 ]; then
  echo "tools/coverage.sh: tests failed (log $build/ctest.log)" >&2
  exit 1
fi
