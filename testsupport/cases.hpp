// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Tables of cases for parameterized tests of a program: an input and the result a user must see.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"
#include "program.hpp"

namespace testsupport {

struct Case {
  const char* name;
  std::string input;
  Result expected;
};

// Keeps test listings short: the input itself may be megabytes.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

inline std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// A run that succeeds: exactly these bytes on standard output (with the program's newlines),
// nothing on standard error.
inline Result printed(std::string_view out) { return {as_written(out), "", 0, ""}; }

// A run that fails: nothing on standard output, one diagnostic line, status 1.
inline Result refused(std::string_view program, std::string_view why) {
  return {"", as_written(std::string(program) + ": " + std::string(why) + "\n"), 1, ""};
}

// The same run, from a regular file that still holds `unread` after the program has exited.
inline Result leaving(Result result, std::string unread) {
  result.unread = std::move(unread);
  return result;
}

// Runs `c`, its standard input of the kind `input`, and expects what the case says a user sees.
// Windows' C runtime keeps the input it read ahead when the program exits, and does not move a
// file back to the first byte left unread: there a case that expects unread input is skipped.
inline void check(const std::string& program, const Case& c, Input input = Input::pipe) {
  if (windows_program() && !c.expected.unread.empty()) {
    GTEST_SKIP() << "Windows' C runtime does not give unread input back to the file at exit";
  }
  EXPECT_EQ(run(program, c.input, {.input = input}), c.expected);
}

inline bool is_one_of(std::string_view text, const std::vector<std::string>& allowed) {
  return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

// Every refusal a program may give for bad input: each value it reads, with each reason.
inline std::vector<std::string> input_refusals(std::string_view program, const std::vector<std::string>& values) {
  static constexpr std::array<std::string_view, 3> reasons{"a entrada terminou", "nao e um numero inteiro",
                                                           "fora do intervalo de 32 bits"};
  std::vector<std::string> lines;
  for (const std::string& value : values) {
    std::transform(reasons.begin(), reasons.end(), std::back_inserter(lines),
                   [&](std::string_view why) { return refused(program, value + ": " + std::string(why)).err; });
  }
  return lines;
}

// Whether `text` is one decimal integer as "%d" writes it (no plus sign, no leading zero, no "-0"),
// then a newline.
inline bool is_decimal_line(std::string_view text) {
  if (text.size() < 2 || text.back() != '\n') {
    return false;
  }
  std::string_view digits = text.substr(0, text.size() - 1);
  if (digits.front() == '-') {
    digits.remove_prefix(1);
    if (digits == "0") {
      return false;
    }
  }
  if (digits.empty() || (digits.front() == '0' && digits.size() > 1)) {
    return false;
  }
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace testsupport
