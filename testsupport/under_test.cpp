// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

#include "under_test.hpp"

#include <string>

#include "process.hpp"
#include "program.hpp"

namespace testsupport::under_test {

const std::string& name() {
  static const std::string program_name = PROGRAM_NAME;
  return program_name;
}

const Command& program() {
  static const Command command = program_under_test(PROGRAM_VARIABLE, PROGRAM_BUILT);
  return command;
}

}  // namespace testsupport::under_test
