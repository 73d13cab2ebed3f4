#!/usr/bin/env bash
# Installs what the benchmarks need beyond tools/setup.sh on a Debian-like
# machine, and builds the general XML libraries that bench/peers/ measures
# against (pugixml, tinyxml2, libxml2) the way a user who cares about speed
# ships them: statically, at -O3 -DNDEBUG with the library's compiler, from
# Debian's source packages (`apt-get source`, Debian's patches applied).
#
# The sources come through an apt configuration of the benchmark's own
# (deb-src entries for the Debian archive that the machine's apt already
# uses, lists and caches under the peers' folder); the machine's apt
# configuration is left alone. The static builds are installed into
# VARO_BENCH_PEERS_DIR (default build/peers), where bench/CMakeLists.txt
# looks first; peers.txt there names each build. When a source cannot be
# fetched or built, jobs_bench falls back to Debian's shared library of that
# peer (libpugixml-dev, libtinyxml2-dev, libxml2-dev, installed here too) and
# the report says so.
#
# Also installs gnuplot for the plot of bench/README.md, valgrind for the
# instruction counts of tools/bench_callgrind.py and util-linux's taskset for
# pinning the run to one core. Like tools/setup.sh it asks dpkg first and runs
# apt-get install only for what is missing. Uses sudo when not root.
#
#   VARO_BENCH_PEERS_DIR=build/perf-peers bash tools/setup-bench.sh
#   VARO_BENCH_PEERS_SOURCE=0 bash tools/setup-bench.sh   # Debian's shared libraries only
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/setup.sh

packages=(libpugixml-dev libtinyxml2-dev libxml2-dev gnuplot-nox util-linux valgrind dpkg-dev xz-utils)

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
  log "no dpkg here; the tools and libraries are present (the peers' shared libraries are used)"
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || sudo=(false)
  [ "${sudo[0]:-}" = false ] || sudo=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  [ "${sudo[0]:-}" != false ] || { log "not root and no sudo: install ${missing[*]} by hand"; exit 1; }
  log "installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
log "all packages present"

# ---- The peers from Debian's source packages ----

peers_dir="${VARO_BENCH_PEERS_DIR:-build/peers}"
[ "${VARO_BENCH_PEERS_SOURCE:-1}" != 0 ] || { log "peers: Debian's shared libraries"; exit 0; }
mkdir -p "$peers_dir"
peers_dir="$(cd "$peers_dir" && pwd)"
apt_dir="$peers_dir/apt"
src_dir="$peers_dir/src"
prefix="$peers_dir/install"
flags="-O3 -DNDEBUG"
cxx="$(command -v g++)"
cc="$(command -v gcc)"

# The version Debian's archive offers of each source package, as the
# benchmark's own apt configuration sees it.
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o APT::Sandbox::User=root)

# deb-src entries for the archives of the machine's Debian suites (deb822 and
# one-line formats), with their keyrings.
write_sources() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  python3 - "$codename" <<'PY'
import glob, sys
code = sys.argv[1]
out = []
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    with open(path, encoding="utf-8", errors="replace") as f:
        paragraphs = f.read().split("\n\n")
    for para in paragraphs:
        fields = {}
        for line in para.splitlines():
            if line.startswith("#") or line.startswith(" ") or ":" not in line:
                continue
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
        if "deb" not in fields.get("Types", "").split() or code not in fields.get("Suites", "").split():
            continue
        if fields.get("Enabled", "yes").lower() == "no":
            continue
        key = fields.get("Signed-By", "")
        option = f"[signed-by={key}] " if key.startswith("/") else ""
        for uri in fields.get("URIs", "").split():
            out.append(f"deb-src {option}{uri} {code} {fields.get('Components', 'main')}")
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path, encoding="utf-8", errors="replace").read().splitlines()
    except OSError:
        continue
    for line in lines:
        words = line.split()
        if len(words) >= 3 and words[0] == "deb" and code in words:
            out.append("deb-src " + line.strip()[4:])
print("\n".join(dict.fromkeys(out)))
PY
}

fetch_sources() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$src_dir"
  write_sources >"$apt_dir/sources.list"
  [ -s "$apt_dir/sources.list" ] || { log "no Debian archive in the apt configuration"; return 1; }
  apt-get "${apt_opts[@]}" update -q >"$apt_dir/update.log" 2>&1 ||
    { log "apt-get update of the source lists failed (see $apt_dir/update.log)"; return 1; }
}

# Fetches, unpacks (Debian's patches applied) and prints the source folder of
# package $1, or fails.
unpack() {
  local package="$1" version folder
  version="$(apt-cache "${apt_opts[@]}" showsrc "$package" 2>/dev/null |
             sed -n 's/^Version: //p' | sort -V | tail -n 1)"
  [ -n "$version" ] || return 1
  folder="$src_dir/$package-${version#*:}"
  if [ ! -f "$folder/.unpacked" ]; then
    rm -rf "$folder"
    (cd "$src_dir" && apt-get "${apt_opts[@]}" source --download-only "$package=$version" \
       >"$src_dir/$package.fetch.log" 2>&1) || return 1
    local dsc
    dsc="$(ls "$src_dir/${package}_${version#*:}.dsc")"
    dpkg-source --no-check -x "$dsc" "$folder" >"$src_dir/$package.unpack.log" 2>&1 || return 1
    touch "$folder/.unpacked"
  fi
  printf '%s %s\n' "$folder" "$version"
}

# Configures, builds and installs the CMake project in $1 as a static library.
build() {
  local source="$1" name="$2"
  shift 2
  cmake -S "$source" -B "$peers_dir/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@" \
    >"$peers_dir/build-$name.log" 2>&1 &&
    cmake --build "$peers_dir/build/$name" >>"$peers_dir/build-$name.log" 2>&1 &&
    cmake --install "$peers_dir/build/$name" >>"$peers_dir/build-$name.log" 2>&1
}

# One line per peer built here: "<name> <Debian version> static <flags> <compiler>".
record="$prefix/peers.txt"
compiler="$("$cxx" -dumpfullversion 2>/dev/null || "$cxx" -dumpversion)"
wanted_line() { printf '%s %s static %s g++-%s\n' "$1" "$2" "$flags" "$compiler"; }

if fetch_sources; then
  mkdir -p "$prefix"
  touch "$record"
  for package in pugixml tinyxml2 libxml2; do
    if ! found="$(unpack "$package")"; then
      log "$package: the source package could not be fetched; Debian's shared library is used"
      sed -i "/^$package /d" "$record"
      continue
    fi
    folder="${found% *}"
    version="${found#* }"
    line="$(wanted_line "$package" "$version")"
    if grep -qxF "$line" "$record"; then
      log "$package $version: built already"
      continue
    fi
    sed -i "/^$package /d" "$record"
    case "$package" in
      pugixml) args=(-DPUGIXML_BUILD_TESTS=OFF) ;;
      tinyxml2) args=(-Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF) ;;
      libxml2)
        # Debian's feature set for what the jobs use (SAX2, push parser,
        # writer, threads, iconv); no language bindings, programs, tests, or
        # compression libraries (in-memory messages only).
        args=(-DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF
              -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_ICU=OFF) ;;
    esac
    log "building $package $version (static, $flags)"
    if build "$folder" "$package" "${args[@]}"; then
      echo "$line" >>"$record"
    else
      log "$package: the build failed (see $peers_dir/build-$package.log); Debian's shared library is used"
    fi
  done
else
  log "the peers' sources could not be fetched; Debian's shared libraries are used"
fi
log "peers: $( [ -s "$record" ] && tr '\n' ';' <"$record" || echo "Debian's shared libraries")"
