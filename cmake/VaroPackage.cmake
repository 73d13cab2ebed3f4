# Debian packages through CPack, one per install component of VaroInstall.cmake:
#
#   libvaro-protocol<SOVERSION>  (component Runtime)      the shared library
#   libvaro-protocol-dev         (component Development)  headers, static library,
#                                                         the .so link, CMake
#                                                         package, pkg-config file
#
#   cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build/pkg && (cd build/pkg && cpack -G DEB)
#
# tools/package.sh does this and checks the packages on the system (CI step
# `packages`). Configure with CMAKE_INSTALL_PREFIX=/usr: the packages install
# below /usr, and GNUInstallDirs then puts the libraries in the multiarch
# directory (/usr/lib/x86_64-linux-gnu).
#
#   varo-msg                     (component inspector)    the inspector program,
#                                                         when the build has it
#
# Each package holds /usr/share/doc/<package>/ with the copyright file and
# the changelogs (below), and lintian finds no error in any of them
# (tools/package.sh checks).
#
# The runtime package is named after the SONAME (libvaro-protocol.so.1 gives
# libvaro-protocol1), so that a new major version, a new SONAME, installs
# beside the old one. The -dev package depends on the runtime package of
# exactly its own version.
set(VARO_PACKAGE_MAINTAINER "VAROProtocol maintainers <maintainers@varo-protocol.invalid>" CACHE STRING
    "Maintainer field of the Debian packages")
set(VARO_PACKAGE_RELEASE "1" CACHE STRING "Debian revision of the packages (the part after the '-')")
mark_as_advanced(VARO_PACKAGE_MAINTAINER VARO_PACKAGE_RELEASE)

set(CPACK_PACKAGE_NAME "varo-protocol")
set(CPACK_PACKAGE_VENDOR "VAROProtocol")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Each package has a summary line of its own, the first line of its
# component's description; CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY in
# front of it unless that is CPack's default text.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_CONTACT "${VARO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# ---- Components ----
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The components that become packages; an install rule without one of these
# goes into no package. The inspector's component exists when the build
# includes it (VARO_BUILD_INSPECTOR, tools/varo-msg).
set(CPACK_COMPONENTS_ALL Runtime Development)
get_cmake_property(VARO_INSTALL_COMPONENTS COMPONENTS)
if("inspector" IN_LIST VARO_INSTALL_COMPONENTS)
  list(APPEND CPACK_COMPONENTS_ALL inspector)
endif()
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "VAROProtocol shared library")
set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "VAROProtocol development files")

# ---- Debian ----
set(VARO_PACKAGE_RUNTIME "libvaro-protocol${PROJECT_VERSION_MAJOR}")
set(VARO_PACKAGE_VERSION "${PROJECT_VERSION}-${VARO_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${VARO_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <name>_<version>-<release>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${VARO_PACKAGE_RUNTIME}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "${PROJECT_DESCRIPTION} (shared library)
The message library that the management console, the relay server and the
terminal agent load to build and read the XML messages they exchange:
messages built from wide text and carried as bytes in the ANSI code page,
status codes for every operation, no threads, no connections.
.
This package holds the shared library libvaro-protocol.so.${PROJECT_VERSION_MAJOR}.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "libvaro-protocol-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${VARO_PACKAGE_RUNTIME} (= ${VARO_PACKAGE_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "${PROJECT_DESCRIPTION} (development files)
The message library that the management console, the relay server and the
terminal agent load to build and read the XML messages they exchange.
.
This package holds the headers (<varo/protocol.h>), the static library, the
CMake package VaroProtocol (targets Varo::Protocol and Varo::ProtocolStatic)
and the pkg-config file varo-protocol.pc.")

# The inspector links the static library, so it needs no runtime package.
set(CPACK_DEBIAN_INSPECTOR_PACKAGE_NAME "varo-msg")
set(CPACK_DEBIAN_INSPECTOR_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_INSPECTOR_DISPLAY_NAME "VAROProtocol message inspector")
set(CPACK_COMPONENT_INSPECTOR_DESCRIPTION
    "inspector of VAROProtocol messages
varo-msg shows a captured message of the VARO terminal-management protocol
as a tree or as JSON, builds one from JSON, checks it against the catalogue
of messages, compares two, prints the catalogue and writes a sample of
every message.
.
The package also holds a Wireshark dissector of the protocol generated from
the same catalogue, in Wireshark's global Lua plugin folder.")
# The dissector needs Wireshark or tshark; the tool does not.
set(CPACK_DEBIAN_INSPECTOR_PACKAGE_SUGGESTS "wireshark | tshark")

# What the shared library needs at run time (libc6, libstdc++6, libgcc-s1),
# from dpkg-shlibdeps where it is installed (dpkg-dev), else written out.
# The runtime package also gets a shlibs file, so that packages built against
# it depend on it in turn; CPack adds the ldconfig calls.
find_program(VARO_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(VARO_DPKG_SHLIBDEPS)
if(VARO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_INSPECTOR_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  set(CPACK_DEBIAN_INSPECTOR_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# A shared library in the loader's directories activates libc's ldconfig
# trigger (CPack's own postinst and postrm call ldconfig besides).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/triggers")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# ---- /usr/share/doc/<package> ----
# What Debian policy asks of every package: the copyright file, and the
# changelogs, compressed with gzip -9n (no name or time stamp inside):
# changelog.Debian.gz, the packages' own (the packages carry a Debian
# revision, so they are not native ones), and changelog.gz, the library's
# release notes. A release adds its entry at the top of debian/changelog and
# of debian/changelog.Debian.in (whose first entry takes the version of the
# packages being built).
set(VARO_DEB_DOCS "${PROJECT_BINARY_DIR}/debian-doc")
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in" "${VARO_DEB_DOCS}/copyright" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog.Debian.in"
               "${VARO_DEB_DOCS}/changelog.Debian" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog" "${VARO_DEB_DOCS}/changelog" COPYONLY)
include(VaroGzip)
set(varo_logs_compressed TRUE)
foreach(log changelog changelog.Debian)
  varo_gzip("${VARO_DEB_DOCS}/${log}" "${VARO_DEB_DOCS}/${log}.gz" varo_log_compressed)
  if(NOT varo_log_compressed)
    set(varo_logs_compressed FALSE)
  endif()
endforeach()
if(WIN32)
  # No Debian packages of Windows programs.
elseif(varo_logs_compressed)
  set(varo_doc_packages Runtime "${VARO_PACKAGE_RUNTIME}" Development libvaro-protocol-dev)
  if("inspector" IN_LIST CPACK_COMPONENTS_ALL)
    list(APPEND varo_doc_packages inspector varo-msg)
  endif()
  while(varo_doc_packages)
    list(POP_FRONT varo_doc_packages component package)
    install(FILES "${VARO_DEB_DOCS}/copyright" "${VARO_DEB_DOCS}/changelog.gz"
                  "${VARO_DEB_DOCS}/changelog.Debian.gz"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}" COMPONENT ${component})
  endwhile()
else()
  message(WARNING "no gzip: the Debian packages go without their changelogs")
endif()

include(CPack)
