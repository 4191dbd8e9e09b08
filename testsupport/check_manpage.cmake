# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Renders PAGE as man(1) would and fails on any warning groff prints, or on a page that lacks the
# sections a reader looks for.
find_program(GROFF groff REQUIRED)
execute_process(COMMAND ${GROFF} -mandoc -ww -Tutf8 -P-cbou ${PAGE}
                RESULT_VARIABLE rc ERROR_VARIABLE warnings OUTPUT_VARIABLE text)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff rejects ${PAGE} (exit ${rc}):\n${warnings}")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES)
  string(FIND "${text}" "\n${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${section} section")
  endif()
endforeach()
