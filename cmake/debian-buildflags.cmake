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

function(_debian_buildflag out name)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get ${name}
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
