# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

# The warnings that the developer and CI builds hold the code to, turned into errors by their
# presets. Included after each project() through CMAKE_PROJECT_INCLUDE, so a program's folder built
# alone gets them too. A flag that only one compiler knows is given only to it: an unknown warning
# under -Werror would fail the build for a reason that has nothing to do with the code.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -Wcast-qual
  -Wcast-align -Wformat=2 -Wnull-dereference -Wdouble-promotion -Wimplicit-fallthrough
  -Wmissing-declarations)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wduplicated-cond -Wduplicated-branches -Wlogical-op -Wuseless-cast)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wextra-semi -Wcomma -Wunreachable-code-aggressive -Wshadow-all)
endif()
