#!/usr/bin/env bash
# The Windows build on Linux: cross-builds the library, its DLL and the whole
# GoogleTest suite with MinGW-w64 (preset `mingw`, in build/mingw), runs every
# test program under Wine with a Chinese locale (system ANSI code page 936),
# then lets the Linux and the Windows build check each other: the Linux
# interop test writes its messages and conversion tables, the Windows one
# compares them with its own and writes its own, and the Linux one compares
# those. Exits nonzero on any failure.
#
# Installs with apt-get what is missing (Debian's g++-mingw-w64-x86-64, wine,
# wine64, locales) and generates the glibc locale zh_CN.UTF-8, without which
# Wine falls back to code page 1252. Uses sudo when not root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

log() { printf 'windows: %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    log "not root and no sudo: run '$*' by hand"
    exit 1
  fi
}

# ---- What the cross build and Wine need ----
bash tools/setup.sh
if command -v dpkg-query >/dev/null 2>&1; then
  missing=()
  for package in g++-mingw-w64-x86-64 wine wine64 locales; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    log "installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      "${missing[@]}"
  fi
fi
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  log "generating the locale zh_CN.UTF-8"
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# ---- Cross build ----
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
cmake --preset mingw
cmake --build --preset mingw

# ---- Wine: one prefix for this build, made once, headless ----
export WINEPREFIX="${WINEPREFIX:-${PWD}/build/mingw/wineprefix}"
export WINEDEBUG=-all
start=$SECONDS
tools/wine-run.sh cmd /c exit  # wine-run.sh makes the prefix on first use
log "Wine prefix ready in $((SECONDS - start))s"
# One server for all test programs, instead of one started by each: wait for
# the one of the first start to end, then start one that stays.
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's own services start with the first program and outlive it; started
# here, they hold no test's output open (ctest waits for its end of file).
tools/wine-run.sh cmd /c exit </dev/null >/dev/null 2>&1
# The code-page tests skip where the code page is not 936; here it must be.
export VARO_EXPECT_ACP=936

ctest --preset mingw

# ---- The two builds against each other ----
cmake --preset default >/dev/null
cmake --build --preset default --target interop_test
exchange=build/mingw/interop
rm -rf "$exchange"
mkdir -p "$exchange/linux" "$exchange/windows"
linux_test=build/default/tests/interop_test
windows_test=build/mingw/tests/interop_test.exe

log "Linux build writes its messages and tables"
VARO_INTEROP_WRITE="$exchange/linux" "$linux_test" --gtest_brief=1
log "Windows build compares them with its own and writes its own"
VARO_INTEROP_PEER="$PWD/$exchange/linux" VARO_INTEROP_WRITE="$PWD/$exchange/windows" \
  tools/wine-run.sh "$windows_test" --gtest_brief=1
log "Linux build compares the Windows build's"
VARO_INTEROP_PEER="$exchange/windows" "$linux_test" --gtest_brief=1
log "the Linux and the Windows build agree"
