#!/usr/bin/env bash
# Installs what the benchmarks need beyond tools/setup.sh on a Debian-like
# machine: the general XML libraries that bench/peers/ measures against
# (pugixml, tinyxml2, libxml2), gnuplot for the plot of bench/README.md,
# valgrind for the instruction counts of tools/bench_callgrind.py, and
# util-linux's taskset for pinning the run to one core.
#
# Like tools/setup.sh it asks dpkg first and runs apt-get only for what is
# missing. Uses sudo when not root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/setup.sh

packages=(libpugixml-dev libtinyxml2-dev libxml2-dev gnuplot-nox util-linux valgrind)

log() { printf 'setup-bench: %s\n' "$*"; }

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

if ! command -v dpkg-query >/dev/null 2>&1; then
  for tool in gnuplot taskset pkg-config; do
    command -v "$tool" >/dev/null 2>&1 || { log "missing: $tool (install it by hand)"; exit 1; }
  done
  for lib in pugixml tinyxml2 libxml-2.0; do
    pkg-config --exists "$lib" || { log "missing: $lib (install it by hand)"; exit 1; }
  done
  log "no dpkg here; the tools and libraries are present"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { log "not root and no sudo: install ${missing[*]} by hand"; exit 1; }
    sudo=(sudo)
  fi
  log "installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
log "all packages present"
