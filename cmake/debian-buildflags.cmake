# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Toolchain file for the Debian package: the host's compiler, with the flags Debian builds its own
# packages with, every hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): fortified
# libc calls, stack protector, RELRO with bind-now, PIE. They are asked from dpkg-buildflags at
# configure time rather than written into a preset, so that a build on a later Debian gets that
# release's set and DEB_CXXFLAGS_APPEND and its kin work as Debian packagers expect.
# The build type's own flags follow them: Release's -O3 wins over their -O2, and -D_FORTIFY_SOURCE
# always has the optimisation that it needs.
#
# dpkg-buildflags maps the folder it runs in to "." (-ffile-prefix-map); it runs in the source
# root, this file's folder's parent, so that no absolute source path reaches the programs, their
# symbols, their debug information or their build-id. The build folder must then lie inside the
# source root, as every preset's does, for the debug information's compilation folder to be
# mapped too. CMake reads no CPPFLAGS, so the preprocessor's flags join the compiler's.

# A cross-built package (cmake/debian-arm64.cmake, cmake/debian-armhf.cmake) sets DEBIAN_ARCH
# first: the compiler is then Debian's cross compiler for it, and dpkg-buildflags answers for that
# architecture, as dpkg-buildpackage --host-arch would make it. The package build reads
# DEBIAN_ARCH too, for the package's Architecture and dpkg-shlibdeps.
function(_debian_arch out variable)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C dpkg-architecture -a ${DEBIAN_ARCH} -q${variable}
                  OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(DEFINED DEBIAN_ARCH)
  _debian_arch(_gnu_type DEB_HOST_GNU_TYPE)
  _debian_arch(_gnu_cpu DEB_HOST_GNU_CPU)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${_gnu_cpu})
  find_program(CMAKE_CXX_COMPILER ${_gnu_type}-g++)
  if(NOT CMAKE_CXX_COMPILER)
    message(FATAL_ERROR "no ${_gnu_type}-g++: install g++-${_gnu_type}")
  endif()
  set(CMAKE_FIND_ROOT_PATH /usr/${_gnu_type})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE DEBIAN_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  _debian_arch(_gnu_type DEB_HOST_GNU_TYPE)
endif()

function(_debian_buildflag out name)
  # CC names the target's compiler, which dpkg-architecture would otherwise warn does not match;
  # the flags are read, so in the C locale, as every tool's answer that a build reads.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C DEB_BUILD_MAINT_OPTIONS=hardening=+all CC=${_gnu_type}-gcc
            dpkg-architecture -a ${DEBIAN_ARCH} -c dpkg-buildflags --get ${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (${status}): the Debian package needs dpkg-dev")
  endif()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

_debian_buildflag(_cppflags CPPFLAGS)
_debian_buildflag(_cxxflags CXXFLAGS)
_debian_buildflag(_ldflags LDFLAGS)
set(CMAKE_CXX_FLAGS_INIT "${_cppflags} ${_cxxflags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_ldflags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_ldflags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_ldflags}")
