// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Runs a program as its own process, the way a user's shell would, and collects what it shows.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Where the child's standard output goes:
// - pipe: a pipe the test drains while the child runs;
// - dev_full, closed: a full device, or no standard output at all, so that the first write fails;
// - file: the regular file `output_file`; the run's `out` is what it holds once the child exits;
// - tight_pipe: a non-blocking pipe with room for only `room` bytes, read once the child exits, so
//   that an answer written in pieces would leave its first pieces there;
// - no_reader: a pipe whose reading end is closed before the child starts.
enum class Output { pipe, dev_full, closed, file, tight_pipe, no_reader };
// Where the child's standard input comes from:
// - pipe: the input, fed while the child runs; what it leaves unread is lost, as in a shell pipeline;
// - closed: no standard input at all, so the first read fails;
// - file: a regular file holding the input (`input_file`, or one without a name); the run reports
//   what the child left unread, which is what a program reading the same file next, as in
//   `(parkfee; cat) < file`, would get;
// - failing: a stream socket that delivers the input, then fails the next read (ECONNRESET).
enum class Input { pipe, closed, file, failing };

// Each member has an initializer of its own, {} too: the suites name only the options they change,
// and a member left out without one is a warning (-Wmissing-field-initializers).
// NOLINTBEGIN(readability-redundant-member-init)
struct Options {
  std::vector<std::string> args{};
  Output output = Output::pipe;
  Input input = Input::pipe;
  std::string output_file{};
  std::string input_file{};
  std::size_t room = 0;
  // Seconds the run may take, where not run_timeout(): more for an input of megabytes.
  int timeout = 0;
};
// NOLINTEND(readability-redundant-member-init)

struct Result {
  std::string out;
  std::string err;
  // The exit status, or 128 plus the signal number when a signal ended the child, as a shell says it.
  int status = 0;
  // With Input::file, the bytes after the file offset the child left behind; else always empty.
  std::string unread;

  friend bool operator==(const Result&, const Result&) = default;
};

// The words that start a program, before the arguments of a run: its path (or a name looked up in
// PATH) alone, or an emulator's command line and then the program's path, always the last word.
using Command = std::vector<std::string>;

// Starts `command` and feeds `input` to its standard input while draining its standard output and
// error, so that inputs and outputs of any size neither deadlock nor block. Input that the program
// leaves unread is dropped when it exits, but from a file (Input::file), where the run reports it.
// A program that has not exited within run_timeout() is killed, and the run throws, saying so.
//
// Every start is counted where TEST_STARTS_FILE names a file: it gets one line per start, "start"
// and the words of the command, or, for a run that a Server made, "serve" and the program's path,
// each line appended by a single write to the file opened for appending, so that the lines of
// tests that run at the same time never mix.
Result run(const Command& command, std::string_view input, const Options& options = {});
inline Result run(const std::string& program, std::string_view input, const Options& options = {}) {
  return run(Command{program}, input, options);
}

// How long a run may take: TEST_PROGRAM_TIMEOUT seconds when it names a whole number of them, else 60,
// room enough for a start under qemu or wine on a busy machine; a hung program then fails its test
// within a minute instead of holding the whole run.
int run_timeout();

// One process that runs many cases of a program, each as if it were a start of its own: `server`
// (a command such as `node wasi-serve.mjs`) is started once, with a folder and the program's path
// as its arguments, and takes one request per run on its standard input: the count of the run's
// arguments, then each argument, every one ended by a NUL byte. It runs the program afresh on the
// three FIFOs in that folder, `in`, `out` and `err`, as its standard streams, closes them, and
// answers on its standard output with the exit status and a newline. Each run is then what run()
// gives with pipes; a server that ends, answers anything else, or has not answered within
// run_timeout() fails the run at once (it throws), and is killed.
class Server {
 public:
  Server(const Command& server, const std::string& program);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();
  Result run(std::string_view input, const std::vector<std::string>& args = {});

 private:
  std::string name_;
  std::string program_;
  std::string folder_;
  int requests_ = -1;
  int answers_ = -1;
  pid_t pid_ = -1;
};

// Why this system cannot stage `kind` as described above, or empty when it can. Each is asked of
// the system once, the first time a test needs it:
// - Input::failing: a socket closed with data its owner never read must fail its peer's next read
//   (Linux does; the BSDs and macOS give an end of file instead);
// - Output::dev_full: /dev/full must exist and refuse every write (macOS has none);
// - Output::tight_pipe: a write to a full non-blocking pipe must fail whole, writing nothing.
std::string cannot_stage(Input kind);
std::string cannot_stage(Output kind);

// Why a program on this system loses the input it read ahead and left unread when it exits, even
// from a regular file, or empty when its C library gives it back. A C library that follows POSIX
// moves the file back to the first byte unread when it flushes an input stream, as glibc and musl
// do for every stream at exit; the C library of the test itself is asked whether its fflush does.
std::string unread_input_lost();

// A name for a file of the test's own, free until the object goes, when the file is removed.
class TempName {
 public:
  TempName();
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;
  ~TempName();
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Shows bytes readably in failure messages: escapes what is not printable, and cuts long texts.
std::string visible(std::string_view bytes);

void PrintTo(const Result& result, std::ostream* os);

}  // namespace testsupport
