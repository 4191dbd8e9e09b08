// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

#include "stream_faults.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "cases.hpp"
#include "faults.hpp"
#include "process.hpp"
#include "program.hpp"
#include "under_test.hpp"

namespace testsupport {
namespace {

using under_test::not_written;
using under_test::program;

TEST_P(FailingOutput, FullDeviceIsReported) {
  if (const std::string why = cannot_stage(Output::dev_full); !why.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(run(program(), GetParam(), {.output = Output::dev_full}), not_written());
}

TEST_P(FailingOutput, ClosedOutputIsReported) {
  if (const std::string why = closed_streams_hidden(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(run(program(), GetParam(), {.output = Output::closed}), not_written());
}

// On Unix a pipe with no reader ends its writer by SIGPIPE, silently, as it ends any filter;
// Windows and WASI have no such signal, and there the failed write is reported.
TEST_P(FailingOutput, NoReaderEndsTheRunAsAnyFilter) {
  const Result expected = program_system() == System::posix ? Result{"", "", 128 + SIGPIPE, ""} : not_written();
  EXPECT_EQ(run(program(), GetParam(), {.output = Output::no_reader}), expected);
}

TEST_P(FailingCall, IsReported) { check(program(), GetParam()); }

TEST_P(TightPipe, TakesTheAnswerWholeOrNotAtAll) {
  const auto& [c, room] = GetParam();
  check_tight(program(), c, room, not_written());
}

TEST_P(FailingInput, IsReportedWhereItStrikes) { check(program(), GetParam(), Input::failing); }

TEST_P(FromFile, LeavesTheRestUnread) { check(program(), GetParam(), Input::file); }

TEST_P(ClosedInput, IsAReadError) {
  if (const std::string why = closed_streams_hidden(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(run(program(), "", {.input = Input::closed}), GetParam());
}

TEST_P(Arguments, ChangeNothing) {
  const std::vector<std::vector<std::string>> lists{{"--help"}, {"-x", "7"}, {"1", "2", "3"}, {"lisboa"}};
  for (const std::vector<std::string>& args : lists) {
    EXPECT_EQ(run(program(), GetParam().input.text(), {.args = args}), GetParam().expected)
        << "with " << args.size() << " arguments";
  }
}

}  // namespace
}  // namespace testsupport
