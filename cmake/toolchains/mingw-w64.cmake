# Cross compiling for Windows with the MinGW-w64 toolchain of a Linux
# distribution. VARO_MINGW_ARCH picks the processor:
#
#   x86_64 (default)  64-bit Windows (Debian: g++-mingw-w64-x86-64)
#   i686              32-bit Windows (Debian: g++-mingw-w64-i686)
#
#   cmake -S . -B build-win32 --toolchain cmake/toolchains/mingw-w64.cmake -DVARO_MINGW_ARCH=i686
#
# The tool prefix is <arch>-w64-mingw32 unless VARO_MINGW_PREFIX says
# otherwise. Where both thread models are installed (Debian installs both and
# makes win32 the default), the posix one is taken: with GCC 12 only that one
# has std::mutex and std::thread, which GoogleTest and the tests need. Its
# programs need libstdc++-6.dll, libwinpthread-1.dll and the libgcc DLL at run
# time: libgcc_s_seh-1.dll on x86_64, libgcc_s_dw2-1.dll (or, for a compiler
# built with setjmp/longjmp unwinding, libgcc_s_sjlj-1.dll) on i686.
#
# Programs built this way run on Linux under Wine: CMAKE_CROSSCOMPILING_EMULATOR
# (set by the `mingw` and `mingw32` presets to tools/wine-run.sh) is what ctest
# runs them with.
if(NOT VARO_MINGW_ARCH)
  set(VARO_MINGW_ARCH x86_64)
endif()
if(NOT VARO_MINGW_ARCH MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "VARO_MINGW_ARCH is '${VARO_MINGW_ARCH}': x86_64 or i686")
endif()

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VARO_MINGW_ARCH})

if(NOT VARO_MINGW_PREFIX)
  set(VARO_MINGW_PREFIX ${VARO_MINGW_ARCH}-w64-mingw32)
endif()
# try_compile projects see the toolchain file again; hand them the choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARO_MINGW_ARCH VARO_MINGW_PREFIX)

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
