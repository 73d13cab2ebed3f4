#!/usr/bin/env bash
# Runs a Windows program of a cross build under Wine, as ctest's
# CMAKE_CROSSCOMPILING_EMULATOR does: tools/wine-run.sh program.exe [args...].
#
# - 64-bit or 32-bit Windows: VARO_WINE_ARCH (win64 or win32) when set, else
#   what the program's PE header says, else win64. A 32-bit program needs
#   32-bit Wine (Debian: wine32:i386).
# - Chinese locale (LANG=zh_CN.UTF-8), so that the system ANSI code page is 936;
#   VARO_WINE_LANG picks another. glibc must have the locale (tools/windows.sh
#   generates it); without it Wine falls back to code page 1252.
# - WINEPREFIX defaults to ~/.varo-wine (win64) or ~/.varo-wine32 (win32); the
#   first run creates it with that WINEARCH (wineboot, headless, under a lock
#   so that parallel tests do not race). An existing prefix keeps its own
#   architecture: a win64 one runs 32-bit programs only if 32-bit Wine was
#   installed when it was made, a win32 one runs no 64-bit program.
# - The MinGW run-time DLLs (libstdc++, libgcc, winpthread) of the compiler for
#   that architecture (VARO_MINGW_PREFIX: x86_64-w64-mingw32 or
#   i686-w64-mingw32 unless set) are found through WINEPATH, beside the folder
#   of the program itself (where the library DLL is).
# - No Wine messages (WINEDEBUG=-all) unless WINEDEBUG is set; no dialogs
#   for the .NET and HTML engines, which the tests do not use.
set -euo pipefail

if [ "$#" -lt 1 ]; then
  echo "usage: $0 program.exe [arguments...]" >&2
  exit 2
fi

# pe_arch FILE: win32 or win64 for a Windows program, nothing for anything else.
pe_arch() {
  local file=$1 header machine
  [ -f "$file" ] || return 0
  [ "$(head -c 2 "$file" 2>/dev/null)" = MZ ] || return 0
  header=$(od -An -tu4 --endian=little -j 60 -N 4 "$file" | tr -d ' ')
  [ -n "$header" ] || return 0
  [ "$(od -An -c -j "$header" -N 2 "$file" | tr -d ' ')" = PE ] || return 0
  machine=$(od -An -tx2 --endian=little -j $((header + 4)) -N 2 "$file" | tr -d ' ')
  case $machine in
    014c) echo win32 ;;
    8664) echo win64 ;;
  esac
}

arch=${VARO_WINE_ARCH:-}
[ -n "$arch" ] || arch=$(pe_arch "$1")
[ -n "$arch" ] || arch=win64
case $arch in
  win64) default_prefix="${HOME}/.varo-wine" mingw_default=x86_64-w64-mingw32
         libgcc_dlls=(libgcc_s_seh-1.dll) ;;
  win32) default_prefix="${HOME}/.varo-wine32" mingw_default=i686-w64-mingw32
         libgcc_dlls=(libgcc_s_dw2-1.dll libgcc_s_sjlj-1.dll) ;;
  *)
    echo "wine-run: VARO_WINE_ARCH is '${arch}': win64 or win32" >&2
    exit 2
    ;;
esac

export LANG="${VARO_WINE_LANG:-zh_CN.UTF-8}"
unset LC_ALL LC_CTYPE LC_MESSAGES
export WINEPREFIX="${WINEPREFIX:-${default_prefix}}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY WAYLAND_DISPLAY

# An existing prefix has its architecture; a new one gets the program's.
prefix_arch=""
if [ -f "${WINEPREFIX}/system.reg" ]; then
  prefix_arch=$(sed -n 's/^#arch=//p' "${WINEPREFIX}/system.reg" | head -n 1)
fi
case "${arch}:${prefix_arch}" in
  win64:win32)
    echo "wine-run: ${WINEPREFIX} is a 32-bit Wine prefix, which runs no 64-bit program" >&2
    exit 2
    ;;
  win32:win64)
    if [ ! -f "${WINEPREFIX}/drive_c/windows/syswow64/kernel32.dll" ]; then
      echo "wine-run: ${WINEPREFIX} is a 64-bit Wine prefix made without 32-bit Wine;" \
        "give 32-bit programs a prefix of their own (WINEPREFIX)" >&2
      exit 2
    fi
    ;;
esac
export WINEARCH="${prefix_arch:-${arch}}"

# The loader of the program's width: a 64-bit program started by the 32-bit
# loader (which Debian's `wine` prefers once 32-bit Wine is installed) goes
# through the prefix's 32-bit part first, which a 64-bit prefix made before
# then does not have.
wine=""
if [ "$arch" = win64 ]; then
  candidates=("$(command -v wine64 || true)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64
              "$(command -v wine || true)")
else
  candidates=("$(command -v wine || true)" /usr/lib/wine/wine /usr/lib32/wine/wine)
fi
for candidate in "${candidates[@]}"; do
  [ -n "$candidate" ] && [ -x "$candidate" ] && wine=$candidate && break
done
if [ -z "$wine" ]; then
  echo "wine-run: no Wine for ${arch} programs (tools/windows.sh installs it)" >&2
  exit 2
fi

# Folders with the cross compiler's run-time DLLs, as Windows paths.
mingw_prefix="${VARO_MINGW_PREFIX:-${mingw_default}}"
runtime_dirs=()
for dll in libstdc++-6.dll "${libgcc_dlls[@]}" libwinpthread-1.dll; do
  for compiler in "${mingw_prefix}-g++-posix" "${mingw_prefix}-g++"; do
    if command -v "$compiler" >/dev/null 2>&1; then
      path=$("$compiler" -print-file-name="$dll")
      [ -f "$path" ] && runtime_dirs+=("$(dirname "$(readlink -f "$path")")")
      break
    fi
  done
done
if [ -d "/usr/${mingw_prefix}/lib" ]; then
  runtime_dirs+=("/usr/${mingw_prefix}/lib")
fi
winepath=""
for dir in "$(cd "$(dirname "$1")" && pwd)" "${runtime_dirs[@]}"; do
  case ";${winepath};" in *";Z:${dir//\//\\};"*) continue ;; esac
  winepath="${winepath:+${winepath};}Z:${dir//\//\\}"
done
export WINEPATH="${winepath}${WINEPATH:+;${WINEPATH}}"

# The prefix, once.
if [ ! -f "${WINEPREFIX}/system.reg" ]; then
  mkdir -p "$(dirname "${WINEPREFIX}")"
  (
    flock 9
    if [ ! -f "${WINEPREFIX}/system.reg" ]; then
      echo "wine-run: creating the Wine prefix ${WINEPREFIX} (${WINEARCH})" >&2
      # Without the program's WINEPATH: the MinGW folders hold DLLs of the
      # same name as Wine's own (zlib1.dll), which the setup of a 64-bit
      # prefix's 32-bit part would load instead, leaving that part empty.
      env -u WINEPATH "$wine" wineboot --init >/dev/null 2>&1 || true
      wineserver_bin=$(command -v wineserver || true)
      if [ -n "$wineserver_bin" ]; then
        "$wineserver_bin" -w || true
      fi
      if [ ! -f "${WINEPREFIX}/system.reg" ]; then
        echo "wine-run: could not create ${WINEPREFIX} (${WINEARCH}; for win32 Wine must" \
          "have its 32-bit part, Debian: wine32:i386)" >&2
        exit 2
      fi
    fi
  ) 9>"${WINEPREFIX}.lock"
fi

exec "$wine" "$@"
