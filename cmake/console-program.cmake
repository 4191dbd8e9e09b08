# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# How each program of the project is built and installed, written once for both folders, which
# include this file whether they are built together or alone.
#
# The Portuguese manual pages are made from the English ones, the masters, and each program's
# po/pt.po, with po4a. Nothing else needs po4a, so without it the programs and the English pages
# still build, install and pass their tests, and one warning says what is left out. The release
# preset sets REQUIRE_TRANSLATED_PAGES, and every preset that makes an artefact inherits it, so that
# no artefact can lack its Portuguese pages.
include_guard(GLOBAL)
include(GNUInstallDirs)

option(REQUIRE_TRANSLATED_PAGES "Fail unless po4a is there to make the Portuguese manual pages" OFF)
option(RELEASE_NOTICES "Name the libraries that each program's link takes, and fail on one without a notice" OFF)
# Off, the build is the one a machine without po4a gets, wherever po4a is installed: so the build
# without it is tried with nothing outside the build folder changed.
option(USE_PO4A "Look for po4a, which makes the Portuguese manual pages; OFF builds as where it is missing" ON)
if(USE_PO4A)
  find_program(PO4A po4a)
else()
  set(PO4A PO4A-NOTFOUND CACHE FILEPATH "po4a, which makes the Portuguese manual pages" FORCE)
endif()
if(NOT PO4A)
  if(REQUIRE_TRANSLATED_PAGES)
    message(FATAL_ERROR "no po4a, which makes the Portuguese manual pages: install po4a (Debian: apt-get install po4a)")
  endif()
  message(WARNING "no po4a: the Portuguese manual pages are not made, installed or tested; po4a makes them "
                  "(Debian: apt-get install po4a)")
endif()

# add_console_program(<name>): the program <name> from <name>.cpp, which may include the programs'
# shared code (console/console.hpp), installed with its manual page <name>.1 and, where po4a is
# found, its Portuguese translation, whose path is then set in <name>_pt_page (else that is left
# empty).
function(add_console_program name)
  add_executable(${name} ${name}.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../console)
  target_compile_features(${name} PRIVATE cxx_std_17)
  set_target_properties(${name} PROPERTIES CXX_EXTENSIONS OFF)
  # Nothing in the program throws or catches. Without exception tables the 32-bit ARM builds refer
  # to no unwinding routine, so the dynamic one needs no libgcc_s to load at start-up.
  target_compile_options(${name} PRIVATE -fno-exceptions)
  # Start-up is nearly all the program costs: load no library that it does not call. The flag is
  # the ELF linker's; a Windows link takes only the DLLs it needs anyway.
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    target_link_options(${name} PRIVATE LINKER:--as-needed)
  endif()
  # Every release artefact's bill of materials, and a release archive's notices, say which
  # libraries each program holds or loads, as its linker map shows them, and the build fails on one
  # that the project has no notice for (packaging/notices says how; packaging/libraries is the
  # table). RELEASE_NOTICES_ROOTS, set by a toolchain file, names the folders of packages that
  # were unpacked rather than installed.
  if(RELEASE_NOTICES)
    set(notices ${CMAKE_BINARY_DIR}/notices)
    get_filename_component(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/notices ABSOLUTE)
    get_filename_component(table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/libraries ABSOLUTE)
    file(MAKE_DIRECTORY ${notices})
    target_link_options(${name} PRIVATE LINKER:-Map=${notices}/${name}.map)
    # GNU ld writes the map's headings in the user's language, which the script cannot read, so
    # the link runs in the C locale; a launcher of the user's own still runs, after it.
    set_property(TARGET ${name} PROPERTY CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env LC_ALL=C
                                                             ${CMAKE_CXX_LINKER_LAUNCHER})
    # Linked again when the script and its table change, so that the record follows them.
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script} ${table})
    # The script runs under the system's Python, where there is one, and starts itself again there
    # if another runs it: naming that one spares a start of whichever python3 comes first on PATH
    # (a version manager's shim may cost more than the script) at every link.
    find_program(NOTICES_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(NOTICES_PYTHON NAMES python3 REQUIRED)
    add_custom_command(
      TARGET ${name} POST_BUILD
      COMMAND ${NOTICES_PYTHON} ${script} link ${name} ${notices}/${name}.map
              ${notices}/${name}.libraries ${RELEASE_NOTICES_ROOTS}
      VERBATIM)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${name}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  set(${name}_pt_page "" PARENT_SCOPE)
  if(NOT PO4A)
    return()
  endif()
  # Made at every build, so that it cannot drift from its master: po4a writes nothing unless every
  # paragraph is translated, and the step that then follows finds no page and fails the build.
  # --force, since po4a would otherwise judge by the files' times whether there is anything to
  # translate, and might make no page.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/po4a)
  set(finish_translated_page ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/finish-translated-page.cmake)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/pt/${name}.1)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
    COMMAND ${PO4A} --force --no-update --srcdir ${CMAKE_CURRENT_SOURCE_DIR} --destdir ${work}
            ${CMAKE_CURRENT_SOURCE_DIR}/po/po4a.cfg
    COMMAND ${CMAKE_COMMAND} -DIN=${work}/pt/${name}.1 -DOUT=${page} -P ${finish_translated_page}
    DEPENDS ${name}.1 po/pt.po po/pt.add po/po4a.cfg ${finish_translated_page}
    COMMENT "Translating the manual page of ${name} into Portuguese"
    VERBATIM)
  add_custom_target(${name}_pt_page ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/pt/man1)
  set(${name}_pt_page ${page} PARENT_SCOPE)
endfunction()
