# varo_gzip(<source> <output> <result>): compresses <source> into <output>
# with gzip -9n (best compression, no name or time stamp inside, so that the
# same file always gives the same bytes), as Debian's packages carry manual
# pages and changelogs. <result> is set TRUE when it did, FALSE where there
# is nothing to compress with (no gzip, or a Windows build); a gzip that
# fails stops the configuration.
function(varo_gzip source output result)
  find_program(VARO_GZIP gzip)
  mark_as_advanced(VARO_GZIP)
  if(WIN32 OR NOT VARO_GZIP)
    set(${result} FALSE PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${VARO_GZIP}" -9nc "${source}" OUTPUT_FILE "${output}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source}: ${status}")
  endif()
  set(${result} TRUE PARENT_SCOPE)
endfunction()
