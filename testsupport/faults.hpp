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

// Why `call` cannot be failed in the programs under test here, or empty when it can. strace must
// be installed and able to trace (ptrace, which a container may refuse), and the programs must run
// natively or under an emulator that makes their calls on their files as they ask for them:
// qemu-user and Node's WASI do; wine does for reads and writes, not for a close.
std::string cannot_inject(Call call);

// Runs `program` (its command: see process.hpp) under strace, its standard input a file holding `input` and its
// standard output a file, and fails with EIO every `call` on the file that the call concerns: standard input's for a
// read (read or readv), standard output's for a write (write or writev) or a close. The result is
// the program's, as run() gives it, with `out` what the output file holds afterwards.
Result run_failing(Call call, const Command& program, std::string_view input);

}  // namespace testsupport
