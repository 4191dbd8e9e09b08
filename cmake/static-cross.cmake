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
# start files and libc for musl's, so the programs stay on musl alone, though the cross compiler
# brings glibc's (libc6-dev-<arch>-cross).
#
# Where Debian 12 has no musl for the target, a later release's musl-dev:<arch> is fetched and
# unpacked into the build folder by unpack-debian-package, never installed: its settings file names
# the folders that it would be installed in, so the driver is given a copy that names the unpacked
# ones, and packaging/notices is told the folder (RELEASE_NOTICES_ROOTS) to know the package by.
#
# Included by a file that sets CMAKE_SYSTEM_PROCESSOR, STATIC_CROSS_GNU_TYPE (the cross compiler's
# triplet), STATIC_CROSS_MUSL_ARCH (the musl multiarch name) and, to fetch musl,
# STATIC_CROSS_MUSL_FROM ("SUITE ARCH VERSION" of the Debian release that has it).
set(CMAKE_SYSTEM_NAME Linux)
find_program(CMAKE_CXX_COMPILER ${STATIC_CROSS_GNU_TYPE}-gcc)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "no ${STATIC_CROSS_GNU_TYPE}-gcc: install g++-${STATIC_CROSS_GNU_TYPE}")
endif()
# CMake looks for a triplet's binutils only beside a compiler named for C++; the archives' programs
# are stripped with this one, which knows the target's machine.
find_program(CMAKE_STRIP ${STATIC_CROSS_GNU_TYPE}-strip)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# Where the machine has the target's musl-dev installed (Debian 13 has it for riscv64), it is used
# as Debian 12's own are, and nothing is fetched.
if(DEFINED STATIC_CROSS_MUSL_FROM AND NOT EXISTS /usr/lib/${STATIC_CROSS_MUSL_ARCH}/musl-gcc.specs)
  # CMake reads this file again for each of its compile checks, in a folder of their own: those take
  # the unpacked folder that the build's own run found.
  if(NOT DEFINED STATIC_CROSS_MUSL_ROOT)
    separate_arguments(musl_from UNIX_COMMAND "${STATIC_CROSS_MUSL_FROM}")
    list(GET musl_from 0 musl_suite)
    list(GET musl_from 1 musl_debian_arch)
    list(GET musl_from 2 musl_version)
    # packaging/dist fetches into this same folder before building anything.
    set(musl_folder ${CMAKE_BINARY_DIR}/${musl_suite}/musl-dev)
    execute_process(
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/unpack-debian-package ${musl_suite} musl-dev ${musl_debian_arch}
              ${musl_version} ${musl_folder} ${CMAKE_PARENT_LIST_FILE}
      RESULT_VARIABLE status ERROR_VARIABLE error ERROR_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${error}")
    endif()
    set(STATIC_CROSS_MUSL_ROOT ${musl_folder}/root)
    set(musl_fetched TRUE)
  endif()
  get_filename_component(musl_folder ${STATIC_CROSS_MUSL_ROOT} DIRECTORY)
  set(musl_lib ${STATIC_CROSS_MUSL_ROOT}/usr/lib/${STATIC_CROSS_MUSL_ARCH})
  set(musl_driver_settings ${musl_folder}/musl-gcc.specs)
  # Written again whenever the package is looked for, as a new pin may bring other settings.
  if(musl_fetched)
    # Each folder that the settings name, after a blank, a colon or -L, moved into the unpacked one.
    file(READ ${musl_lib}/musl-gcc.specs settings)
    string(REGEX REPLACE "([ :L])/usr/(include|lib)/${STATIC_CROSS_MUSL_ARCH}"
                         "\\1${STATIC_CROSS_MUSL_ROOT}/usr/\\2/${STATIC_CROSS_MUSL_ARCH}" settings "${settings}")
    if(settings MATCHES "[ :L]/usr/")
      message(FATAL_ERROR "${musl_lib}/musl-gcc.specs still names /usr/ after its folders were moved: "
                          "see how static-cross.cmake rewrites it")
    endif()
    file(WRITE ${musl_driver_settings} "${settings}")
  endif()
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STATIC_CROSS_MUSL_ROOT)
  # A later release's musl was built by a later GCC, whose debug information in the start files
  # holds relocations (R_RISCV_SET_ULEB128) that Debian 12's ld does not know and crashes on. The
  # link drops that information, which the archives' stripped programs would not keep anyway.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--strip-debug")
  set(RELEASE_NOTICES_ROOTS ${STATIC_CROSS_MUSL_ROOT})
else()
  set(musl_lib /usr/lib/${STATIC_CROSS_MUSL_ARCH})
  set(musl_driver_settings ${musl_lib}/musl-gcc.specs)
  if(NOT EXISTS ${musl_driver_settings})
    message(FATAL_ERROR "no ${musl_driver_settings}: install musl-dev for the target architecture "
                        "(dpkg --add-architecture first)")
  endif()
endif()
# Once, in the compile flags: CMake passes them to the link too, and the driver refuses the file
# given twice.
set(CMAKE_CXX_FLAGS_INIT "-specs ${musl_driver_settings}")
set(CMAKE_FIND_ROOT_PATH ${musl_lib})
# Nothing of the machine's own libraries or headers may be found for the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
