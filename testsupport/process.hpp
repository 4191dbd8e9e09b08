// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Runs a program as its own process, the way a user's shell would, and collects what it shows.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Where the child's standard output goes; the failing kinds prove that write errors are reported.
enum class Output { pipe, dev_full, closed };
// Where the child's standard input comes from:
// - pipe: the input, fed while the child runs; what it leaves unread is lost, as in a shell pipeline;
// - closed: no standard input at all, so the first read fails;
// - file: a regular file holding the input; the run reports what the child left unread, which is
//   what a program reading the same file next, as in `(parkfee; cat) < file`, would get;
// - failing: a stream socket that delivers the input, then fails the next read (ECONNRESET).
enum class Input { pipe, closed, file, failing };

struct Options {
  std::vector<std::string> args{};
  Output output = Output::pipe;
  Input input = Input::pipe;
};

struct Result {
  std::string out;
  std::string err;
  // The exit status, or 128 plus the signal number when a signal ended the child, as a shell says it.
  int status = 0;
  // With Input::file, the bytes after the file offset the child left behind; else always empty.
  std::string unread;

  friend bool operator==(const Result&, const Result&) = default;
};

// Starts `program` (a path, or a name looked up in PATH) and feeds `input` to its standard input
// while draining its standard output and error, so that inputs and outputs of any size neither
// deadlock nor block. Input that the program leaves unread is dropped when it exits.
Result run(const std::string& program, std::string_view input, const Options& options = {});

// Shows bytes readably in failure messages: escapes what is not printable, and cuts long texts.
std::string visible(std::string_view bytes);

void PrintTo(const Result& result, std::ostream* os);

}  // namespace testsupport
