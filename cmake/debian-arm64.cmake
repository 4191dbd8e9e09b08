# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Toolchain file for the arm64 Debian package: Debian's cross compiler, with the flags Debian builds
# its own arm64 packages with (see debian-buildflags.cmake).
set(DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-buildflags.cmake)
