# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static programs on musl (Debian's musl-tools), which run on any x86-64 Linux whatever its
# C library. Debian has no C++ standard library for musl, and the programs need none: musl's specs
# put its headers and GCC's own in place of glibc's and libstdc++'s, and its start files and libc.a
# in place of glibc's. The binaries run here too, so this is not a cross build.
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
set(musl_specs /usr/lib/x86_64-linux-musl/musl-gcc.specs)
if(NOT EXISTS ${musl_specs})
  message(FATAL_ERROR "${musl_specs} is missing: install musl-tools")
endif()

set(CMAKE_CXX_FLAGS_INIT "-specs=${musl_specs}")
# g++ would add glibc's libstdc++ to every link. The C driver links as musl-gcc does: musl's start
# files, its libc.a and libgcc, nothing else; a program that came to need more would not link.
set(CMAKE_CXX_LINK_EXECUTABLE
    "x86_64-linux-gnu-gcc <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
