#!/usr/bin/env bash
# clang-tidy over the library (src/) and the inspector (tools/varo-msg/), with
# the checks of .clang-tidy and the compile database of a build of its own
# (build/tidy, the default preset's options with clang++, so that the flags
# are the ones clang-tidy understands). Any warning fails: .clang-tidy makes
# every one an error, and the script fails too when clang-tidy prints one.
#
#   bash tools/clang-tidy.sh [FILE...]   # FILE: some sources only (default: all)
#
# Runs the files in parallel: run-clang-tidy where it is installed, else
# xargs -P; VARO_TIDY_JOBS sets how many at once (default: the cores).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

log() { printf 'tidy: %s\n' "$*"; }

# clang-tidy comes with the project's setup; run-clang-tidy with it on Debian.
command -v clang-tidy >/dev/null 2>&1 || bash tools/setup.sh
command -v clang-tidy >/dev/null 2>&1 || { log "clang-tidy missing after tools/setup.sh"; exit 1; }

build=build/tidy
jobs="${VARO_TIDY_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Configure only: the library and the tool include no file a build makes.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVARO_BUILD_TESTS=OFF -DVARO_BUILD_EXAMPLES=OFF \
  -DVARO_BUILD_BENCH=OFF -DVARO_BUILD_FUZZ=OFF -DVARO_INSTALL=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }

# The library is compiled twice (shared and static) with the same sources:
# a database of its own in $build/db keeps each file's first command only,
# so that no file is checked twice. Lists this platform's files under src/
# and tools/varo-msg/.
mkdir -p "$build/db"
mapfile -t known < <(python3 -c '
import json, os, sys
root, entries, kept = os.getcwd(), json.load(open(sys.argv[1])), {}
for entry in entries:
    name = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if name.startswith(("src/", "tools/varo-msg/")):
        kept.setdefault(name, entry)
json.dump(list(kept.values()), open(sys.argv[2], "w"), indent=1)
print("\n".join(sorted(kept)))
' "$build/compile_commands.json" "$build/db/compile_commands.json")
[ "${#known[@]}" -gt 0 ] || { log "no sources in $build/compile_commands.json"; exit 1; }
if [ "$#" -gt 0 ]; then
  files=("$@")
else
  files=("${known[@]}")
fi
log "$(clang-tidy --version | sed -n 's/.*version \([0-9.]*\).*/clang-tidy \1/p' | head -n 1)," \
  "${#files[@]} files, ${jobs} at once"

out="$build/tidy.log"
status=0
if command -v run-clang-tidy >/dev/null 2>&1; then
  # run-clang-tidy takes regular expressions over the database's paths.
  patterns=()
  for file in "${files[@]}"; do
    patterns+=("$(pwd)/$(printf '%s' "$file" | sed 's/[.[\*^$+?(){}|]/\\&/g')\$")
  done
  run-clang-tidy -quiet -p "$build/db" -j "$jobs" "${patterns[@]}" >"$out" 2>&1 || status=$?
else
  printf '%s\0' "${files[@]}" |
    xargs -0 -P "$jobs" -n 4 clang-tidy --quiet -p "$build/db" >"$out" 2>&1 || status=$?
fi

# Both runners exit nonzero on an error; a warning that is no error (a check
# left out of WarningsAsErrors by a later edit) fails here too.
# run-clang-tidy colours its output; the log keeps plain text.
sed -i 's/\x1b\[[0-9;]*m//g' "$out"
if grep -qE '(warning|error): ' "$out"; then
  grep -E ': (warning|error|note): ' "$out"
  log "the warnings above (full output: $out)"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$out"
  log "clang-tidy failed (exit $status)"
  exit 1
fi
log "no warnings"
