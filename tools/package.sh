#!/usr/bin/env bash
# Builds the Debian packages of the library with CPack and checks them on
# this machine (CI step `packages`):
#
#   tools/package.sh           build, install, check, remove
#   tools/package.sh --build   only build the packages (build/pkg/packages/*.deb)
#
# The packages (cmake/VaroPackage.cmake): libvaro-protocol<SOVERSION> with the
# shared library, libvaro-protocol-dev with the headers, the static library,
# the CMake package and the pkg-config file, and varo-msg with the inspector
# when the tree has it (tools/varo-msg). Each holds its copyright file and
# changelogs under /usr/share/doc/<package>/, and lintian must find no error
# in any of them (its warnings are printed). The check then installs them with
# dpkg -i, builds the consumer of tests/package against the system paths
# alone (find_package with Varo::Protocol and with Varo::ProtocolStatic, and
# pkg-config), runs each program, runs `varo-msg demo` from the package, has
# tshark load the Wireshark dissector from the inspector's package, and
# purges the packages (dpkg --purge), also when a check fails, leaving the
# system as it was. It refuses to start when one of the packages is
# installed already (it would remove it afterwards). Each phase prints its
# duration.
#
# Runs as root or through sudo. Installs with apt-get what dpkg does not list:
# dpkg-dev (dpkg-shlibdeps, for the runtime package's dependencies), file and
# lintian, besides what tools/setup.sh installs. The build is build/pkg (Release,
# installed below /usr); the consumers are built in build/pkg/consumer-*.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

SCRIPT_NAME=package
. tools/script_support.sh

only_build=0
for arg in "$@"; do
  case "$arg" in
    --build) only_build=1 ;;
    -h | --help)
      sed -n '2,/^set -e/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"
      exit 0
      ;;
    *) fail "unknown argument: $arg (see --help)" ;;
  esac
done

build=build/pkg
packages_dir="$build/packages"

# ---- Tools ----
phase tools
command -v dpkg-query >/dev/null 2>&1 || fail "no dpkg here: Debian packages need a Debian system"
install_missing dpkg-dev file lintian
bash tools/setup.sh

# ---- The packages ----
phase build
# The inspector is part of the packages whenever the tree has it.
inspector=OFF
expected=2
if [ -f tools/varo-msg/CMakeLists.txt ]; then
  inspector=ON
  expected=3
else
  log "no tools/varo-msg in this tree: no inspector package"
fi
log "configuring $build (Release, prefix /usr, inspector $inspector)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVARO_BUILD_TESTS=OFF -DVARO_BUILD_EXAMPLES=OFF -DVARO_INSTALL=ON \
  "-DVARO_BUILD_INSPECTOR=$inspector" >/dev/null
cmake --build "$build"
rm -rf "$packages_dir"
(cd "$build" && cpack -G DEB)

debs=()
mapfile -t debs < <(find "$packages_dir" -maxdepth 1 -name '*.deb' | sort)
[ "${#debs[@]}" -eq "$expected" ] || fail "expected $expected packages in $packages_dir, found ${#debs[@]}"
names=()
for deb in "${debs[@]}"; do
  names+=("$(dpkg-deb -f "$deb" Package)")
  log "$(basename "$deb"): $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)," \
    "depends on: $(dpkg-deb -f "$deb" Depends)"
done
if [ "$only_build" -eq 1 ]; then
  phase done
  log "packages in $packages_dir"
  exit 0
fi
# What each package holds, for the log; the runtime package's name carries
# the SONAME of the library it holds.
for deb in "${debs[@]}"; do
  dpkg-deb -c "$deb" | awk '{print "  " $6}' | grep -v '/$' || true
done
runtime_deb=$(printf '%s\n' "${debs[@]}" | grep '/libvaro-protocol[0-9]*_' || true)
[ -n "$runtime_deb" ] || fail "no runtime package libvaro-protocol<SOVERSION>"
# The link named after the SONAME: "libvaro-protocol.so.1 -> libvaro-protocol.so.1.0.0".
soname=$(dpkg-deb -c "$runtime_deb" | sed -n 's/.*\(libvaro-protocol\.so\.[0-9][0-9]*\) -> .*/\1/p' | head -n 1)
[ -n "$soname" ] || fail "no libvaro-protocol.so.<N> link in $runtime_deb"
[ "libvaro-protocol${soname##*.so.}" = "$(dpkg-deb -f "$runtime_deb" Package)" ] ||
  fail "the runtime package $(dpkg-deb -f "$runtime_deb" Package) does not carry the SONAME $soname"

# ---- Debian policy ----
phase lintian
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  listing=$(dpkg-deb -c "$deb")
  for doc in copyright changelog.gz changelog.Debian.gz; do
    grep -q " \./usr/share/doc/$name/$doc\$" <<<"$listing" ||
      fail "$(basename "$deb") lacks /usr/share/doc/$name/$doc"
  done
done
# Errors fail; warnings and the rest are printed (lintian warns when run as
# root, which says nothing of the packages).
lintian_status=0
lintian_report=$(lintian --fail-on error --tag-display-limit 0 "${debs[@]}" 2>&1) ||
  lintian_status=$?
printf '%s\n' "$lintian_report" | grep -v '^running with root privileges' || true
[ "$lintian_status" -eq 0 ] || fail "lintian finds errors in the packages (status $lintian_status)"
log "lintian: no errors"

# ---- Installed on the system ----
for name in "${names[@]}"; do
  if [ -n "$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -v 'not-installed' || true)" ]; then
    fail "$name is installed already ($(dpkg-query -W -f='${Version} ${Status}' "$name")):" \
      "remove it first (dpkg --purge $name), this check would remove it afterwards"
  fi
done

ours_installed=0
remove_packages() {
  [ "$ours_installed" -eq 1 ] || return 0
  log "purging: ${names[*]}"
  as_root dpkg --purge "${names[@]}" >/dev/null
  ours_installed=0
}
trap remove_packages EXIT

phase install
log "installing: ${debs[*]}"
ours_installed=1
as_root dpkg -i "${debs[@]}"

phase consumers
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

# ---- The inspector, from its package ----
if [ "$inspector" = ON ]; then
  phase inspector
  tool=$(command -v varo-msg) || fail "varo-msg is not on PATH after installing its package"
  [ "$tool" = /usr/bin/varo-msg ] || fail "varo-msg found at $tool, not /usr/bin/varo-msg"
  samples="$build/inspector-demo"
  rm -rf "$samples"
  log "varo-msg demo $samples"
  varo-msg demo "$samples"
  [ -n "$(find "$samples" -type f -print -quit)" ] || fail "varo-msg demo wrote nothing into $samples"
  log "varo-msg demo wrote $(find "$samples" -type f | wc -l) files"
  # The Wireshark dissector, in Wireshark's global Lua plugin folder.
  dissector=$(dpkg -L varo-msg | grep '/wireshark/plugins/varo\.lua$' || true)
  [ -n "$dissector" ] || fail "the varo-msg package holds no wireshark/plugins/varo.lua"
  if command -v tshark >/dev/null 2>&1; then
    plugins=$(tshark -G folders 2>/dev/null | sed -n 's/^Global Lua Plugins:[[:space:]]*//p')
    [ "$dissector" = "$plugins/varo.lua" ] ||
      fail "the dissector is at $dissector, Wireshark's global Lua plugins are in $plugins"
    protocols=$(tshark -G protocols 2>/dev/null | cut -f3)
    grep -qx varo <<<"$protocols" || fail "tshark does not load $dissector"
    log "tshark loads the dissector from $dissector"
  else
    log "the dissector is at $dissector (no tshark here to load it)"
  fi
fi

# ---- Removed again ----
phase remove
trap - EXIT
remove_packages
for name in "${names[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
  case "$status" in
    "" | *not-installed) ;;
    *) fail "$name is still known to dpkg after dpkg --purge: $status" ;;
  esac
done
for path in /usr/include/varo /usr/lib/*/libvaro-protocol.so.* /usr/lib/*/cmake/VaroProtocol \
  /usr/lib/*/pkgconfig/varo-protocol.pc /usr/bin/varo-msg /usr/lib/*/wireshark/plugins/varo.lua \
  /usr/share/doc/libvaro-protocol* \
  /usr/share/doc/varo-msg; do
  [ ! -e "$path" ] || fail "$path is left after dpkg --purge"
done
phase done
log "durations: ${phases[*]}"
log "packages built, installed, used and removed: ${names[*]}"
