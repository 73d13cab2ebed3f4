#!/usr/bin/env bash
# Builds the Debian packages of the library with CPack and checks them on
# this machine (CI step `packages`):
#
#   tools/package.sh           build, install, check, remove
#   tools/package.sh --build   only build the packages (build/pkg/packages/*.deb)
#
# The packages (cmake/VaroPackage.cmake): libvaro-protocol<SOVERSION> with the
# shared library, libvaro-protocol-dev with the headers, the static library,
# the CMake package and the pkg-config file. The check installs both with
# dpkg -i, builds the consumer of tests/package against the system paths
# alone (find_package with Varo::Protocol and with Varo::ProtocolStatic, and
# pkg-config), runs each program, and removes the packages with dpkg -r, also
# when a check fails, leaving the system as it was. It refuses to start when
# one of the packages is installed already (it would remove it afterwards).
#
# Runs as root or through sudo. Installs with apt-get what dpkg does not list:
# dpkg-dev (dpkg-shlibdeps, for the runtime package's dependencies) and file,
# besides what tools/setup.sh installs. The build is build/pkg (Release,
# installed below /usr); the consumers are built in build/pkg/consumer-*.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

log() { printf 'package: %s\n' "$*"; }
fail() {
  log "$*" >&2
  exit 1
}

only_build=0
for arg in "$@"; do
  case "$arg" in
    --build) only_build=1 ;;
    -h | --help)
      sed -n '2,21s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
      exit 0
      ;;
    *) fail "unknown argument: $arg (see --help)" ;;
  esac
done

build=build/pkg
packages_dir="$build/packages"

# ---- Tools ----
installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# Runs a command as root: itself when root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    command -v sudo >/dev/null 2>&1 || fail "not root and no sudo: cannot run $1"
    sudo "$@"
  fi
}

command -v dpkg-query >/dev/null 2>&1 || fail "no dpkg here: Debian packages need a Debian system"
missing=()
for tool in dpkg-dev file; do
  installed "$tool" || missing+=("$tool")
done
if [ "${#missing[@]}" -gt 0 ]; then
  log "installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi
bash tools/setup.sh

# ---- The packages ----
log "configuring $build (Release, prefix /usr)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVARO_BUILD_TESTS=OFF -DVARO_BUILD_EXAMPLES=OFF -DVARO_INSTALL=ON >/dev/null
cmake --build "$build"
rm -rf "$packages_dir"
(cd "$build" && cpack -G DEB)

debs=()
mapfile -t debs < <(find "$packages_dir" -maxdepth 1 -name '*.deb' | sort)
[ "${#debs[@]}" -eq 2 ] || fail "expected 2 packages in $packages_dir, found ${#debs[@]}"
names=()
for deb in "${debs[@]}"; do
  names+=("$(dpkg-deb -f "$deb" Package)")
  log "$(basename "$deb"): $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)," \
    "depends on: $(dpkg-deb -f "$deb" Depends)"
done
if [ "$only_build" -eq 1 ]; then
  log "packages in $packages_dir"
  exit 0
fi

# ---- Installed on the system ----
for name in "${names[@]}"; do
  if [ -n "$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -v 'not-installed' || true)" ]; then
    fail "$name is installed already ($(dpkg-query -W -f='${Version} ${Status}' "$name")):" \
      "remove it first (dpkg -r $name), this check would remove it afterwards"
  fi
done

ours_installed=0
remove_packages() {
  [ "$ours_installed" -eq 1 ] || return 0
  log "removing: ${names[*]}"
  as_root dpkg -r "${names[@]}" >/dev/null
  ours_installed=0
}
trap remove_packages EXIT

log "installing: ${debs[*]}"
ours_installed=1
as_root dpkg -i "${debs[@]}"

# The consumers see the system paths only.
unset CMAKE_PREFIX_PATH PKG_CONFIG_PATH
consumer=tests/package

for target in Varo::Protocol Varo::ProtocolStatic; do
  dir="$build/consumer-${target#Varo::}"
  rm -rf "$dir"
  log "consumer with find_package and $target"
  cmake -S "$consumer" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DVARO_CONSUMER_TARGET=$target" \
    -DVARO_CONSUMER_PREFIX=/usr >/dev/null
  grep '^VaroProtocol_DIR' "$dir/CMakeCache.txt"
  cmake --build "$dir"
  "$dir/consumer"
done
if ! ldd "$build/consumer-Protocol/consumer" | grep -Eq '=> (/usr)?/lib/[^ ]*libvaro-protocol\.so\.'; then
  ldd "$build/consumer-Protocol/consumer"
  fail "the shared consumer does not load the installed library"
fi
ldd "$build/consumer-Protocol/consumer" | grep libvaro-protocol

log "consumer with pkg-config"
pcdir=$(pkg-config --variable=pcfiledir varo-protocol) || fail "pkg-config does not find varo-protocol"
case "$pcdir" in
  /usr/lib/*) log "varo-protocol.pc in $pcdir, version $(pkg-config --modversion varo-protocol)" ;;
  *) fail "varo-protocol.pc found in $pcdir, not below /usr/lib" ;;
esac
dir="$build/consumer-pkgconfig"
rm -rf "$dir" && mkdir -p "$dir"
# shellcheck disable=SC2046  # the flags are words
c++ -std=c++17 -o "$dir/consumer" "$consumer/main.cpp" $(pkg-config --cflags --libs varo-protocol)
"$dir/consumer"

# ---- Removed again ----
trap - EXIT
remove_packages
for name in "${names[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
  case "$status" in
    "" | *not-installed) ;;
    *) fail "$name is still known to dpkg after dpkg -r: $status" ;;
  esac
done
for path in /usr/include/varo /usr/lib/*/libvaro-protocol.so.* /usr/lib/*/cmake/VaroProtocol \
  /usr/lib/*/pkgconfig/varo-protocol.pc; do
  [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done
log "packages built, installed, used and removed: ${names[*]}"
