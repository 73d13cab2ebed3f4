# ctest case package.symbols: the shared library exports nothing but the
# exported classes and the free functions of namespace varo.
#
#   cmake -DLIBRARY=<libvaro-protocol.so> -DNM=<nm> -DCXXFILT=<c++filt>
#         -DCLASSES=<class;class;...> -P check_symbols.cmake
#
# Allowed: members of the classes (nested classes included), their typeinfo,
# typeinfo name, vtable and VTT; functions declared directly in namespace varo;
# the linker's own section markers. Anything else, e.g. a std:: template
# instantiation or a function of varo::detail, fails the check.
cmake_minimum_required(VERSION 3.25)

if(NOT NM OR NOT CXXFILT)
  message("VARO-SKIP: nm or c++filt not found")
  return()
endif()

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}" COMMAND "${CXXFILT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm -D --defined-only ${LIBRARY} | c++filt failed (${rc}): ${err}")
endif()

list(JOIN CLASSES "|" classes)
set(allowed
    "^(${classes})::"
    "^(typeinfo|typeinfo name|vtable|VTT) for (${classes})(::.*)?$"
    "^varo::[A-Za-z_][A-Za-z0-9_]*(\\[abi:[A-Za-z0-9_]+\\])?\\("
    "^(_init|_fini|_edata|_end|__bss_start)$")

string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
set(leaked "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; the name may hold spaces.
  if(NOT line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  list(APPEND exported "${name}")
  set(ok FALSE)
  foreach(pattern IN LISTS allowed)
    if(name MATCHES "${pattern}")
      set(ok TRUE)
      break()
    endif()
  endforeach()
  if(NOT ok)
    list(APPEND leaked "${name}")
  endif()
endforeach()

if(NOT exported MATCHES "varo::DescribeStatus\\(")
  message(FATAL_ERROR "varo::DescribeStatus is not exported from ${LIBRARY}; nm printed:\n"
                      "${listing}")
endif()
if(leaked)
  list(LENGTH leaked count)
  list(SUBLIST leaked 0 40 shown)
  list(JOIN shown "\n  " shown)
  message(FATAL_ERROR "${LIBRARY} exports ${count} symbols outside the public API "
                      "(first 40 shown):\n  ${shown}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exported symbols, all public API")
