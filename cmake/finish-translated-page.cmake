# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Copies the page that po4a made, IN, to OUT, undoing two things po4a writes that man(1) reads
# without a word but mandoc, the BSDs' and macOS' formatter, flags: a date whose hyphens are
# escaped as minus signs, which mandoc then cannot read as a date, and blanks at the end of a line
# (po4a writes ".TP " for a bare .TP), which roff drops anyway.
#
#   cmake -DIN=<po4a's page> -DOUT=<page> -P finish-translated-page.cmake
file(READ "${IN}" text)
string(REGEX REPLACE "\n(\\.TH [^ \n]+ [^ \n]+ [0-9][0-9][0-9][0-9])\\\\-([0-9][0-9])\\\\-([0-9][0-9]) " "\n\\1-\\2-\\3 "
                     text "${text}")
string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
file(WRITE "${OUT}" "${text}")
