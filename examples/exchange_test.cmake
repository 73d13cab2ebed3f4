# Runs the exchange of the three example programs in a fresh directory and
# compares what they print, step by step, with the expected output.
#
#   -DCONSOLE=, -DSERVER=, -DAGENT=  the programs
#   -DEMULATOR=   what runs them on a cross build ("|" between its words), or empty
#   -DEXPECTED=   the expected output
#   -DWORK_DIR=   the scratch directory (emptied first); the output of a run
#                 that differs is left there as exchange.actual
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(output "")
# step(NAME PROGRAM ARGS...): runs one program in the directory, which it
# receives as ".", and appends "$ NAME ARGS" and what it printed to `output`.
function(step name program)
  execute_process(COMMAND ${emulator} ${program} ${ARGN}
                  WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r\n" "\n" out "${out}")
  list(JOIN ARGN " " args)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} ${args}: exit status ${status}\n${out}${err}")
  endif()
  set(output "${output}$ ${name} ${args}\n${out}" PARENT_SCOPE)
endfunction()

step(varo_console "${CONSOLE}" write .)
step(varo_server "${SERVER}" .)
step(varo_agent "${AGENT}" .)
step(varo_console "${CONSOLE}" read .)

file(READ "${EXPECTED}" expected)
string(REPLACE "\r\n" "\n" expected "${expected}")
if(NOT output STREQUAL expected)
  file(WRITE "${WORK_DIR}/exchange.actual" "${output}")
  find_program(diff_program diff)
  if(diff_program)
    execute_process(COMMAND ${diff_program} -u "${EXPECTED}" "${WORK_DIR}/exchange.actual"
                    OUTPUT_VARIABLE difference)
  else()
    set(difference "${output}")
  endif()
  message(FATAL_ERROR "the output differs from ${EXPECTED}:\n${difference}")
endif()
