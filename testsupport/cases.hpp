// Tables of cases for parameterized tests of a program: an input and the result a user must see.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "process.hpp"

namespace testsupport {

struct Case {
  const char* name;
  std::string input;
  Result expected;
};

// Keeps test listings short: the input itself may be megabytes.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

inline std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// A run that succeeds: exactly these bytes on standard output, nothing on standard error.
inline Result printed(std::string out) { return {std::move(out), "", 0}; }

// A run that fails: nothing on standard output, one diagnostic line, status 1.
inline Result refused(std::string_view program, std::string_view why) {
  return {"", std::string(program) + ": " + std::string(why) + "\n", 1};
}

}  // namespace testsupport
