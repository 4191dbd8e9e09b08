// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Which build of a program a suite runs: the one built beside it, or any other that a variable names.
#pragma once

#include <string>

namespace testsupport {

// The program named by the environment variable `variable` when it is set and not empty (a path, or
// a name looked up in PATH), else `built`. Every failing test then says which program it ran, since
// a suite may be run against an installed, packaged or cross-built program.
std::string program_under_test(const char* variable, const char* built);

}  // namespace testsupport
