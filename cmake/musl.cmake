# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static programs on musl (Debian's musl-tools), which run on any x86-64 Linux whatever its
# C library. Debian has no C++ standard library for musl, and the programs need none. musl-gcc, the
# C driver that musl-tools wraps, compiles them as C++ (by their .cpp names) against musl's headers
# and GCC's own instead of glibc's and libstdc++'s, and links them with musl's start files and
# libc.a and libgcc, nothing else: glibc's libstdc++ cannot slip in, and a program that came to
# need a C++ library would not link. The binaries run here too, so this is not a cross build.
find_program(CMAKE_CXX_COMPILER musl-gcc)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "no musl-gcc: install musl-tools")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
