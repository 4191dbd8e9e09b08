# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static programs for another machine, cross-built with Debian's cross C driver
# (gcc-<triplet>, with its C++ front end from g++-<triplet>), which compiles the programs as C++ by
# their .cpp names but links no C++ library, so a program that came to need one would not link.
# The programs run here under qemu-user.
#
# On musl, as musl.cmake builds the x86-64 ones: the driver is given the settings file of the
# target's multiarch musl (musl-dev:<arch>), which is all that musl-gcc adds to gcc, and which
# Debian installs only for the machine's own architecture. Those settings swap glibc's headers,
# start files and libc for musl's, so the programs stay on musl alone. Where Debian has no musl for
# the target, the programs link glibc's libc.a instead, from the libc6-dev-<arch>-cross that the
# cross compiler brings.
#
# Included by a file that sets CMAKE_SYSTEM_PROCESSOR, STATIC_CROSS_GNU_TYPE (the cross compiler's
# triplet) and, for musl, STATIC_CROSS_MUSL_ARCH (the musl multiarch name); left unset, glibc.
set(CMAKE_SYSTEM_NAME Linux)
find_program(CMAKE_CXX_COMPILER ${STATIC_CROSS_GNU_TYPE}-gcc)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "no ${STATIC_CROSS_GNU_TYPE}-gcc: install g++-${STATIC_CROSS_GNU_TYPE}")
endif()
# CMake looks for a triplet's binutils only beside a compiler named for C++; the archives' programs
# are stripped with this one, which knows the target's machine.
find_program(CMAKE_STRIP ${STATIC_CROSS_GNU_TYPE}-strip)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
if(DEFINED STATIC_CROSS_MUSL_ARCH)
  set(musl_driver_settings /usr/lib/${STATIC_CROSS_MUSL_ARCH}/musl-gcc.specs)
  if(NOT EXISTS ${musl_driver_settings})
    message(FATAL_ERROR "no ${musl_driver_settings}: install musl-dev for the target architecture "
                        "(dpkg --add-architecture first)")
  endif()
  # Once, in the compile flags: CMake passes them to the link too, and the driver refuses the file
  # given twice.
  set(CMAKE_CXX_FLAGS_INIT "-specs ${musl_driver_settings}")
  set(CMAKE_FIND_ROOT_PATH /usr/lib/${STATIC_CROSS_MUSL_ARCH})
else()
  set(CMAKE_FIND_ROOT_PATH /usr/${STATIC_CROSS_GNU_TYPE})
endif()
# Nothing of the machine's own libraries or headers may be found for the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
