# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# Fully static programs on musl for any 32-bit x86 Linux (i686): older PCs, and 32-bit systems on
# newer ones. Debian's cross compiler targets i686 with the x87 unit and no MMX or SSE, which is
# Debian's own i386 baseline, so the programs run on a Pentium Pro or later.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(STATIC_CROSS_GNU_TYPE i686-linux-gnu)
set(STATIC_CROSS_MUSL_ARCH i386-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/static-cross.cmake)
