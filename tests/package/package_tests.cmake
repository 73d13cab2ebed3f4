# ctest cases package.*: the library as its users get it. Included by
# tests/CMakeLists.txt when VARO_TEST_PACKAGING is on.
#
#   package.install              cmake --install of this build into a fresh prefix
#   package.find_package.shared  consumer with find_package + Varo::Protocol
#   package.find_package.static  consumer with find_package + Varo::ProtocolStatic
#   package.pkgconfig            consumer compiled with pkg-config's flags
#   package.subdirectory         consumer with add_subdirectory of the sources
#   package.symbols              the shared library exports only the public API
set(package_dir "${CMAKE_CURRENT_LIST_DIR}")
set(package_work "${CMAKE_CURRENT_BINARY_DIR}/package")
find_program(VARO_PKG_CONFIG NAMES pkg-config pkgconf)
find_program(VARO_CXXFILT NAMES c++filt llvm-cxxfilt)
mark_as_advanced(VARO_PKG_CONFIG VARO_CXXFILT)
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  set(package_readelf "${CMAKE_READELF}")
else()
  set(package_readelf "")
endif()

set(package_args
    "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DBUILD_DIR=${PROJECT_BINARY_DIR}"
    "-DWORK_DIR=${package_work}" "-DCONFIG=$<CONFIG>" "-DGENERATOR=${CMAKE_GENERATOR}"
    "-DGENERATOR_PLATFORM=${CMAKE_GENERATOR_PLATFORM}"
    "-DGENERATOR_TOOLSET=${CMAKE_GENERATOR_TOOLSET}" "-DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}"
    "-DCXX=${CMAKE_CXX_COMPILER}" "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}"
    "-DEXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
    "-DSHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS}" "-DLIBDIR=${CMAKE_INSTALL_LIBDIR}"
    "-DVERSION=${PROJECT_VERSION}" "-DSOVERSION=${PROJECT_VERSION_MAJOR}"
    "-DREADELF=${package_readelf}" "-DPKG_CONFIG=${VARO_PKG_CONFIG}")

# name MODE [extra -D arguments...]
function(varo_package_test name mode)
  add_test(NAME ${name}
           COMMAND "${CMAKE_COMMAND}" ${package_args} "-DMODE=${mode}" ${ARGN}
                   -P "${package_dir}/check_consumer.cmake")
  # The cases share WORK_DIR and run whole builds: one at a time.
  set_tests_properties(${name} PROPERTIES LABELS package RESOURCE_LOCK varo_package
                       SKIP_REGULAR_EXPRESSION "VARO-SKIP:" TIMEOUT 900)
endfunction()

if(VARO_INSTALL)
  varo_package_test(package.install install)
  set_tests_properties(package.install PROPERTIES FIXTURES_SETUP varo_prefix)
  varo_package_test(package.find_package.shared find_package "-DCONSUMER_TARGET=Varo::Protocol")
  varo_package_test(package.find_package.static find_package "-DCONSUMER_TARGET=Varo::ProtocolStatic")
  varo_package_test(package.pkgconfig pkgconfig)
  set_tests_properties(package.find_package.shared package.find_package.static package.pkgconfig
                       PROPERTIES FIXTURES_REQUIRED varo_prefix)
endif()
varo_package_test(package.subdirectory subdirectory)

if(package_readelf)
  add_test(NAME package.symbols
           COMMAND "${CMAKE_COMMAND}" "-DLIBRARY=$<TARGET_FILE:varo_protocol>"
                   "-DNM=${CMAKE_NM}" "-DCXXFILT=${VARO_CXXFILT}"
                   "-DCLASSES=${VARO_EXPORTED_CLASSES};${VARO_EXPORTED_VARO_CLASSES}" -P "${package_dir}/check_symbols.cmake")
else()
  add_test(NAME package.symbols
           COMMAND "${CMAKE_COMMAND}" -E echo "VARO-SKIP: not an ELF platform")
endif()
set_tests_properties(package.symbols PROPERTIES LABELS package
                     SKIP_REGULAR_EXPRESSION "VARO-SKIP:")
