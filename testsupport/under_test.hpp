// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// The program that a test program's suites run, for every source file of that test program.
// add_program_tests (testsupport/CMakeLists.txt) names it to the compiler: PROGRAM_NAME, the name
// that begins its messages, PROGRAM_VARIABLE, the variable that may name another build of it, and
// PROGRAM_BUILT, the one built beside the suites.
#pragma once

#include <string>
#include <string_view>

#include "cases.hpp"
#include "process.hpp"
#include "program.hpp"

namespace testsupport::under_test {

inline const std::string name = PROGRAM_NAME;
inline const std::string program = program_under_test(PROGRAM_VARIABLE, PROGRAM_BUILT);

// What a user sees when the program answers `out`, or refuses the input for `why`.
inline Result answer(std::string_view out) { return printed(out); }
inline Result refusal(std::string_view why) { return refused(name, why); }

// What a user sees when the answer cannot be written.
inline Result not_written() { return refusal("erro ao escrever na saida padrao"); }

}  // namespace testsupport::under_test
