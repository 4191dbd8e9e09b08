# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# The release archive of the static or the Windows programs, made by CPack's External generator
# (the static and windows package presets) from the install tree it has staged and stripped. The
# archive holds one folder: the programs and their manual pages, README.md and the licence; it is
# packed by packaging/archive, so that its bytes depend on its contents alone.
#
#   RELEASE_ARCHIVE  what ends the archive's name: linux-x86_64.tar.gz, with bin/ and share/man/ as
#                    installed, or windows-x86_64.zip, with the .exe files and the manual pages as
#                    plain text beside them, for Windows has no man
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(archive "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${RELEASE_ARCHIVE}")
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" folder "${archive}")
set(installed "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

file(REMOVE_RECURSE "${folder}")
if(archive MATCHES "\\.zip$")
  file(COPY "${installed}/bin/" DESTINATION "${folder}")
  file(GLOB pages "${installed}/share/man/man1/*.1")
  foreach(page IN LISTS pages)
    get_filename_component(name "${page}" NAME_WE)
    # ASCII, so that any Windows editor or console shows it right.
    execute_process(COMMAND groff -mandoc -Tascii -P-cbou "${page}" OUTPUT_FILE "${folder}/${name}.txt"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
else()
  file(COPY "${installed}/bin" "${installed}/share" DESTINATION "${folder}")
endif()
file(COPY "${source}/README.md" "${source}/LICENSES" DESTINATION "${folder}")

execute_process(COMMAND bash "${source}/packaging/archive" "${archive}" "${folder}" COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES "${archive}")
