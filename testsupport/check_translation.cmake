# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fails unless the committed translation in PROGRAM_DIR/po/pt.po is in step with the English page:
# po4a brings a copy of it up to date in WORK_DIR, as a translator would, and that copy must hold
# no fuzzy entry (an English paragraph that changed), no untranslated one (a new paragraph) and no
# obsolete one (a paragraph the page no longer has). The build already refuses a translation that
# is not whole; this also finds what it would let through, an entry left behind.
find_program(PO4A po4a REQUIRED)
find_program(MSGFMT msgfmt REQUIRED)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${PO4A} --force --no-translations --srcdir "${PROGRAM_DIR}" --destdir "${WORK_DIR}"
                        "${PROGRAM_DIR}/po/po4a.cfg"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "po4a could not update ${PROGRAM_DIR}/po/pt.po (exit ${rc}):\n${out}${err}")
endif()
set(updated "${WORK_DIR}/po/pt.po")
execute_process(COMMAND ${MSGFMT} --check --statistics -o /dev/null "${updated}" RESULT_VARIABLE rc
                ERROR_VARIABLE statistics)
file(READ "${updated}" po)
string(REGEX MATCHALL "\n#~ msgid [^\n]*" obsolete "${po}")
if(NOT rc EQUAL 0 OR NOT statistics MATCHES "^[0-9]+ translated messages?\\.\n$" OR obsolete)
  message(FATAL_ERROR
    "${PROGRAM_DIR}/po/pt.po is not in step with the English page: ${statistics}"
    "obsolete entries: ${obsolete}\n"
    "Run \"po4a po/po4a.cfg\" in ${PROGRAM_DIR}, translate what it marks, and drop what is obsolete.")
endif()
