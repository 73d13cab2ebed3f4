#!/usr/bin/env bash
# Builds the HTML reference and the user guide: the CMake target `docs` in
# build/docs (see cmake/VaroDocs.cmake).
#
#   tools/docs.sh                    a Doxygen warning fails the build
#   tools/docs.sh --warnings=report  the public headers' warnings are listed
#                                    and counted, and do not fail the build
#
# In both modes the guide's examples must build and run, its code blocks must
# be code of the examples, and its pages must give Doxygen no warning. The
# reference is build/docs/docs/html/index.html, the warnings are in
# build/docs/docs/doxygen-warnings.log.
#
# Needs doxygen and Graphviz's dot: Debian's doxygen and graphviz are
# installed with apt-get when dpkg does not list them (sudo when not root),
# and so is the theme doxygen-awesome-css when the archive offers it (plain
# Doxygen pages otherwise). A machine that has them is not asked to fetch
# anything. The compilers and CMake come from tools/setup.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

log() { printf 'docs: %s\n' "$*"; }
fail() {
  log "$*" >&2
  exit 1
}

warnings=fail
for arg in "$@"; do
  case "$arg" in
    --warnings=fail | --warnings=report) warnings=${arg#--warnings=} ;;
    -h | --help)
      sed -n '2,18s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
      exit 0
      ;;
    *) fail "unknown argument: $arg (see --help)" ;;
  esac
done

build=build/docs
theme=doxygen-awesome-css

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# Whether the package lists that apt already has offer the package.
offered() {
  apt-cache policy "$1" 2>/dev/null | grep -q 'Candidate: [^(]'
}

# Runs a command as root: itself when root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    command -v sudo >/dev/null 2>&1 || fail "not root and no sudo: install the packages by hand"
    sudo "$@"
  fi
}

ensure_tools() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    log "no dpkg here: doxygen and dot must be on PATH"
    return
  fi
  local missing=() package theme_after_update=0
  for package in doxygen graphviz; do
    installed "$package" || missing+=("$package")
  done
  if ! installed "$theme"; then
    if offered "$theme"; then
      missing+=("$theme")
    elif [ "${#missing[@]}" -gt 0 ]; then
      theme_after_update=1  # the lists that the update fetches may offer it
    else
      log "$theme is not offered by apt: plain Doxygen pages"
    fi
  fi
  [ "${#missing[@]}" -gt 0 ] || return 0
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  if [ "$theme_after_update" -eq 1 ]; then
    if offered "$theme"; then
      missing+=("$theme")
    else
      log "$theme is not offered by apt: plain Doxygen pages"
    fi
  fi
  log "installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
}

ensure_tools
command -v doxygen >/dev/null 2>&1 || fail "missing: doxygen"
command -v dot >/dev/null 2>&1 || fail "missing: dot (Graphviz)"
log "$(doxygen --version | head -n 1), $(dot -V 2>&1 | head -n 1)"
bash tools/setup.sh

werror=ON
[ "$warnings" = report ] && werror=OFF
log "configuring $build (warnings: $warnings)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARO_BUILD_TESTS=OFF \
  -DVARO_BUILD_EXAMPLES=OFF -DVARO_INSTALL=OFF "-DVARO_DOCS_WARN_AS_ERROR=$werror" >/dev/null
status=0
cmake --build "$build" --target docs || status=$?

logfile="$build/docs/doxygen-warnings.log"
count=0
if [ -f "$logfile" ]; then
  count=$(grep -E ': (warning|error): ' "$logfile" | sort -u | wc -l)
fi
if [ "$status" -ne 0 ]; then
  fail "the docs target failed ($count Doxygen warnings, mode $warnings)"
fi
log "$count Doxygen warnings (mode $warnings); the reference: $build/docs/html/index.html"
