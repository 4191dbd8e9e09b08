# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Renders PAGE as man(1) would, and as the Windows zip renders it (-rW1), and fails on any warning
# groff prints, on a page that lacks the sections a reader looks for in its LANGUAGE (en or pt), on
# a bold or italic phrase broken across lines at any width from 60 to 100 columns, on a page whose
# diagnostics section leaves out one of MESSAGES (separated by bars), the texts the program can
# print on standard error, and on a Portuguese page that does not name its encoding on its first
# line. -k reads the page as UTF-8, as man-db does.
find_program(GROFF groff REQUIRED)
if(LANGUAGE STREQUAL "pt")
  # Its accents are not ASCII: man-db and preconv read the encoding from the first line.
  set(coding ".\\\" -*- coding: UTF-8 -*-\n")
  string(LENGTH "${coding}" length)
  file(READ ${PAGE} first LIMIT ${length})
  if(NOT first STREQUAL coding)
    message(FATAL_ERROR "${PAGE} does not begin with the line ${coding}")
  endif()
  set(sections NOME SINOPSE "DESCRIÇÃO" "ESTADO DE SAÍDA" "DIAGNÓSTICO" EXEMPLOS "VER TAMBÉM")
  set(diagnostics_section "DIAGNÓSTICO")
else()
  set(sections NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS EXAMPLES "SEE ALSO")
  set(diagnostics_section DIAGNOSTICS)
endif()

string(ASCII 8 backspace)
foreach(system unix windows)
  if(system STREQUAL "windows")
    set(register -rW1)
  else()
    set(register -rW0)
  endif()
  execute_process(COMMAND ${GROFF} -k -mandoc -ww ${register} -Tutf8 -P-cbou ${PAGE}
                  RESULT_VARIABLE rc ERROR_VARIABLE warnings OUTPUT_VARIABLE text)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff rejects ${PAGE} as rendered for ${system} (exit ${rc}):\n${warnings}")
  endif()
  foreach(section IN LISTS sections)
    string(FIND "${text}" "\n${section}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${PAGE} has no ${section} section for ${system}")
    endif()
  endforeach()

  # A command, a value or a message, as the page sets them in bold or italic, is never broken
  # across lines, at any width a terminal or man's window may have: a reader copies it whole.
  # Written for a terminal that overstrikes, each such character is itself (or an underscore), a
  # backspace and itself; a heading, at the left margin, is followed by its bold text by design.
  # What follows the line's last backspace may be one character of several bytes: an accented
  # letter, or the hyphen that hyphenation puts where it splits a word.
  foreach(width RANGE 60 100)
    execute_process(COMMAND ${GROFF} -k -mandoc ${register} -Tutf8 -P-c -rLL=${width}n ${PAGE} OUTPUT_VARIABLE struck)
    string(REGEX MATCH "\n [^\n]*${backspace}[^ \n${backspace}][^ -~\n${backspace}]*\n *[^ \n]${backspace}[^\n]*" broken
                 "${struck}")
    if(broken)
      # The same two lines in plain text, which has the same layout: an overstruck character of
      # several bytes cannot be taken apart by CMake's regular expressions.
      string(FIND "${struck}" "${broken}" at)
      string(SUBSTRING "${struck}" 0 ${at} before)
      string(REGEX REPLACE "[^\n]" "" newlines "${before}")
      string(LENGTH "${newlines}" line)
      execute_process(COMMAND ${GROFF} -k -mandoc ${register} -Tutf8 -P-cbou -rLL=${width}n ${PAGE} OUTPUT_VARIABLE plain)
      foreach(skipped RANGE ${line})
        string(FIND "${plain}" "\n" end)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${plain}" ${end} -1 plain)
      endforeach()
      string(REGEX MATCH "^[^\n]*\n[^\n]*" broken "${plain}")
      message(FATAL_ERROR "${PAGE}, rendered for ${system} ${width} columns wide, breaks a bold or italic phrase "
                          "across lines:\n${broken}\n(join its words with \\ , an unbreakable space; keep "
                          "hyphenation off)")
    endif()
  endforeach()

  # Lines long enough that no message is broken where it is looked for (the check above keeps
  # hyphenation from splitting one).
  execute_process(COMMAND ${GROFF} -k -mandoc ${register} -Tutf8 -P-cbou -rLL=500n ${PAGE} OUTPUT_VARIABLE wide)
  # From the heading to the next one, the next line that starts at the left margin.
  string(FIND "${wide}" "\n${diagnostics_section}\n" at)
  string(SUBSTRING "${wide}" ${at} -1 diagnostics)
  string(LENGTH "\n${diagnostics_section}\n" heading)
  string(SUBSTRING "${diagnostics}" ${heading} -1 diagnostics)
  string(REGEX REPLACE "\n[^ \t\n].*" "" diagnostics "${diagnostics}")
  string(REPLACE "|" ";" messages "${MESSAGES}")
  foreach(text IN LISTS messages)
    string(FIND "${diagnostics}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${PAGE}: ${diagnostics_section} does not name \"${text}\" for ${system}")
    endif()
  endforeach()
endforeach()
