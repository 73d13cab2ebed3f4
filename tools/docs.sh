#!/usr/bin/env bash
# Builds the HTML reference and the user guide: the CMake target `docs` in
# build/docs (see cmake/VaroDocs.cmake).
#
#   tools/docs.sh                    a Doxygen warning fails the build
#   tools/docs.sh --warnings=report  the public headers' warnings are listed
#                                    and counted, and do not fail the build
#
#   tools/docs.sh --update-messages  rewrites docs/messages.md from the catalogue
#
# In both modes the guide's examples must build and run, its code blocks must
# be code of the examples, and its pages must give Doxygen no warning. The
# reference is build/docs/docs/html/index.html, the warnings are in
# build/docs/docs/doxygen-warnings.log.
#
# The catalogue page docs/messages.md is what `varo-msg catalogue --markdown`
# prints: when the tree has the inspector (tools/varo-msg), the script builds
# it, prints the page again and fails when the committed page differs (so it
# never goes stale); without the inspector the check is skipped, with a line
# that says so. Each phase prints its duration.
#
# Needs doxygen and Graphviz's dot: Debian's doxygen and graphviz are
# installed with apt-get when dpkg does not list them (sudo when not root),
# and so is the theme doxygen-awesome-css when the archive offers it (plain
# Doxygen pages otherwise). A machine that has them is not asked to fetch
# anything. The compilers and CMake come from tools/setup.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

SCRIPT_NAME=docs
. tools/script_support.sh

warnings=fail
update_messages=0
for arg in "$@"; do
  case "$arg" in
    --warnings=fail | --warnings=report) warnings=${arg#--warnings=} ;;
    --update-messages) update_messages=1 ;;
    -h | --help)
      sed -n '2,/^set -e/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"
      exit 0
      ;;
    *) fail "unknown argument: $arg (see --help)" ;;
  esac
done

build=build/docs
theme=doxygen-awesome-css

# Whether the package lists that apt already has offer the package.
offered() {
  apt-cache policy "$1" 2>/dev/null | grep -q 'Candidate: [^(]'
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

phase tools
ensure_tools
command -v doxygen >/dev/null 2>&1 || fail "missing: doxygen"
command -v dot >/dev/null 2>&1 || fail "missing: dot (Graphviz)"
log "$(doxygen --version | head -n 1), $(dot -V 2>&1 | head -n 1)"
bash tools/setup.sh

phase configure
werror=ON
[ "$warnings" = report ] && werror=OFF
inspector=OFF
[ -f tools/varo-msg/CMakeLists.txt ] && inspector=ON
log "configuring $build (warnings: $warnings, inspector: $inspector)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARO_BUILD_TESTS=OFF \
  -DVARO_BUILD_EXAMPLES=OFF -DVARO_INSTALL=OFF "-DVARO_BUILD_INSPECTOR=$inspector" \
  "-DVARO_DOCS_WARN_AS_ERROR=$werror" >/dev/null

# ---- The catalogue page ----
phase messages
page=docs/messages.md
if [ "$inspector" = ON ]; then
  cmake --build "$build" --target varo-msg
  fresh="$build/docs/messages.md"
  mkdir -p "$build/docs"
  "$build/tools/varo-msg/varo-msg" catalogue --markdown >"$fresh" ||
    fail "varo-msg catalogue --markdown failed"
  if [ "$update_messages" -eq 1 ]; then
    cp "$fresh" "$page"
    log "$page rewritten from the catalogue"
  elif [ ! -f "$page" ]; then
    fail "$page is missing: run bash tools/docs.sh --update-messages and commit it"
  elif ! diff -u "$page" "$fresh"; then
    fail "$page differs from what varo-msg catalogue --markdown prints (above):" \
      "run bash tools/docs.sh --update-messages and commit it"
  else
    log "$page is what the catalogue says"
  fi
else
  log "skipped: $page is not checked, this tree has no inspector (tools/varo-msg) to print it"
  [ "$update_messages" -eq 0 ] || fail "--update-messages needs the inspector (tools/varo-msg)"
fi

# ---- The reference ----
phase reference
status=0
cmake --build "$build" --target docs || status=$?

logfile="$build/docs/doxygen-warnings.log"
count=0
if [ -f "$logfile" ]; then
  count=$({ grep -E ': (warning|error): ' "$logfile" || true; } | sort -u | wc -l)
fi
if [ "$status" -ne 0 ]; then
  fail "the docs target failed ($count Doxygen warnings, mode $warnings)"
fi
phase done
log "durations: ${phases[*]}"
log "$count Doxygen warnings (mode $warnings); the reference: $build/docs/html/index.html"
