# Packaging checks, run by ctest as `cmake -D... -P check_consumer.cmake`.
#
# MODE=install       installs BUILD_DIR into WORK_DIR/prefix (a fresh one)
# MODE=find_package  builds and runs the consumer against that prefix,
#                    CONSUMER_TARGET being Varo::Protocol or Varo::ProtocolStatic
# MODE=subdirectory  builds and runs the consumer with add_subdirectory(SOURCE_DIR)
# MODE=pkgconfig     compiles the consumer with `pkg-config --cflags --libs
#                    varo-protocol` from the prefix, and runs it
#
# Other inputs: SOURCE_DIR, CONFIG, GENERATOR (GENERATOR_PLATFORM,
# GENERATOR_TOOLSET, MAKE_PROGRAM), CXX, CXX_FLAGS, EXE_LINKER_FLAGS,
# SHARED_LINKER_FLAGS, LIBDIR, VERSION, SOVERSION, READELF, PKG_CONFIG. A check
# that cannot run here prints "VARO-SKIP: <reason>", which ctest reports as
# skipped.
cmake_minimum_required(VERSION 3.25)

set(prefix "${WORK_DIR}/prefix")
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
set(consumer_source "${CMAKE_CURRENT_LIST_DIR}")

# Runs a command; stops the check with its output if it fails. OUTPUT_VARIABLE
# <var> hands what it printed on standard output back to the caller.
function(run what)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_VARIABLE" "COMMAND")
  execute_process(COMMAND ${arg_COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN arg_COMMAND " " line)
    message(FATAL_ERROR "${what} failed (${rc}):\n${line}\n${out}\n${err}")
  endif()
  if(arg_OUTPUT_VARIABLE)
    set(${arg_OUTPUT_VARIABLE} "${out}" PARENT_SCOPE)
  endif()
endfunction()

function(skip reason)
  message("VARO-SKIP: ${reason}")
endfunction()

# Configures, builds and runs the consumer project in WORK_DIR/<name>.
function(build_and_run_consumer name)
  set(build "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${build}")
  set(generator_args -G "${GENERATOR}")
  if(GENERATOR_PLATFORM)
    list(APPEND generator_args -A "${GENERATOR_PLATFORM}")
  endif()
  if(GENERATOR_TOOLSET)
    list(APPEND generator_args -T "${GENERATOR_TOOLSET}")
  endif()
  if(MAKE_PROGRAM)
    list(APPEND generator_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
  endif()
  run("configure ${name}" COMMAND "${CMAKE_COMMAND}" -S "${consumer_source}" -B "${build}"
      ${generator_args} "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}"
      "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      ${ARGN})
  run("build ${name}" COMMAND "${CMAKE_COMMAND}" --build "${build}" ${config_args})
  find_program(program consumer PATHS "${build}" "${build}/${CONFIG}" NO_DEFAULT_PATH
               NO_CACHE REQUIRED)
  run_consumer("${program}")
  set(program "${program}" PARENT_SCOPE)
endfunction()

function(run_consumer program)
  run("run ${program}" COMMAND ${ARGN} "${program}" OUTPUT_VARIABLE out)
  if(NOT out MATCHES "varo consumer: ")
    message(FATAL_ERROR "${program} printed no status text:\n${out}")
  endif()
  message(STATUS "${out}")
endfunction()

# The dynamic section of `program` must (or must not) need the versioned
# shared library: checks that Varo::Protocol is the shared library with its
# SONAME and that Varo::ProtocolStatic links nothing of it at run time.
function(check_needed program expected)
  if(NOT READELF)
    return()
  endif()
  run("readelf" COMMAND "${READELF}" -d "${program}" OUTPUT_VARIABLE dynamic)
  string(REPLACE "." "\\." soname "libvaro-protocol.so.${SOVERSION}")
  if(dynamic MATCHES "NEEDED[^\n]*\\[${soname}\\]")
    set(needs TRUE)
  else()
    set(needs FALSE)
  endif()
  if(NOT needs STREQUAL expected)
    message(FATAL_ERROR "${program}: needs libvaro-protocol.so.${SOVERSION} is ${needs}, "
                        "expected ${expected}:\n${dynamic}")
  endif()
endfunction()

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE "${prefix}")
  run("install" COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
      ${config_args})
  foreach(file include/varo/protocol.h include/varo/export.h
               ${LIBDIR}/cmake/VaroProtocol/VaroProtocolConfig.cmake
               ${LIBDIR}/cmake/VaroProtocol/VaroProtocolConfigVersion.cmake
               ${LIBDIR}/cmake/VaroProtocol/VaroProtocolTargets.cmake
               ${LIBDIR}/pkgconfig/varo-protocol.pc)
    if(NOT EXISTS "${prefix}/${file}")
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  if(READELF)
    file(GLOB shared "${prefix}/${LIBDIR}/libvaro-protocol.so.*.*")
    if(NOT shared)
      message(FATAL_ERROR "no versioned libvaro-protocol.so in ${prefix}/${LIBDIR}")
    endif()
    run("readelf" COMMAND "${READELF}" -d ${shared} OUTPUT_VARIABLE dynamic)
    if(NOT dynamic MATCHES "SONAME[^\n]*\\[libvaro-protocol\\.so\\.${SOVERSION}\\]")
      message(FATAL_ERROR "${shared} lacks SONAME libvaro-protocol.so.${SOVERSION}:\n${dynamic}")
    endif()
  endif()

elseif(MODE STREQUAL "find_package")
  build_and_run_consumer("find-${CONSUMER_TARGET}" "-DCMAKE_PREFIX_PATH=${prefix}"
                         "-DVARO_CONSUMER_PREFIX=${prefix}" "-DVARO_CONSUMER_TARGET=${CONSUMER_TARGET}")
  if(CONSUMER_TARGET STREQUAL "Varo::Protocol")
    check_needed("${program}" TRUE)
  else()
    check_needed("${program}" FALSE)
  endif()

elseif(MODE STREQUAL "subdirectory")
  build_and_run_consumer("subdirectory" "-DVARO_CONSUMER_SOURCE_DIR=${SOURCE_DIR}"
                         "-DVARO_CONSUMER_TARGET=Varo::Protocol")

elseif(MODE STREQUAL "pkgconfig")
  if(NOT PKG_CONFIG)
    skip("pkg-config not found")
    return()
  endif()
  if(CMAKE_HOST_WIN32)
    skip("the pkg-config check drives a Unix compiler command line")
    return()
  endif()
  set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
  run("pkg-config --modversion" COMMAND "${PKG_CONFIG}" --modversion varo-protocol
      OUTPUT_VARIABLE modversion)
  string(STRIP "${modversion}" modversion)
  if(NOT modversion STREQUAL VERSION)
    message(FATAL_ERROR "varo-protocol.pc says version ${modversion}, expected ${VERSION}")
  endif()
  run("pkg-config --cflags --libs" COMMAND "${PKG_CONFIG}" --cflags --libs varo-protocol
      OUTPUT_VARIABLE flags)
  string(STRIP "${flags}" flags)
  message(STATUS "pkg-config --cflags --libs varo-protocol: ${flags}")
  foreach(expected "-I${prefix}/include" "-L${prefix}/${LIBDIR}" "-lvaro-protocol")
    string(FIND " ${flags} " " ${expected} " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "pkg-config gave no ${expected}: ${flags}")
    endif()
  endforeach()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${EXE_LINKER_FLAGS}")
  set(program "${WORK_DIR}/pkgconfig-consumer")
  file(REMOVE "${program}")
  run("compile with pkg-config flags" COMMAND "${CXX}" -std=c++17 ${cxx_flags}
      "${consumer_source}/main.cpp" -o "${program}" ${flags})
  run_consumer("${program}" "${CMAKE_COMMAND}" -E env
               "LD_LIBRARY_PATH=${prefix}/${LIBDIR}")
  check_needed("${program}" TRUE)

else()
  message(FATAL_ERROR "check_consumer.cmake: unknown MODE '${MODE}'")
endif()
