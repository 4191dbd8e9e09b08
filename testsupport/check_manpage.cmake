# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Renders PAGE as man(1) would and fails on any warning groff prints, on a page that lacks the
# sections a reader looks for, or on a page whose DIAGNOSTICS section leaves out one of MESSAGES
# (separated by bars), the texts the program can print on standard error.
find_program(GROFF groff REQUIRED)
execute_process(COMMAND ${GROFF} -mandoc -ww -Tutf8 -P-cbou ${PAGE}
                RESULT_VARIABLE rc ERROR_VARIABLE warnings OUTPUT_VARIABLE text)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff rejects ${PAGE} (exit ${rc}):\n${warnings}")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS EXAMPLES)
  string(FIND "${text}" "\n${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${section} section")
  endif()
endforeach()

# Lines long enough, and no hyphenation, so that no message is broken where it is looked for.
execute_process(COMMAND ${GROFF} -mandoc -Tutf8 -P-cbou -rLL=500n -rHY=0 ${PAGE} OUTPUT_VARIABLE wide)
string(REGEX MATCH "\nDIAGNOSTICS\n(.*)" diagnostics "${wide}")
string(REGEX REPLACE "\n[A-Z][A-Z ]+\n.*" "" diagnostics "${CMAKE_MATCH_1}")
string(REPLACE "|" ";" messages "${MESSAGES}")
foreach(text IN LISTS messages)
  string(FIND "${diagnostics}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE}: DIAGNOSTICS does not name \"${text}\"")
  endif()
endforeach()
