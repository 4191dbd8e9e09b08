# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static programs on musl for any 64-bit RISC-V Linux (riscv64) on an RV64GC core, Debian's
# riscv64 baseline: boards such as a VisionFive 2 or a HiFive Unmatched. Debian 13 and later have
# musl-dev:riscv64, which is then used as installed. Debian 12 has no musl for riscv64, so there
# Debian 13's, at the version pinned here, is fetched and unpacked into the build folder
# (static-cross.cmake says how), and linked by Debian 12's cross compiler. packaging/dist reads the
# pin from this line too.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(STATIC_CROSS_GNU_TYPE riscv64-linux-gnu)
set(STATIC_CROSS_MUSL_ARCH riscv64-linux-musl)
set(STATIC_CROSS_MUSL_FROM "trixie riscv64 1.2.5-3.1~deb13u1")
include(${CMAKE_CURRENT_LIST_DIR}/static-cross.cmake)
