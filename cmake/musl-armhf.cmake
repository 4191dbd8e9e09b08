# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static programs on musl for any 32-bit ARM Linux with hardware floating point (armhf,
# ARMv7): a Raspberry Pi running a 32-bit system, and most 32-bit ARM boards.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(STATIC_CROSS_GNU_TYPE arm-linux-gnueabihf)
set(STATIC_CROSS_MUSL_ARCH arm-linux-musleabihf)
include(${CMAKE_CURRENT_LIST_DIR}/static-cross.cmake)
