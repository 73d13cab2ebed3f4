# Install rules: the headers, both libraries, the CMake package (targets
# Varo::Protocol and Varo::ProtocolStatic) and the pkg-config file.
#
# Components: Runtime (the shared library itself) and Development (everything
# needed to build against it).
include(CMakePackageConfigHelpers)

set(VARO_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/VaroProtocol" CACHE STRING
    "Where the CMake package files go, relative to the install prefix")
set(VARO_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig" CACHE STRING
    "Where varo-protocol.pc goes, relative to the install prefix")
mark_as_advanced(VARO_INSTALL_CMAKEDIR VARO_INSTALL_PKGCONFIGDIR)

install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/varo"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        COMPONENT Development
        FILES_MATCHING PATTERN "*.h")

install(TARGETS varo_protocol varo_protocol_static
        EXPORT VaroProtocolTargets
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime
                NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development)

install(EXPORT VaroProtocolTargets
        NAMESPACE Varo::
        FILE VaroProtocolTargets.cmake
        DESTINATION "${VARO_INSTALL_CMAKEDIR}"
        COMPONENT Development)

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/VaroProtocolConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/VaroProtocolConfig.cmake"
  INSTALL_DESTINATION "${VARO_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/VaroProtocolConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/VaroProtocolConfig.cmake"
              "${PROJECT_BINARY_DIR}/VaroProtocolConfigVersion.cmake"
        DESTINATION "${VARO_INSTALL_CMAKEDIR}"
        COMPONENT Development)

# pkg-config. libdir and includedir are written relative to ${prefix}, and the
# prefix itself is filled in at install time, so the file is right for any
# `cmake --install --prefix`.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(VARO_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(VARO_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# What a static link (pkg-config --static) needs beyond the library.
set(VARO_PC_LIBS_PRIVATE "${CMAKE_THREAD_LIBS_INIT}")
if(WIN32)
  string(APPEND VARO_PC_LIBS_PRIVATE " -lws2_32")
elseif(NOT Iconv_IS_BUILT_IN)
  string(APPEND VARO_PC_LIBS_PRIVATE " -liconv")
endif()
string(STRIP "${VARO_PC_LIBS_PRIVATE}" VARO_PC_LIBS_PRIVATE)
set(VARO_PC_PREFIX "@VARO_PC_PREFIX@")  # kept for the install-time pass below
set(VARO_PC_STAGE "${PROJECT_BINARY_DIR}/pkgconfig")
configure_file("${CMAKE_CURRENT_LIST_DIR}/varo-protocol.pc.in"
               "${VARO_PC_STAGE}/varo-protocol.pc.in" @ONLY)
install(CODE "
  set(VARO_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${VARO_PC_STAGE}/varo-protocol.pc.in\" \"${VARO_PC_STAGE}/varo-protocol.pc\" @ONLY)
" COMPONENT Development)
install(FILES "${VARO_PC_STAGE}/varo-protocol.pc"
        DESTINATION "${VARO_INSTALL_PKGCONFIGDIR}"
        COMPONENT Development)
