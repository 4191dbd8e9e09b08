# Renders PAGE as man(1) would and fails on any warning groff prints.
find_program(GROFF groff REQUIRED)
execute_process(COMMAND ${GROFF} -mandoc -ww -Tutf8 -z ${PAGE}
                RESULT_VARIABLE rc ERROR_VARIABLE warnings OUTPUT_QUIET)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff rejects ${PAGE} (exit ${rc}):\n${warnings}")
endif()
