// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// The standard streams failing under a program, tested alike for every program: its output full,
// closed, without a reader or with room for part of the answer; each call on the streams failing;
// its input breaking part-way, a regular file, or closed; and arguments it must ignore. The tests
// are in stream_faults.cpp, built once and linked into each program's test program by
// add_program_tests; each program's test file gives only its rows, with INSTANTIATE_TEST_SUITE_P:
//
//   FailingOutput  an input per shape of answer
//   FailingCall    a Fault per call, with what the user sees when it fails
//   TightPipe      a Case per shape of answer, combined with every Room
//   FailingInput   Cases whose input the stream breaks after, with where the break is reported
//   FromFile       Cases read from a regular file, with what they leave unread
//   ClosedInput    the refusal for a closed standard input
//   Arguments      Cases that every list of ignored arguments must leave as they are
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "cases.hpp"
#include "process.hpp"

namespace testsupport {

// A failed write must never look like success, whichever answer was being written.
class FailingOutput : public testing::TestWithParam<std::string> {};

// Each call on the standard streams failing the real way: a failed read is a read error; a failed
// write, or a failed close, where some file systems report a write that failed, is an answer not
// written, though the close comes after the answer is in the file.
class FailingCall : public testing::TestWithParam<Fault> {};

// An answer goes out whole or not at all, even to a non-blocking pipe with room for only part of it.
class TightPipe : public testing::TestWithParam<std::tuple<Case, Room>> {};

// Standard input that breaks part-way: what was read must not pass for a whole token, nor the error
// for the end of the input. Once the answer is known, nothing more is read to fail.
class FailingInput : public testing::TestWithParam<Case> {};

// From a regular file, the program takes only what it needs: the next reader of the same file, as
// in `(parkfee; cat) < file`, gets the rest.
class FromFile : public testing::TestWithParam<Case> {};

// No standard input at all is a read error, not an empty input.
class ClosedInput : public testing::TestWithParam<Result> {};

// The programs take no options and ignore their arguments, whatever they look like.
class Arguments : public testing::TestWithParam<Case> {};

}  // namespace testsupport
