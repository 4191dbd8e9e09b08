// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

#include "program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

namespace testsupport {
namespace {

// Turns environment variables into the commands and settings the suites run by, and translates
// newlines between the test's form and the program's. program_under_test() puts the launcher words
// before the program's path and, on its first call, registers a listener that prints that command
// after each failed test. program_system() reads its variable once and keeps the answer, on which
// as_written() and as_meant() both branch, so a later change to the environment has no effect on
// them.
class NameOnFailure : public testing::EmptyTestEventListener {
 public:
  NameOnFailure(const char* variable, Command command) : variable_(variable), command_(std::move(command)) {}

  void OnTestEnd(const testing::TestInfo& test) override {
    if (test.result() != nullptr && test.result()->Failed()) {
      std::printf("  program under test (%s): %s\n", variable_, command_.back().c_str());
      if (command_.size() > 1) {
        std::string launcher;
        for (std::size_t i = 0; i + 1 < command_.size(); ++i) {
          launcher += (i == 0 ? "" : " ") + command_[i];
        }
        std::printf("  started by (TEST_PROGRAM_LAUNCHER): %s\n", launcher.c_str());
      }
    }
  }

 private:
  // Kept as a bare pointer, so the name must outlive the listener, as a string literal does.
  const char* variable_;
  Command command_;
};

// The words of the environment variable `variable`, one per line.
Command words_of(const char* variable) {
  const char* text = std::getenv(variable);
  Command words;
  // An unset variable gives no words. An empty line between others becomes an empty word, but a
  // final newline adds none: "a\n\nb\n" gives "a", "" and "b".
  for (std::string_view rest = text != nullptr ? text : ""; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    words.emplace_back(rest.substr(0, end));
    // A last line without a newline has nothing after it to skip, and remove_prefix() must not go
    // past the end.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return words;
}

}  // namespace

Command program_under_test(const char* variable, const char* built) {
  const char* named = std::getenv(variable);
  Command command = words_of("TEST_PROGRAM_LAUNCHER");
  command.emplace_back(named != nullptr && *named != '\0' ? named : built);
  // Each test file of a suite asks; one notice per failure is enough. The framework owns its
  // listeners and deletes them when the run ends.
  static bool named_on_failure = false;
  if (!std::exchange(named_on_failure, true)) {
    testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<NameOnFailure>(variable, command).release());
  }
  return command;
}

Command program_server() { return words_of("TEST_PROGRAM_SERVER"); }

System program_system() {
  static const System system = [] {
    const char* named = std::getenv("TEST_PROGRAM_SYSTEM");
    const std::string_view text = named != nullptr ? named : "";
    if (text == "windows") {
      return System::windows;
    }
    // Any other value, a misspelt one included, counts as posix.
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
    // Drops a "\r" only where "\n" follows: "a\r\r\nb" becomes "a\r\nb".
    if (program_system() != System::windows || written.substr(i, 2) != "\r\n") {
      text += written[i];
    }
  }
  return text;
}

}  // namespace testsupport
