#!/usr/bin/env bash
# The Windows builds on Linux: cross-builds the library, its DLL and the whole
# GoogleTest suite with MinGW-w64 for 64-bit Windows (preset `mingw`, in
# build/mingw) and for 32-bit Windows (preset `mingw32`, in build/mingw32),
# runs every test program of each under Wine of the same width with a Chinese
# locale (system ANSI code page 936), with the inspector varo-msg.exe and its
# tests (tests/varo_msg/run.sh, all but the capture and identity modes; CLI11
# and nlohmann_json are the build machine's headers), then lets the Linux
# x86-64 build and the
# two Windows builds check each other pairwise: each interop test writes its
# messages and conversion tables, and each compares the other two builds'
# with its own and reads their messages. Exits nonzero on any failure.
#
# Installs with apt-get what is missing (Debian's g++-mingw-w64-x86-64,
# g++-mingw-w64-i686, wine, wine64, wine32:i386 after adding the i386
# architecture, locales) and generates the glibc locale zh_CN.UTF-8, without
# which Wine falls back to code page 1252. Uses sudo when not root. A machine
# that has everything is not asked to fetch anything.
#
# Each phase logs how long it took; the last lines sum them up.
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

# phase NAME COMMAND [ARGS...]: runs the command and logs its duration.
phase_report=()
phase() {
  local name=$1 start=$SECONDS took
  shift
  log "==== ${name}"
  "$@"
  took=$((SECONDS - start))
  log "==== ${name}: ${took}s"
  phase_report+=("$(printf '%-16s %5ss' "$name" "$took")")
}

export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
export WINEDEBUG=-all
# The code-page tests skip where the code page is not 936; here it must be.
export VARO_EXPECT_ACP=936

# One Wine prefix for each width: a 32-bit program needs either a 32-bit
# prefix or a 64-bit one made while 32-bit Wine was installed, and a prefix
# of its own keeps it independent of how the 64-bit one came about.
prefix64="${PWD}/build/mingw/wineprefix"
prefix32="${PWD}/build/mingw32/wineprefix"
servers=()
stop_servers() {
  local prefix
  for prefix in "${servers[@]}"; do
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  done
}
trap stop_servers EXIT

# ---- What the cross builds and Wine need ----
install_missing() {
  bash tools/setup.sh
  if command -v dpkg-query >/dev/null 2>&1; then
    local missing=() package status
    for package in g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386 locales; do
      status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
      [ "$status" = "install ok installed" ] || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
      if ! dpkg --print-foreign-architectures | grep -qx i386; then
        log "adding the dpkg architecture i386 (for wine32)"
        as_root dpkg --add-architecture i386
      fi
      log "installing: ${missing[*]}"
      as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
      as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
    else
      log "all packages present"
    fi
  fi
  if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    log "generating the locale zh_CN.UTF-8"
    as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
  fi
}

# ---- Builds ----
build() {  # build PRESET
  cmake --preset "$1"
  cmake --build --preset "$1"
}

# ---- Tests under Wine ----
# wine_ready ARCH PREFIX: makes the prefix once (headless) and starts one Wine
# server for it that stays, instead of one started by each test program.
wine_ready() {
  local arch=$1 prefix=$2 start=$SECONDS
  export VARO_WINE_ARCH="$arch" WINEPREFIX="$prefix"
  tools/wine-run.sh cmd /c exit  # wine-run.sh makes the prefix on first use
  log "Wine prefix ${prefix} (${arch}) ready in $((SECONDS - start))s"
  # Wait for the server of that first start to end, then start one that stays.
  wineserver -w
  wineserver -p
  servers+=("$prefix")
  # Wine's own services start with the first program and outlive it; started
  # here, they hold no test's output open (ctest waits for its end of file).
  tools/wine-run.sh cmd /c exit </dev/null >/dev/null 2>&1
}

# A test that fails is run once more: under Wine, with many programs starting
# at once, a program very rarely dies before or while it starts (seen twice
# in many runs, never again on its own); a real fault fails both times. The
# first failure stays in the log.
run_tests() {  # run_tests PRESET ARCH PREFIX
  wine_ready "$2" "$3"
  ctest --preset "$1" --repeat until-pass:2
}

# ---- The three builds against each other ----
exchange=build/interop

# interop BUILD [VARIABLE=VALUE...]: runs the interop test of one build
# (linux, win64 or win32) with those variables.
interop() {
  local build=$1
  shift
  case $build in
    linux) env "$@" build/default/tests/interop_test --gtest_brief=1 ;;
    win64)
      env "$@" VARO_WINE_ARCH=win64 WINEPREFIX="$prefix64" \
        tools/wine-run.sh build/mingw/tests/interop_test.exe --gtest_brief=1
      ;;
    win32)
      env "$@" VARO_WINE_ARCH=win32 WINEPREFIX="$prefix32" \
        tools/wine-run.sh build/mingw32/tests/interop_test.exe --gtest_brief=1
      ;;
  esac
}

exchange_all() {
  local builds=(linux win64 win32) reader writer
  cmake --preset default >/dev/null
  cmake --build --preset default --target interop_test
  rm -rf "$exchange"
  # Each build writes its own messages and tables, and the Windows ones
  # compare theirs with the Linux build's on the way.
  mkdir -p "$exchange/linux" "$exchange/win64" "$exchange/win32"
  log "linux writes its messages and tables"
  interop linux VARO_INTEROP_WRITE="$exchange/linux"
  for writer in win64 win32; do
    log "${writer} compares the linux messages and tables with its own, reads them and writes its own"
    interop "$writer" VARO_INTEROP_PEER="$PWD/$exchange/linux" VARO_INTEROP_WRITE="$PWD/$exchange/$writer"
  done
  # Then every other pair, so that each build has checked both of the others.
  for reader in "${builds[@]}"; do
    for writer in win64 win32; do
      [ "$reader" != "$writer" ] || continue
      log "${reader} compares the ${writer} messages and tables with its own and reads them"
      interop "$reader" VARO_INTEROP_PEER="$PWD/$exchange/$writer"
    done
  done
  log "linux, win64 and win32 agree"
}

phase install install_missing
phase "build win64" build mingw
phase "tests win64" run_tests mingw win64 "$prefix64"
phase "build win32" build mingw32
phase "tests win32" run_tests mingw32 win32 "$prefix32"
phase interop exchange_all

log "durations (${CTEST_PARALLEL_LEVEL} parallel tests, $(nproc 2>/dev/null || echo '?') cores):"
printf 'windows:   %s\n' "${phase_report[@]}"
