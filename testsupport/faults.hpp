// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Fails a system call of a program the real way, with strace's fault injection, as a failing disk
// or network file system would: a read of standard input, or a write or the close of standard
// output, each on the file that the stream is.
#pragma once

#include <string>
#include <string_view>

#include "process.hpp"

namespace testsupport {

enum class Call { read, write, close };

// Why faults cannot be injected into the programs under test here, or empty when they can. strace
// must be installed and able to trace (ptrace, which a container may refuse), and the programs
// must run natively, or under Node's WASI, which makes each call a program asks of it on the
// program's own file: under an emulator strace would fail the emulator's calls, not the program's.
std::string cannot_inject();

// Runs `program` under strace, its standard input a file holding `input` and its standard output a
// file, and fails with EIO every `call` on the file that the call concerns: standard input's for a
// read (read or readv), standard output's for a write (write or writev) or a close. The result is
// the program's, as run() gives it, with `out` what the output file holds afterwards.
Result run_failing(Call call, const std::string& program, std::string_view input);

}  // namespace testsupport
