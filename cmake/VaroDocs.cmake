# The HTML reference and the user guide: the target `docs` (not part of `all`).
#
#   cmake --build build/default --target docs   # or: bash tools/docs.sh
#
# It builds, in this order:
#   - the guide's examples (docs/examples/*.cpp), each a program on the shared
#     library that checks what the guide says about it, and runs them;
#   - the snippet check: every ```cpp block of the pages (docs/*.md) is the
#     whole of one of the examples (example.h or a program), so that the code
#     the guide shows compiles as pasted and runs; every ```xml block appears
#     in one;
#   - the picture of the three programs (docs/programs.dot) as SVG, with
#     Graphviz's dot;
#   - Doxygen over the public headers (include/varo/) and the pages of docs/,
#     into <build>/docs/html (index.html). docs/run-doxygen.cmake runs it,
#     counts its warnings and lists them by header.
#
# VARO_DOCS_WARN_AS_ERROR (ON): a Doxygen warning, such as an undocumented
# public declaration of include/varo/, fails the target. OFF reports the
# warnings of the headers (counted and listed) without failing; a warning of
# the pages of docs/ fails either way. The log is <build>/docs/doxygen-warnings.log.
#
# Doxygen and dot come from Debian's doxygen and graphviz (tools/docs.sh
# installs them when missing); doxygen-awesome-css, when installed, themes the
# pages. Without doxygen the target only says how to get it, and fails.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

option(VARO_DOCS_WARN_AS_ERROR "Doxygen warnings fail the docs target" ON)

set(VARO_DOCS_SOURCE "${PROJECT_SOURCE_DIR}/docs")
set(VARO_DOCS_OUTPUT "${PROJECT_BINARY_DIR}/docs")

find_package(Doxygen QUIET OPTIONAL_COMPONENTS dot)
if(NOT DOXYGEN_FOUND OR NOT TARGET Doxygen::dot)
  add_custom_target(docs
    COMMAND "${CMAKE_COMMAND}" -E echo
            "docs: needs doxygen and Graphviz's dot (bash tools/docs.sh installs them), then a reconfigure"
    COMMAND "${CMAKE_COMMAND}" -E false
    VERBATIM)
  return()
endif()

# ---- The guide's examples: built and run ----
file(GLOB VARO_DOC_EXAMPLES CONFIGURE_DEPENDS "${VARO_DOCS_SOURCE}/examples/*.cpp")
file(GLOB VARO_DOC_EXAMPLE_HEADERS CONFIGURE_DEPENDS "${VARO_DOCS_SOURCE}/examples/*.h")
find_package(Threads REQUIRED)  # heartbeat_threads.cpp
set(VARO_DOC_EXAMPLE_STAMPS "")
foreach(source IN LISTS VARO_DOC_EXAMPLES)
  get_filename_component(name "${source}" NAME_WE)
  set(target "varo_doc_${name}")
  add_executable(${target} EXCLUDE_FROM_ALL "${source}")
  target_link_libraries(${target} PRIVATE Varo::Protocol Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VARO_DOCS_OUTPUT}/examples"
                                             OUTPUT_NAME "${name}")
  varo_set_warnings(${target})
  set(stamp "${VARO_DOCS_OUTPUT}/examples/${name}.passed")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${target}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${target}
    COMMENT "docs: running the example ${name}"
    VERBATIM)
  list(APPEND VARO_DOC_EXAMPLE_STAMPS "${stamp}")
endforeach()

# ---- The snippet check ----
add_executable(varo_doc_snippets EXCLUDE_FROM_ALL "${VARO_DOCS_SOURCE}/check_snippets.cpp")
set_target_properties(varo_doc_snippets PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VARO_DOCS_OUTPUT}")
varo_set_warnings(varo_doc_snippets)
file(GLOB VARO_DOC_PAGES CONFIGURE_DEPENDS "${VARO_DOCS_SOURCE}/*.md")
# The catalogue page is generated (tools/docs.sh checks it against the
# catalogue); its samples are messages, not code of the examples.
set(VARO_DOC_SNIPPET_PAGES ${VARO_DOC_PAGES})
list(FILTER VARO_DOC_SNIPPET_PAGES EXCLUDE REGEX "/messages\\.md$")
set(snippets_stamp "${VARO_DOCS_OUTPUT}/snippets.passed")
add_custom_command(OUTPUT "${snippets_stamp}"
  COMMAND varo_doc_snippets --pages ${VARO_DOC_SNIPPET_PAGES}
          --examples ${VARO_DOC_EXAMPLES} ${VARO_DOC_EXAMPLE_HEADERS}
  COMMAND "${CMAKE_COMMAND}" -E touch "${snippets_stamp}"
  DEPENDS varo_doc_snippets ${VARO_DOC_PAGES} ${VARO_DOC_EXAMPLES} ${VARO_DOC_EXAMPLE_HEADERS}
  COMMENT "docs: checking the pages' code blocks against the examples"
  VERBATIM)

# ---- The picture ----
set(VARO_DOCS_IMAGES "${VARO_DOCS_OUTPUT}/images")
set(programs_svg "${VARO_DOCS_IMAGES}/programs.svg")
add_custom_command(OUTPUT "${programs_svg}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${VARO_DOCS_IMAGES}"
  COMMAND Doxygen::dot -Tsvg "${VARO_DOCS_SOURCE}/programs.dot" -o "${programs_svg}"
  DEPENDS "${VARO_DOCS_SOURCE}/programs.dot"
  COMMENT "docs: rendering docs/programs.dot"
  VERBATIM)
# The Wireshark dissector's picture, drawn by tools/dissector_picture.sh.
set(dissector_svg "${VARO_DOCS_IMAGES}/dissector.svg")
add_custom_command(OUTPUT "${dissector_svg}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${VARO_DOCS_IMAGES}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${VARO_DOCS_SOURCE}/dissector.svg" "${dissector_svg}"
  DEPENDS "${VARO_DOCS_SOURCE}/dissector.svg"
  VERBATIM)

# ---- Doxygen ----
find_file(VARO_DOXYGEN_AWESOME_CSS doxygen-awesome.css
          PATHS /usr/share/doxygen-awesome-css /usr/local/share/doxygen-awesome-css
          NO_DEFAULT_PATH)
mark_as_advanced(VARO_DOXYGEN_AWESOME_CSS)
if(VARO_DOXYGEN_AWESOME_CSS)
  set(VARO_DOXYGEN_STYLESHEET "${VARO_DOXYGEN_AWESOME_CSS}")
else()
  set(VARO_DOXYGEN_STYLESHEET "")
endif()
if(VARO_DOCS_WARN_AS_ERROR)
  set(VARO_DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
else()
  set(VARO_DOXYGEN_WARN_AS_ERROR NO)
endif()
get_target_property(VARO_DOXYGEN_DOT Doxygen::dot IMPORTED_LOCATION)
get_filename_component(VARO_DOXYGEN_DOT_PATH "${VARO_DOXYGEN_DOT}" DIRECTORY)
set(VARO_DOXYGEN_LOG "${VARO_DOCS_OUTPUT}/doxygen-warnings.log")
# Written by run-doxygen.cmake: a file description for each header that has
# no \file comment of its own, so that Doxygen checks the header's constants,
# macros and free functions too (it leaves the members of an undocumented
# file alone).
set(VARO_DOXYGEN_HEADER_PAGES "${VARO_DOCS_OUTPUT}/headers.dox")
# The pages: the front page, the guide and, once it is committed, the
# catalogue page that varo-msg prints (tools/docs.sh checks it).
set(VARO_DOXYGEN_PAGES "")
foreach(page index.md guide.md)
  string(APPEND VARO_DOXYGEN_PAGES " \\\n                         \"${VARO_DOCS_SOURCE}/${page}\"")
endforeach()
# The catalogue page as run-doxygen.cmake copies it, with heading anchors.
if(EXISTS "${VARO_DOCS_SOURCE}/messages.md")
  string(APPEND VARO_DOXYGEN_PAGES " \\\n                         \"${VARO_DOCS_OUTPUT}/messages.md\"")
endif()
configure_file("${VARO_DOCS_SOURCE}/Doxyfile.in" "${VARO_DOCS_OUTPUT}/Doxyfile" @ONLY)

file(GLOB VARO_PUBLIC_HEADERS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/include/varo/*.h")
add_custom_target(docs
  COMMAND "${CMAKE_COMMAND}" "-DDOXYGEN=${DOXYGEN_EXECUTABLE}"
          "-DDOXYFILE=${VARO_DOCS_OUTPUT}/Doxyfile" "-DLOG=${VARO_DOXYGEN_LOG}"
          "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DHEADER_PAGES=${VARO_DOXYGEN_HEADER_PAGES}"
          "-DWARN_AS_ERROR=${VARO_DOCS_WARN_AS_ERROR}"
          -P "${VARO_DOCS_SOURCE}/run-doxygen.cmake"
  # What the guide links to, beside the pages, so that its links work in the
  # HTML as they do in the repository.
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${VARO_DOCS_SOURCE}/examples"
          "${VARO_DOCS_OUTPUT}/html/examples"
  COMMAND "${CMAKE_COMMAND}" -E copy "${VARO_DOCS_SOURCE}/programs.dot" "${VARO_DOCS_OUTPUT}/html"
  COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/README.md" "${VARO_DOCS_OUTPUT}"
  COMMAND "${CMAKE_COMMAND}" -E echo "docs: ${VARO_DOCS_OUTPUT}/html/index.html"
  DEPENDS ${VARO_DOC_EXAMPLE_STAMPS} "${snippets_stamp}" "${programs_svg}" "${dissector_svg}"
          "${VARO_DOCS_OUTPUT}/Doxyfile" ${VARO_PUBLIC_HEADERS} ${VARO_DOC_PAGES}
  WORKING_DIRECTORY "${VARO_DOCS_OUTPUT}"
  COMMENT "docs: Doxygen into ${VARO_DOCS_OUTPUT}/html"
  VERBATIM)
