# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# The notices of what the WebAssembly programs embed, for the WASI archive, which
# packaging/release-archive.cmake includes. The programs are linked statically, so each carries
# code of the libraries it was linked with, under their licences: wasi-libc, always (its start
# file and its C library, musl's stdio among it), and compiler-rt's builtins, should the compiler
# ever call one. Which libraries went in is read from the linker's map of each program, not
# assumed, so that a notice is given exactly where it is owed. Each library's copyright and
# licences are its Debian package's copyright file, followed by the full text of each licence
# that file names only by its place in /usr/share/common-licenses, which a user of another system
# does not have.
#
#   wasi_notices(<out> <map>...)  writes <out> from the linker maps <map>...

# What the programs may embed: the folder or file of the link's input that marks it, and the
# Debian package that brings it, one library a line.
set(_wasi_embedded_libraries
    "/usr/lib/wasm32-wasi/ wasi-libc"
    "libclang_rt.builtins-wasm32.a libclang-rt-14-dev-wasm32")

function(wasi_notices out)
  set(maps ${ARGN})
  if(NOT maps)
    message(FATAL_ERROR "wasi_notices: no linker map")
  endif()
  set(text "")
  set(licences "")
  foreach(library IN LISTS _wasi_embedded_libraries)
    string(REPLACE " " ";" library "${library}")
    list(GET library 0 marker)
    list(GET library 1 package)
    set(users "")
    foreach(map IN LISTS maps)
      file(READ "${map}" linked)
      string(FIND "${linked}" "${marker}" at)
      if(at GREATER -1)
        get_filename_component(program "${map}" NAME)
        string(REGEX REPLACE "\\.map$" "" program "${program}")
        list(APPEND users "${program}")
      endif()
    endforeach()
    if(NOT users)
      continue()
    endif()
    set(copyright "/usr/share/doc/${package}/copyright")
    if(NOT EXISTS "${copyright}")
      message(FATAL_ERROR "no ${copyright}: install ${package}")
    endif()
    file(READ "${copyright}" stated)
    list(JOIN users " and " users)
    string(APPEND text "==== ${package}, embedded in ${users}\n\n${stated}\n")
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+-]+" named "${stated}")
    list(APPEND licences ${named})
  endforeach()
  if(text STREQUAL "")
    message(FATAL_ERROR "wasi_notices: the maps name none of the libraries the programs embed")
  endif()
  list(REMOVE_DUPLICATES licences)
  list(SORT licences)
  foreach(licence IN LISTS licences)
    file(READ "${licence}" licence_text)
    string(APPEND text "==== ${licence}\n\n${licence_text}\n")
  endforeach()
  file(WRITE "${out}" "${text}")
endfunction()
