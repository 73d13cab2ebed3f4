#!/usr/bin/env bash
# Compares the ABI of the shared library with the committed baseline.
#
#   tools/abi-check.sh                    check: fails on an incompatible change
#   tools/abi-check.sh --update           rewrite the baseline from the built library
#   tools/abi-check.sh --update --force   rewrite it even over an incompatible change
#
# The library is the one of the `default` preset (build/default/src, built with
# debug information); an existing build folder is reused and brought up to
# date. abidw describes the library as seen through the public headers
# (--headers-dir include/varo with --drop-private-types): a type defined only
# under src/ (the Impl behind each public class and what it holds) appears as
# an opaque declaration at most, so its layout may change freely. The public
# classes, records and functions, and the std types that they use, are
# described in full. The baseline is abi/<SONAME>.abi, e.g.
# abi/libvaro-protocol.so.1.abi; the description of the build is left in
# build/default/abi/.
#
# abidiff's exit status is a bit field; the check fails on
#   1  error (an input could not be read)
#   2  usage error
#   8  incompatible change: a removed or renamed function or variable (a
#      changed parameter type renames it), a moved virtual function, ...
#   4  ABI change, unless the additions (added functions and variables,
#      e.g. a new member function) are all there is. abidiff gives this bit
#      alone for changes that it leaves to a human, among them a changed size
#      or layout of a public class (a data member added to CPtcXml), which
#      breaks every caller; so a second run with --no-added-syms decides: if
#      it still sets bit 4, something other than an addition changed.
# An addition passes with its report printed. A check also fails when there is
# no baseline for the library's SONAME, or when abilint cannot read it.
#
# --update refuses to record a change that the check would fail while the
# SONAME stays the same: a change that is meant to break the ABI takes a new
# major version (project(VERSION) in CMakeLists.txt), hence a new SONAME and a
# new baseline file. --force records it anyway (a change that abidiff
# misjudges), and rewrites a baseline that abilint cannot read.
#
# Needs abidw, abidiff and abilint (Debian's abigail-tools, installed with
# apt-get when dpkg does not list it; sudo when not root).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

SCRIPT_NAME=abi-check
. tools/script_support.sh

usage() {
  sed -n '2,7s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
}

update=0
force=0
for arg in "$@"; do
  case "$arg" in
    --update) update=1 ;;
    --force) force=1 ;;
    -h | --help)
      usage
      exit 0
      ;;
    *)
      usage >&2
      fail "unknown argument: $arg"
      ;;
  esac
done
if [ "$force" -eq 1 ] && [ "$update" -eq 0 ]; then
  fail "--force only goes with --update"
fi

headers=include/varo
build=build/default
baseline_dir=abi

# ---- abigail-tools ----
ensure_abigail() {
  if command -v dpkg-query >/dev/null 2>&1; then
    install_missing abigail-tools
  fi
  local tool
  for tool in abidw abidiff abilint; do
    command -v "$tool" >/dev/null 2>&1 || fail "missing: $tool (libabigail's tools; install them by hand)"
  done
}

ensure_abigail
log "$(abidiff --version 2>&1 | head -n 1)"

# ---- the library ----
if [ ! -f "$build/CMakeCache.txt" ]; then
  bash tools/setup.sh
  log "configuring $build (preset default)"
  cmake --preset default
fi
log "building varo_protocol in $build"
cmake --build --preset default --target varo_protocol

library="$build/src/libvaro-protocol.so"
[ -e "$library" ] || fail "no shared library at $library"

# The description of the build: only what the exported functions reach
# (--exported-interfaces-only: without it the file also lists the internal
# declarations that each source file sees, which change with every engine
# edit and do not count in the comparison); free of build paths, so that two
# checkouts give the same text; type ids that do not move between builds.
abidw_options=(--headers-dir "$headers" --drop-private-types --exported-interfaces-only
               --no-corpus-path --no-comp-dir-path --short-locs --type-id-style hash)
mkdir -p "$build/abi"
current="$build/abi/current.abi"
abidw "${abidw_options[@]}" --out-file "$current" "$library" ||
  fail "abidw failed on $library"

soname=$(sed -n "s/.*<abi-corpus [^>]*soname='\([^']*\)'.*/\1/p" "$current" | head -n 1)
[ -n "$soname" ] || fail "no SONAME in the description of $library ($current)"
baseline="$baseline_dir/$soname.abi"
log "library $library, SONAME $soname, baseline $baseline"

# Runs abidiff of the baseline against the built library and prints its
# report, then decides: sets `verdict` to ok, added (additions only),
# incompatible or error.
compare() {
  local options=(--headers-dir2 "$headers" --drop-private-types --exported-interfaces-only)
  local status=0 others=0
  # abidiff reads a damaged ABI file (cut short, a bad merge) as far as it
  # goes and may then report nothing at all; abilint rejects it.
  if ! abilint --noout "$baseline"; then
    log "$baseline is not a readable ABI description"
    verdict=error
    return
  fi
  log "abidiff ${options[*]} $baseline $library"
  abidiff "${options[@]}" "$baseline" "$library" || status=$?
  log "abidiff exit status $status$(describe "$status")"
  if ((status & 3)); then
    verdict=error
  elif ((status & 8)); then
    verdict=incompatible
  elif ((status & 4)); then
    # What is left once the additions are left out.
    abidiff "${options[@]}" --no-added-syms "$baseline" "$library" >/dev/null || others=$?
    if ((others & 3)); then
      verdict=error
    elif ((others & 12)); then
      log "with --no-added-syms: exit status $others$(describe "$others"):" \
        "more than additions changed"
      verdict=incompatible
    else
      verdict=added
    fi
  else
    verdict=ok
  fi
}

describe() {
  local bits=()
  (($1 & 1)) && bits+=(error)
  (($1 & 2)) && bits+=("usage error")
  (($1 & 4)) && bits+=("ABI change")
  (($1 & 8)) && bits+=("INCOMPATIBLE ABI change")
  if [ "${#bits[@]}" -gt 0 ]; then
    local IFS=,
    printf ' (%s)' "${bits[*]}"
  fi
}

# ---- --update ----
if [ "$update" -eq 1 ]; then
  if [ -f "$baseline" ]; then
    compare
    case "$verdict" in
      error)
        [ "$force" -eq 1 ] || fail "no comparison: baseline not rewritten (--force rewrites it)"
        log "--force: rewriting a baseline that could not be compared"
        ;;
      incompatible)
        if [ "$force" -eq 0 ]; then
          fail "the change above breaks the ABI and the SONAME is still $soname:" \
            "raise the major version in CMakeLists.txt (a new SONAME, a new baseline)," \
            "or pass --force if abidiff misjudges the change"
        fi
        log "--force: recording a breaking change under the same SONAME"
        ;;
    esac
  fi
  mkdir -p "$baseline_dir"
  cp "$current" "$baseline"
  log "wrote $baseline"
  for other in "$baseline_dir"/*.abi; do
    if [ "$other" != "$baseline" ] && [ -f "$other" ]; then
      log "note: $other describes another SONAME; git rm it once nothing needs it"
    fi
  done
  exit 0
fi

# ---- check ----
if [ ! -f "$baseline" ]; then
  fail "no baseline $baseline for SONAME $soname;" \
    "if the SONAME went up on purpose, record one with tools/abi-check.sh --update"
fi
compare
case "$verdict" in
  error) fail "no comparison of $baseline with $library (see above)" ;;
  incompatible)
    fail "INCOMPATIBLE ABI change against $baseline (report above)." \
      "Undo it; or, if it is meant, raise the major version (a new SONAME)" \
      "and record the new ABI with tools/abi-check.sh --update"
    ;;
  added)
    log "additions only (report above): compatible, passes;" \
      "tools/abi-check.sh --update records them in the baseline"
    ;;
  ok) log "no ABI change against $baseline" ;;
esac
