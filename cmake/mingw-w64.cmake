# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Windows x86-64 programs, cross-built with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix). They
# are linked statically, so that they need no DLL beyond those every Windows has (KERNEL32 and the
# C runtime, msvcrt), and run here under wine (wine64) for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The PE header would otherwise hold the time of the link, and no two builds would be the same.
# strip would write the time of its own run there, so the programs are stripped as they are linked.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s -Wl,--no-insert-timestamp")
