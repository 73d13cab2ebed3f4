#!/usr/bin/env bash
# Installs what building and testing VAROProtocol needs on a Debian-like
# machine: the compilers, CMake and Ninja, the sanitizer runtimes, GoogleTest,
# GoogleMock, Google Benchmark, pkg-config, binutils, clang-format and
# clang-tidy (with run-clang-tidy: the CI step tidy); for the
# inspector CLI11 and nlohmann_json, libpcap and libtins (captures), tcpdump
# and editcap (wireshark-common) for its capture tests; tshark and python3 for
# the dissector's test.
#
# It asks dpkg first and runs apt-get only for what is missing, so a machine
# that has everything never touches the network. Uses sudo when not root.
set -euo pipefail

# tshark (with text2pcap), tcpdump and python3: the Wireshark dissector's test
# (tests/dissector/run.sh) reads loopback traffic and captures made of faults.
packages=(cmake ninja-build g++ clang clang-format clang-tidy libgtest-dev libgmock-dev
          libbenchmark-dev pkg-config binutils libcli11-dev nlohmann-json3-dev libpcap-dev libtins-dev tcpdump
          wireshark-common tshark python3)

log() { printf 'setup: %s\n' "$*"; }

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# The sanitizer runtimes come in a package named after clang's major version.
clang_runtime() {
  local major
  major=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  echo "libclang-rt-${major:-14}-dev"
}

apt_install() {
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { log "not root and no sudo: install $* by hand"; exit 1; }
    sudo=(sudo)
  fi
  log "installing: $*"
  if [ -z "${VARO_SETUP_UPDATED:-}" ]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    VARO_SETUP_UPDATED=1
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "$@"
}

# Installs those of the named packages that dpkg does not list as installed.
ensure() {
  local missing=()
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    apt_install "${missing[@]}"
  fi
}

if ! command -v dpkg-query >/dev/null 2>&1; then
  # Not Debian: check for the tools and leave the installing to the user.
  for tool in cmake ninja c++ clang++ clang-format pkg-config nm; do
    command -v "$tool" >/dev/null 2>&1 || { log "missing: $tool (install it by hand)"; exit 1; }
  done
  log "no dpkg here; the tools are on PATH, libraries unchecked"
  exit 0
fi

ensure "${packages[@]}"
ensure "$(clang_runtime)"
log "all packages present"
