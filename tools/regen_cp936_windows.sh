#!/usr/bin/env bash
# Regenerates src/platform/posix/cp936_windows.inc from the Windows conversion
# calls: builds tools/gen_cp936_windows.cpp with the `mingw` preset and runs it
# under Wine with a Chinese locale (tools/windows.sh installs what this needs).
# The ctest case cp936_windows_table of the Windows build checks the file.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cmake --preset mingw >/dev/null
cmake --build --preset mingw --target gen_cp936_windows
export WINEPREFIX="${WINEPREFIX:-${PWD}/build/mingw/wineprefix}"
out=src/platform/posix/cp936_windows.inc
tools/wine-run.sh build/mingw/tests/gen_cp936_windows.exe >"$out.new" </dev/null
mv "$out.new" "$out"
git diff --stat -- "$out" || true
echo "wrote $out"
