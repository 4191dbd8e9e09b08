# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static programs on musl for any 64-bit ARM Linux (aarch64): ARM servers and laptops, and a
# Raspberry Pi running a 64-bit system.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(STATIC_CROSS_GNU_TYPE aarch64-linux-gnu)
set(STATIC_CROSS_MUSL_ARCH aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/static-cross.cmake)
