# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# The release archive of the static, the Windows or the WebAssembly programs, made by CPack's
# External generator (the package step of each workflow preset whose row in packaging/artefacts is
# of the kind static, windows or wasi) from the install tree it has staged, with the programs
# stripped (by CPack, or, for Windows and WebAssembly, as they were linked). The archive holds one
# folder: the programs and their manual pages, README.md with the pictures it shows, the licence,
# and the notices of the libraries linked into the programs (THIRD-PARTY-NOTICES.txt, and their
# licences in LICENSES/). packaging/archive packs it, so that its bytes depend on its contents
# alone.
#
#   RELEASE_ARCHIVE  what ends the archive's name: linux-x86_64.tar.gz (or linux-aarch64.tar.gz,
#                    linux-armhf.tar.gz, linux-i686.tar.gz, linux-riscv64.tar.gz), with bin/ and
#                    share/man/ as installed, or
#                    windows-x86_64.zip, with the .exe files and the manual pages as plain text
#                    beside them, for Windows has no man: NAME.txt in English, NAME.pt.txt in
#                    Portuguese, or
#                    wasm32-wasi.tar.gz, with the .wasm files at the top for any WASI runtime,
#                    share/man/ as installed, and wasi-run.mjs, by which Node runs them
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(file_name "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${RELEASE_ARCHIVE}")
set(archive "${CPACK_ARTEFACT_DIRECTORY}/${file_name}")
# The folder the archive holds is staged in CPack's own work folder, under the archive's name.
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" folder "${CPACK_TOPLEVEL_DIRECTORY}/${file_name}")
set(installed "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

file(REMOVE_RECURSE "${folder}")
if(archive MATCHES "\\.zip$")
  file(COPY "${installed}/bin/" DESTINATION "${folder}")
  # Rendered with -rW1, which gives each page's Windows text: Windows' own facts, and examples in
  # Command Prompt's and PowerShell's syntax. Lines end in CR LF, as Notepad and type expect. The
  # English text is ASCII, which any editor or console shows right; the Portuguese one needs its
  # accents, so it is rendered as Latin-1 (whose quotes and dashes are ASCII's), then written as
  # UTF-8 with a byte order mark, by which Notepad knows it.
  string(ASCII 239 187 191 bom)
  foreach(language en pt)
    if(language STREQUAL "en")
      file(GLOB pages "${installed}/share/man/man1/*.1")
      set(render -Tascii)
      set(suffix .txt)
      set(mark "")
    else()
      file(GLOB pages "${installed}/share/man/${language}/man1/*.1")
      set(render -Tlatin1 COMMAND iconv -f ISO-8859-1 -t UTF-8)
      set(suffix .${language}.txt)
      set(mark "${bom}")
    endif()
    if(NOT pages)
      message(FATAL_ERROR "no ${language} manual pages in ${installed}/share/man")
    endif()
    foreach(page IN LISTS pages)
      get_filename_component(name "${page}" NAME_WE)
      execute_process(COMMAND groff -k -mandoc -rW1 -P-cbou "${page}" ${render} OUTPUT_VARIABLE text
                      COMMAND_ERROR_IS_FATAL ANY)
      string(REPLACE "\n" "\r\n" text "${text}")
      file(WRITE "${folder}/${name}${suffix}" "${mark}${text}")
    endforeach()
  endforeach()
elseif(RELEASE_ARCHIVE STREQUAL "wasm32-wasi.tar.gz")
  file(COPY "${installed}/bin/" "${installed}/share" "${source}/testsupport/wasi-run.mjs" DESTINATION "${folder}")
else()
  file(COPY "${installed}/bin" "${installed}/share" DESTINATION "${folder}")
endif()
file(COPY "${source}/README.md" "${source}/LICENSES" DESTINATION "${folder}")
# The README shows pictures from the source tree: each goes into the archive at the same path, so
# that the README shows them there too.
file(READ "${source}/README.md" readme)
string(REGEX MATCHALL "!\\[[^]]*\\]\\([^)]+\\)" pictures "${readme}")
foreach(picture IN LISTS pictures)
  string(REGEX REPLACE "^.*\\(([^) ]+).*\\)$" "\\1" picture "${picture}")
  if(picture MATCHES "^[a-z]+:")
    continue()
  endif()
  if(NOT EXISTS "${source}/${picture}")
    message(FATAL_ERROR "README.md shows ${picture}, which the source does not hold")
  endif()
  get_filename_component(into "${folder}/${picture}" DIRECTORY)
  file(COPY "${source}/${picture}" DESTINATION "${into}")
endforeach()
# The programs are linked statically: beside the project's licence go the notices and licences of
# the libraries that each program's link took, which the build listed (packaging/notices).
file(GLOB programs "${installed}/bin/*")
set(lists "")
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME_WE)
  set(list "${CPACK_ARTEFACT_DIRECTORY}/notices/${name}.libraries")
  if(NOT EXISTS "${list}")
    message(FATAL_ERROR "no ${list}, which names the libraries in ${name}: configure with RELEASE_NOTICES=ON, "
                        "as the archive presets do")
  endif()
  list(APPEND lists "${list}")
endforeach()
execute_process(COMMAND python3 "${source}/packaging/notices" archive "${folder}" ${lists} COMMAND_ERROR_IS_FATAL ANY)
# In the zip every text ends its lines in CR LF, as Notepad and type expect, as the pages do.
if(archive MATCHES "\\.zip$")
  file(GLOB texts "${folder}/THIRD-PARTY-NOTICES.txt" "${folder}/README.md" "${folder}/LICENSES/*.txt")
  foreach(text IN LISTS texts)
    file(READ "${text}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE "${text}" "${content}")
  endforeach()
endif()

execute_process(COMMAND bash "${source}/packaging/archive" "${archive}" "${folder}" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "CPack: - package: ${archive} generated.")
