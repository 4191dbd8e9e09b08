// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Which build of a program a suite runs: the one built beside it, or any other that a variable names.
#pragma once

#include <string>
#include <string_view>

#include "process.hpp"

namespace testsupport {

// The program named by the environment variable `variable` when it is set and not empty (a path, or
// a name looked up in PATH), else `built`, as the command that starts it: the words of
// TEST_PROGRAM_LAUNCHER first, where they name an emulator (set by testsupport/under-emulator, one
// word per line), then the program. Every failing test then says which program it ran, since a
// suite may be run against an installed, packaged or cross-built program.
Command program_under_test(const char* variable, const char* built);

// The command that serves many runs of a program under test in one process (see Server in
// process.hpp), as TEST_PROGRAM_SERVER names it, one word per line; empty where each run is a
// start of its own.
Command program_server();

// The system that the programs under test are built for, as TEST_PROGRAM_SYSTEM says (set by
// testsupport/under-emulator), else a POSIX one:
// - windows: Windows builds, run under wine. Their C runtime writes each "\n" to standard output
//   and error as "\r\n": printed() and refused() in cases.hpp and the random-input contract
//   expect it so.
// - wasi: WebAssembly programs run by a WASI runtime. WASI has no signals: a write to a pipe with
//   no reader fails with EPIPE, as on Windows, and is reported.
// A case that cannot hold on that system is skipped, with its reason.
enum class System { posix, windows, wasi };
System program_system();

// Why the programs under test cannot be given a closed standard stream, or empty when they can.
// Node opens /dev/null in place of any of the three that is closed before the program starts, so
// under its WASI a program reads an empty input and writes to nothing, and sees no error.
std::string closed_streams_hidden();

// The emulator that runs the programs under test, as TEST_PROGRAM_EMULATOR names it (set by
// testsupport/under-emulator: wine, qemu-aarch64, node, ...), or empty when they run natively.
std::string program_emulator();

// `text` as the program under test writes it: each "\n" as its newline.
std::string as_written(std::string_view text);

// The inverse of as_written: what the program meant by `written`, each of its newlines as "\n".
std::string as_meant(std::string_view written);

}  // namespace testsupport
