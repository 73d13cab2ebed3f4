# 64-bit Windows with MinGW-w64: cmake/toolchains/mingw-w64.cmake with
# VARO_MINGW_ARCH=x86_64, under the name this file has always had.
#
#   cmake -S . -B build-win --toolchain cmake/toolchains/mingw-w64-x86_64.cmake
set(VARO_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
