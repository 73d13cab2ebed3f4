#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, as ctest's
# CMAKE_CROSSCOMPILING_EMULATOR does: tools/wine-run.sh program.exe [args...].
#
# - Chinese locale (LANG=zh_CN.UTF-8), so that the system ANSI code page is 936;
#   VARO_WINE_LANG picks another. glibc must have the locale (tools/windows.sh
#   generates it); without it Wine falls back to code page 1252.
# - WINEPREFIX defaults to ~/.varo-wine; the first run creates it (wineboot,
#   headless, under a lock so that parallel tests do not race).
# - The MinGW run-time DLLs (libstdc++, libgcc) are found through WINEPATH,
#   beside the folder of the program itself (where the library DLL is).
# - No Wine messages (WINEDEBUG=-all) unless WINEDEBUG is set; no dialogs
#   for the .NET and HTML engines, which the tests do not use.
set -euo pipefail

if [ "$#" -lt 1 ]; then
  echo "usage: $0 program.exe [arguments...]" >&2
  exit 2
fi

export LANG="${VARO_WINE_LANG:-zh_CN.UTF-8}"
unset LC_ALL LC_CTYPE LC_MESSAGES
export WINEPREFIX="${WINEPREFIX:-${HOME}/.varo-wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

wine=$(command -v wine || command -v wine64 || true)
if [ -z "$wine" ]; then
  for candidate in /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
    [ -x "$candidate" ] && wine=$candidate && break
  done
fi
if [ -z "$wine" ]; then
  echo "wine-run: no wine64 or wine on PATH (tools/windows.sh installs it)" >&2
  exit 2
fi

# Folders with the cross compiler's run-time DLLs, as Windows paths.
mingw_prefix="${VARO_MINGW_PREFIX:-x86_64-w64-mingw32}"
runtime_dirs=()
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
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
      echo "wine-run: creating the Wine prefix ${WINEPREFIX}" >&2
      "$wine" wineboot --init >/dev/null 2>&1 || true
      wineserver_bin=$(command -v wineserver || true)
      [ -n "$wineserver_bin" ] && "$wineserver_bin" -w || true
      if [ ! -f "${WINEPREFIX}/system.reg" ]; then
        echo "wine-run: could not create ${WINEPREFIX}" >&2
        exit 2
      fi
    fi
  ) 9>"${WINEPREFIX}.lock"
fi

exec "$wine" "$@"
