# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static ARM programs on musl, cross-built as musl.cmake builds the x86-64 ones: Debian's
# cross C driver (gcc-<triplet>, with its C++ front end from g++-<triplet>) given the driver
# settings file of the target's multiarch musl (musl-dev:<arch>), which is all that musl-gcc adds
# to gcc, and which Debian installs only for the machine's own architecture. Those settings swap
# glibc's headers, start files and libc for musl's and link no C++ library, so the programs stay
# on musl alone. The programs run here under qemu-user.
#
# Included by a file that sets MUSL_CROSS_GNU_TYPE (the cross compiler's triplet), MUSL_CROSS_ARCH
# (the musl multiarch name) and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
find_program(CMAKE_CXX_COMPILER ${MUSL_CROSS_GNU_TYPE}-gcc)
set(musl_driver_settings /usr/lib/${MUSL_CROSS_ARCH}/musl-gcc.specs)
if(NOT CMAKE_CXX_COMPILER OR NOT EXISTS ${musl_driver_settings})
  message(FATAL_ERROR "no ${MUSL_CROSS_GNU_TYPE}-gcc or no ${musl_driver_settings}: install "
                      "g++-${MUSL_CROSS_GNU_TYPE} and musl-dev for the target architecture "
                      "(dpkg --add-architecture first)")
endif()
# CMake looks for a triplet's binutils only beside a compiler named for C++; the archives' programs
# are stripped with this one, which knows ARM.
find_program(CMAKE_STRIP ${MUSL_CROSS_GNU_TYPE}-strip)
# Once, in the compile flags: CMake passes them to the link too, and the driver refuses the file
# given twice.
set(CMAKE_CXX_FLAGS_INIT "-specs ${musl_driver_settings}")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# Nothing of the machine's own libraries or headers may be found for the target.
set(CMAKE_FIND_ROOT_PATH /usr/lib/${MUSL_CROSS_ARCH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
