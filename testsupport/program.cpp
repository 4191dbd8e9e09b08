// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

#include "program.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

namespace testsupport {
namespace {

class NameOnFailure : public testing::EmptyTestEventListener {
 public:
  NameOnFailure(const char* variable, std::string program) : variable_(variable), program_(std::move(program)) {}

  void OnTestEnd(const testing::TestInfo& test) override {
    if (test.result() != nullptr && test.result()->Failed()) {
      std::printf("  program under test (%s): %s\n", variable_, program_.c_str());
    }
  }

 private:
  const char* variable_;
  std::string program_;
};

}  // namespace

std::string program_under_test(const char* variable, const char* built) {
  const char* named = std::getenv(variable);
  std::string program = named != nullptr && *named != '\0' ? named : built;
  // Each test file of a suite asks; one notice per failure is enough. The framework owns its
  // listeners and deletes them when the run ends.
  static bool named_on_failure = false;
  if (!std::exchange(named_on_failure, true)) {
    testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<NameOnFailure>(variable, program).release());
  }
  return program;
}

System program_system() {
  static const System system = [] {
    const char* named = std::getenv("TEST_PROGRAM_SYSTEM");
    const std::string_view text = named != nullptr ? named : "";
    if (text == "windows") {
      return System::windows;
    }
    return text == "wasi" ? System::wasi : System::posix;
  }();
  return system;
}

std::string closed_streams_hidden() {
  return program_emulator() == "node"
             ? "Node opens /dev/null in place of a closed standard stream before the program starts"
             : "";
}

std::string program_emulator() {
  const char* emulator = std::getenv("TEST_PROGRAM_EMULATOR");
  return emulator != nullptr ? emulator : "";
}

std::string as_written(std::string_view text) {
  std::string written;
  for (const char c : text) {
    if (c == '\n' && program_system() == System::windows) {
      written += '\r';
    }
    written += c;
  }
  return written;
}

std::string as_meant(std::string_view written) {
  std::string text;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (program_system() != System::windows || written.substr(i, 2) != "\r\n") {
      text += written[i];
    }
  }
  return text;
}

}  // namespace testsupport
