# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Lints PAGE with mandoc, the formatter of the BSDs and macOS, which reads a page more strictly
# than groff: it fails on every message of style or worse, but for the Portuguese pages one style
# note that po4a cannot help, an input line longer than 80 bytes (po4a writes each translated
# paragraph's lines as the translation has them, and spells every accent as a long escape).
# Without mandoc it prints why and is skipped.
find_program(MANDOC mandoc)
if(NOT MANDOC)
  message("mandoc not found (Debian: apt-get install mandoc): skipped")
  return()
endif()
execute_process(COMMAND ${MANDOC} -Tlint -W style ${PAGE} OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Matched line by line on the whole text: the notes quote the page, whose brackets and semicolons
# would make a CMake list of them split wrongly.
set(notes "${out}${err}")
if(LANGUAGE STREQUAL "pt")
  string(REGEX REPLACE "[^\n]*: STYLE: input text line longer than 80 bytes: [^\n]*\n?" "" notes "${notes}")
endif()
if(NOT notes STREQUAL "")
  message(FATAL_ERROR "mandoc flags ${PAGE}:\n${notes}")
endif()
