# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static programs for any 64-bit RISC-V Linux (riscv64) on an RV64GC core, Debian's riscv64
# baseline: boards such as a VisionFive 2 or a HiFive Unmatched. Debian has no musl for riscv64,
# so these link glibc's libc.a; static, they need nothing of the machine's own C library.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(STATIC_CROSS_GNU_TYPE riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/static-cross.cmake)
