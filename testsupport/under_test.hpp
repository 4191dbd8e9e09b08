// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// The program that a test program's suites run, for every source file of that test program.
// add_program_tests (testsupport/CMakeLists.txt) builds under_test.cpp into each test program, and
// names to it alone PROGRAM_NAME, the name that begins the program's messages, PROGRAM_VARIABLE,
// the variable that may name another build of it, and PROGRAM_BUILT, the one built beside the
// suites; the rest of the test support is built once for every program.
#pragma once

#include <string>
#include <string_view>

#include "cases.hpp"
#include "process.hpp"
#include "program.hpp"

namespace testsupport::under_test {

const std::string& name();
// The command that starts it (program_under_test), made the first time it is asked for, so that
// tables made before main may hold it.
const Command& program();

// What a user sees when the program answers `out`, or refuses the input for `why`.
inline Result answer(std::string_view out) { return printed(out); }
inline Result refusal(std::string_view why) { return refused(name(), why); }

// What a user sees when the answer cannot be written.
inline Result not_written() { return refusal("erro ao escrever na saida padrao"); }

}  // namespace testsupport::under_test
