# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# WebAssembly programs for any WASI runtime (wasmtime, Node's WASI) and for the web page, built
# with Debian's clang and lld against wasi-libc, its builtins from libclang-rt-dev-wasm32. They
# use only the C library, which wasi-libc is (musl's stdio over WASI's calls), so they build
# unchanged. No C++ library is linked, nor could one slip in: Debian has none for WASI, and a
# program that came to need one would not link. Nothing throws and nothing asks a type at run
# time, so there are no tables for either.
#
# They are stripped as they are linked: the names section and the producers section (which holds
# the compiler's version) go, and nothing of the build's paths is left. wasi-libc is linked in
# statically, so the archive names it, with its licences, as the others name theirs
# (packaging/notices).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)
# The Debian release's own LLVM, whichever version that is: llvm-defaults names it clang++ and
# wasm-ld, and clang++ knows where its builtins lie.
find_program(CMAKE_CXX_COMPILER clang++)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "no clang++: install clang")
endif()
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} --target=wasm32-wasi -print-prog-name=wasm-ld
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_VARIABLE wasm_ld OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${wasm_ld}" OR NOT EXISTS "${wasm_ld}")
  message(FATAL_ERROR "no wasm-ld for ${CMAKE_CXX_COMPILER}: install lld")
endif()
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} --target=wasm32-wasi -rtlib=compiler-rt -print-libgcc-file-name
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_VARIABLE wasm_builtins OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${wasm_builtins}")
  message(FATAL_ERROR "no ${wasm_builtins}, the WebAssembly builtins of ${CMAKE_CXX_COMPILER}: "
                      "install libclang-rt-dev-wasm32")
endif()
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
if(NOT EXISTS /usr/lib/wasm32-wasi/libc.a)
  message(FATAL_ERROR "no /usr/lib/wasm32-wasi/libc.a: install wasi-libc")
endif()
set(CMAKE_CXX_FLAGS_INIT "-fno-rtti")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib++ -fuse-ld=lld -Wl,--strip-all")
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
