# Cross compiling for 64-bit Windows with the MinGW-w64 toolchain of a Linux
# distribution (Debian: g++-mingw-w64-x86-64).
#
#   cmake -S . -B build-win --toolchain cmake/toolchains/mingw-w64-x86_64.cmake
#
# The tool prefix is x86_64-w64-mingw32 unless VARO_MINGW_PREFIX says
# otherwise. Where both thread models are installed (Debian installs both and
# makes win32 the default), the posix one is taken: with GCC 12 only that one
# has std::mutex and std::thread, which GoogleTest and the tests need. Its
# programs need libwinpthread-1.dll beside libstdc++-6.dll and
# libgcc_s_seh-1.dll at run time.
#
# Programs built this way run on Linux under Wine: CMAKE_CROSSCOMPILING_EMULATOR
# (set by the `mingw` preset to tools/wine-run.sh) is what ctest runs them with.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT VARO_MINGW_PREFIX)
  set(VARO_MINGW_PREFIX x86_64-w64-mingw32)
endif()
# try_compile projects see the toolchain file again; hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARO_MINGW_PREFIX)

find_program(VARO_MINGW_CXX NAMES ${VARO_MINGW_PREFIX}-g++-posix ${VARO_MINGW_PREFIX}-g++
             REQUIRED)
find_program(VARO_MINGW_CC NAMES ${VARO_MINGW_PREFIX}-gcc-posix ${VARO_MINGW_PREFIX}-gcc)
find_program(VARO_MINGW_RC NAMES ${VARO_MINGW_PREFIX}-windres windres)
set(CMAKE_CXX_COMPILER "${VARO_MINGW_CXX}")
if(VARO_MINGW_CC)
  set(CMAKE_C_COMPILER "${VARO_MINGW_CC}")
endif()
if(VARO_MINGW_RC)
  set(CMAKE_RC_COMPILER "${VARO_MINGW_RC}")
endif()

# Libraries and headers come from the target's own root only; programs run on
# the build machine.
foreach(root IN ITEMS /usr/${VARO_MINGW_PREFIX} /usr/lib/gcc/${VARO_MINGW_PREFIX})
  if(EXISTS "${root}")
    list(APPEND CMAKE_FIND_ROOT_PATH "${root}")
  endif()
endforeach()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
