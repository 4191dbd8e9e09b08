// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// POSIX.1-2008 alone, so that the suites build wherever the programs do: no pipe2, mkostemp or
// SOCK_CLOEXEC, and environ declared here, as POSIX asks of a program that uses it. What only some
// systems do is asked of the system at run time (cannot_stage).

#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <utility>

extern "C" char** environ;  // NOLINT(readability-redundant-declaration): POSIX leaves it to the program

namespace testsupport {
namespace {

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  ~Fd() { reset(); }
  [[nodiscard]] int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_ = -1;
};

// Every descriptor of the test's is closed in the child, but those that spawn gives it.
Fd keep_from_children(int fd, const char* what) {
  Fd owned(fd);
  if (owned.get() < 0 || ::fcntl(owned.get(), F_SETFD, FD_CLOEXEC) != 0) {
    fail(what);
  }
  return owned;
}

void set_nonblocking(const Fd& fd) {
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    fail("fcntl O_NONBLOCK");
  }
}

struct Pipe {
  Fd read;
  Fd write;
};

void open_pipe(Pipe& p) {
  std::array<int, 2> fds{};
  if (::pipe(fds.data()) != 0) {
    fail("pipe");
  }
  p.read = keep_from_children(fds[0], "pipe");
  p.write = keep_from_children(fds[1], "pipe");
}

// A child that stops reading must not kill the test with SIGPIPE; the write just fails with EPIPE.
// The child gets the default action back (see spawn), so its own behaviour is the user's.
void ignore_sigpipe() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

class SpawnSetup {
 public:
  SpawnSetup() {
    if (::posix_spawn_file_actions_init(&actions_) != 0 || ::posix_spawnattr_init(&attr_) != 0) {
      fail("posix_spawn setup");
    }
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
};

void check(int rc, const char* what) {
  if (rc != 0) {
    errno = rc;
    fail(what);
  }
}

// Writes as much of `bytes` as `fd` takes without waiting; how much that was.
std::size_t write_some(const Fd& fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // POSIX lets EWOULDBLOCK be another number than EAGAIN; on Linux it is the same one.
      if (errno == EAGAIN || (EWOULDBLOCK != EAGAIN && errno == EWOULDBLOCK)) {
        break;
      }
      fail("write");
    }
    written += static_cast<std::size_t>(n);
  }
  return written;
}

// Writes all of `bytes` before the child runs. On a descriptor that cannot take them all at once
// this fails (EAGAIN) instead of waiting for a reader that has not started.
void write_now(const Fd& fd, std::string_view bytes) {
  if (write_some(fd, bytes) != bytes.size()) {
    errno = EAGAIN;
    fail("writing the input");
  }
}

std::string temp_template() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/testsupport-XXXXXX";
}

// Reads `fd` from its offset to its end.
std::string read_rest(const Fd& fd) {
  std::string rest;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n == 0) {
      return rest;
    }
    if (n < 0 && errno != EINTR) {
      fail("read");
    }
    if (n > 0) {
      rest.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
}

// How many bytes an empty pipe takes before a write to it would have to wait.
std::size_t pipe_capacity() {
  Pipe p;
  open_pipe(p);
  set_nonblocking(p.write);
  const std::string block(65536, 'x');
  std::size_t total = 0;
  std::size_t taken = write_some(p.write, block);
  while (taken != 0) {
    total += taken;
    taken = write_some(p.write, block);
  }
  return total;
}

// A pipe, non-blocking for its writer, already holding all that it can hold but `room` bytes, and
// how many bytes of filler it holds. The filler goes in as one write, as big writes go in whole
// pages, so that the room left is at its end, where a small write can still go.
std::pair<Pipe, std::size_t> tight_pipe(std::size_t room) {
  static const std::size_t capacity = pipe_capacity();
  if (room > capacity) {
    errno = EINVAL;
    fail("room beyond the pipe's capacity");
  }
  std::pair<Pipe, std::size_t> staged{Pipe{}, capacity - room};
  open_pipe(staged.first);
  set_nonblocking(staged.first.write);
  write_now(staged.first.write, std::string(staged.second, '\0'));
  return staged;
}

// Whether a tight pipe with room for `room` bytes takes a write of that many, and refuses whole
// one of a byte more, writing nothing of it.
bool has_room_for_exactly(std::size_t room) {
  const auto [p, filler] = tight_pipe(room);
  const std::string bytes(room + 1, 'y');
  if (write_some(p.write, bytes) != 0) {
    return false;
  }
  return room == 0 || (write_some(p.write, bytes.substr(1)) == room && write_some(p.write, "y") == 0);
}

// The child's standard input (-1 leaves it closed) and, for a pipe, the end the test feeds.
struct Stdin {
  Fd child;
  Fd feed;
};

Stdin open_stdin(const Options& options, std::string_view input) {
  Stdin in;
  switch (options.input) {
    case Input::pipe: {
      Pipe p;
      open_pipe(p);
      in.child = std::move(p.read);
      in.feed = std::move(p.write);
      break;
    }
    case Input::closed:
      break;
    case Input::file: {
      if (options.input_file.empty()) {
        std::string path = temp_template();
        in.child = keep_from_children(::mkstemp(path.data()), "temporary input file");
        if (::unlink(path.c_str()) != 0) {
          fail("unlink");
        }
      } else {
        in.child = keep_from_children(::open(options.input_file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
                                      "input file");
      }
      write_now(in.child, input);
      if (::lseek(in.child.get(), 0, SEEK_SET) != 0) {
        fail("lseek");
      }
      break;
    }
    case Input::failing: {
      std::array<int, 2> fds{};
      if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds.data()) != 0) {
        fail("socketpair");
      }
      in.child = keep_from_children(fds[0], "socketpair");
      const Fd peer = keep_from_children(fds[1], "socketpair");
      set_nonblocking(peer);
      // A byte the peer never reads makes its close a reset: the child gets the input, then an error.
      write_now(in.child, "x");
      write_now(peer, input);
      break;
    }
  }
  return in;
}

// The child's standard output (-1 leaves it closed) and, for a pipe, the end the test reads, with
// how many bytes of filler come first on it.
struct Stdout {
  Fd child;
  Fd read;
  std::size_t filler = 0;
};

Stdout open_stdout(const Options& options) {
  Stdout out;
  switch (options.output) {
    case Output::pipe:
    case Output::no_reader: {
      Pipe p;
      open_pipe(p);
      out.child = std::move(p.write);
      if (options.output == Output::pipe) {
        out.read = std::move(p.read);
      }
      break;
    }
    case Output::dev_full:
      out.child = keep_from_children(::open("/dev/full", O_WRONLY | O_CLOEXEC), "/dev/full");
      break;
    case Output::closed:
      break;
    case Output::file:
      out.child = keep_from_children(
          ::open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), "output file");
      break;
    case Output::tight_pipe: {
      auto [p, filler] = tight_pipe(options.room);
      out.child = std::move(p.write);
      out.read = std::move(p.read);
      out.filler = filler;
      break;
    }
  }
  return out;
}

// Gives the child `fd` as its descriptor `target`, or no `target` at all when `fd` is not open.
void give(posix_spawn_file_actions_t* actions, const Fd& fd, int target) {
  if (fd.get() >= 0) {
    check(::posix_spawn_file_actions_adddup2(actions, fd.get(), target), "adddup2");
  } else {
    check(::posix_spawn_file_actions_addclose(actions, target), "addclose");
  }
}

std::string joined(const Command& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// One line of TEST_STARTS_FILE (see run in process.hpp), when it names a file.
void count_start(std::string_view kind, const Command& words) {
  const char* file = std::getenv("TEST_STARTS_FILE");
  if (file == nullptr || *file == '\0') {
    return;
  }
  std::string line = std::string(kind) + " " + joined(words);
  std::replace(line.begin(), line.end(), '\n', ' ');
  line += '\n';
  const Fd starts(::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (starts.get() < 0 || ::write(starts.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    fail("TEST_STARTS_FILE");
  }
}

// Starts `command` with `args`, its standard input, output and error each a descriptor of the
// test's (closed in the child where that one is not open), or the test's own stream (nullptr).
pid_t spawn(const Command& command, const std::vector<std::string>& args, const std::array<const Fd*, 3>& streams) {
  SpawnSetup setup;
  for (int target = 0; target < 3; ++target) {
    if (const Fd* fd = streams.at(static_cast<std::size_t>(target)); fd != nullptr) {
      give(&setup.actions_, *fd, target);
    }
  }

  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  check(::posix_spawnattr_setsigdefault(&setup.attr_, &defaults), "setsigdefault");
  check(::posix_spawnattr_setflags(&setup.attr_, POSIX_SPAWN_SETSIGDEF), "setflags");

  std::vector<std::string> words = command;
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv(words.size() + 1, nullptr);
  // w.data() must give a char*, which a const w's does not.
  // cppcheck-suppress constParameterReference
  std::transform(words.begin(), words.end(), argv.begin(), [](std::string& w) { return w.data(); });

  count_start("start", command);
  pid_t pid = 0;
  check(::posix_spawnp(&pid, command.at(0).c_str(), &setup.actions_, &setup.attr_, argv.data(), environ),
        command.at(0).c_str());
  return pid;
}

// Reads whatever is ready on `from` into `to`; closes `from` at its end.
void drain(Fd& from, std::string& to) {
  std::array<char, 65536> buffer{};
  const ssize_t n = ::read(from.get(), buffer.data(), buffer.size());
  if (n > 0) {
    to.append(buffer.data(), static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    from.reset();
  }
}

// Writes what the pipe takes of the rest of `input`; closes `to` once all is sent, or once the
// child has closed its end.
void feed(Fd& to, std::string_view input, std::size_t& sent) {
  const ssize_t n = ::write(to.get(), input.data() + sent, input.size() - sent);
  if (n > 0) {
    sent += static_cast<std::size_t>(n);
  }
  if (sent == input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    to.reset();
  }
}

using Clock = std::chrono::steady_clock;

Clock::time_point deadline() { return Clock::now() + std::chrono::seconds(run_timeout()); }

// The milliseconds left until `deadline`, for poll: 0 once it has passed.
int left(Clock::time_point deadline) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, 60'000));
}

int wait_for(pid_t pid) {
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      fail("waitpid");
    }
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Ends `pid`, a run of `name` that has outlived its `seconds`, and fails the run, saying so.
[[noreturn]] void hung(pid_t pid, const std::string& name, int seconds = run_timeout()) {
  ::kill(pid, SIGKILL);
  (void)wait_for(pid);
  throw std::runtime_error(name + " did not exit within " + std::to_string(seconds) +
                           " s, and was killed (TEST_PROGRAM_TIMEOUT gives a run more seconds)");
}

// The status of `pid`, which has closed its standard output and error, once it exits; no later
// than `by`, `seconds` after its start.
int wait_for(pid_t pid, Clock::time_point by, const std::string& name, int seconds = run_timeout()) {
  for (;;) {
    int wstatus = 0;
    const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) {
      return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    if (done < 0 && errno != EINTR) {
      fail("waitpid");
    }
    const int ms = left(by);
    if (ms == 0) {
      hung(pid, name, seconds);
    }
    (void)::poll(nullptr, 0, std::min(ms, 10));
  }
}

// A socket closed with data its owner never read: does its peer's next read fail?
std::string probe_failing_socket() {
  std::array<int, 2> fds{};
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds.data()) != 0) {
    fail("socketpair");
  }
  const Fd reader(fds[0]);
  Fd peer(fds[1]);
  write_now(reader, "x");
  write_now(peer, "y");
  peer.reset();
  std::array<char, 2> buffer{};
  const ssize_t first = ::read(reader.get(), buffer.data(), buffer.size());
  const ssize_t second = ::read(reader.get(), buffer.data(), buffer.size());
  if (first == 1 && second < 0) {
    return "";
  }
  return "this system ends the input of a reader whose socket was closed with unread data, "
         "instead of failing the read";
}

std::string probe_dev_full() {
  const Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (full.get() < 0 || ::write(full.get(), "x", 1) >= 0 || errno != ENOSPC) {
    return "this system has no /dev/full that refuses every write";
  }
  return "";
}

std::string probe_tight_pipe() {
  constexpr std::array<std::size_t, 3> rooms{0, 1, 31};
  if (std::all_of(rooms.begin(), rooms.end(), has_room_for_exactly)) {
    return "";
  }
  return "this system's pipes do not refuse whole a write that a full non-blocking pipe has no room for";
}

std::string probe_unread_input() {
  const TempName name;
  const Fd file = keep_from_children(::open(name.path().c_str(), O_RDWR | O_CLOEXEC), "probe file");
  write_now(file, "ab c");
  if (::lseek(file.get(), 0, SEEK_SET) != 0) {
    fail("lseek");
  }
  // As a program reads a token: one byte too far, given back with ungetc, then the flush of every
  // stream that exit does.
  FILE* stream = ::fdopen(::dup(file.get()), "r");
  if (stream == nullptr) {
    fail("fdopen");
  }
  const bool read = std::getc(stream) == 'a' && std::ungetc(std::getc(stream), stream) == 'b';
  const bool flushed = std::fflush(stream) == 0;
  const bool given_back = ::lseek(file.get(), 0, SEEK_CUR) == 1;
  (void)std::fclose(stream);
  if (read && flushed && given_back) {
    return "";
  }
  return "this system's C library does not give unread input back to a file when a program exits";
}

}  // namespace

std::string unread_input_lost() {
  static const std::string answer = probe_unread_input();
  return answer;
}

// Each answer is asked for once; a function's static is made once even when tests run on threads.
std::string cannot_stage(Input kind) {
  if (kind == Input::failing) {
    static const std::string answer = probe_failing_socket();
    return answer;
  }
  return "";
}

std::string cannot_stage(Output kind) {
  if (kind == Output::dev_full) {
    static const std::string answer = probe_dev_full();
    return answer;
  }
  if (kind == Output::tight_pipe) {
    static const std::string answer = probe_tight_pipe();
    return answer;
  }
  return "";
}

TempName::TempName() : path_(temp_template()) {
  const Fd created(::mkstemp(path_.data()));
  if (created.get() < 0) {
    fail("temporary file");
  }
}

TempName::~TempName() { ::unlink(path_.c_str()); }

int run_timeout() {
  static const int seconds = [] {
    const char* text = std::getenv("TEST_PROGRAM_TIMEOUT");
    const long n = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return n >= 1 && n <= 86'400 ? static_cast<int>(n) : 60;
  }();
  return seconds;
}

Result run(const Command& command, std::string_view input, const Options& options) {
  ignore_sigpipe();
  const int seconds = options.timeout > 0 ? options.timeout : run_timeout();
  const Clock::time_point by = Clock::now() + std::chrono::seconds(seconds);
  Stdin in = open_stdin(options, input);
  Stdout out = open_stdout(options);
  Pipe err;
  open_pipe(err);
  const pid_t pid = spawn(command, options.args, {&in.child, &out.child, &err.write});
  out.child.reset();
  err.write.reset();
  // The file's offset, shared with the child, is kept to read what the child left.
  if (options.input != Input::file) {
    in.child.reset();
  }
  // A tight pipe is read only once the child has gone: reading would make it room.
  Fd tight;
  if (options.output == Output::tight_pipe) {
    tight = std::move(out.read);
  }

  if (in.feed.get() >= 0) {
    set_nonblocking(in.feed);
  }
  if (input.empty()) {
    in.feed.reset();
  }
  Result result;
  std::size_t sent = 0;
  while (in.feed.get() >= 0 || out.read.get() >= 0 || err.read.get() >= 0) {
    std::array<pollfd, 3> fds{{{in.feed.get(), POLLOUT, 0}, {out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}}};
    const int ms = left(by);
    if (ms == 0) {
      hung(pid, joined(command), seconds);
    }
    if (::poll(fds.data(), fds.size(), ms) < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("poll");
    }
    if (fds[0].revents != 0) {
      feed(in.feed, input, sent);
    }
    if (fds[1].revents != 0) {
      drain(out.read, result.out);
    }
    if (fds[2].revents != 0) {
      drain(err.read, result.err);
    }
  }
  result.status = wait_for(pid, by, joined(command), seconds);
  if (tight.get() >= 0) {
    result.out = read_rest(tight).substr(out.filler);
  }
  if (options.output == Output::file) {
    result.out = read_rest(Fd(::open(options.output_file.c_str(), O_RDONLY | O_CLOEXEC)));
  }
  // What the child left unread lies from the shared offset to the end of the file.
  if (options.input == Input::file) {
    result.unread = read_rest(in.child);
  }
  return result;
}

namespace {

// One end of a FIFO, opened without waiting for the other.
Fd open_fifo(const std::string& path, int flags) {
  return keep_from_children(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC), path.c_str());
}

// The writing end of the FIFO `path`, once the server `pid`, which answers on `answers`, has it
// open for reading; no later than `by`.
Fd open_writer(const std::string& path, int answers_fd, pid_t pid, const std::string& name, Clock::time_point by) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      return keep_from_children(fd, path.c_str());
    }
    if (errno != ENXIO && errno != EINTR) {
      fail(path.c_str());
    }
    pollfd answers{answers_fd, POLLIN, 0};
    if (::poll(&answers, 1, 0) > 0) {
      throw std::runtime_error(name + " ended, or answered, before it opened the run's input");
    }
    if (left(by) == 0) {
      hung(pid, name);
    }
    const timespec pause{0, 50'000};
    ::nanosleep(&pause, nullptr);
  }
}

// Adds to `answer` what the server `name` has answered so far on `answers`.
void read_answer(int answers, std::string& answer, const std::string& name) {
  std::array<char, 16> buffer{};
  const ssize_t n = ::read(answers, buffer.data(), buffer.size());
  if (n == 0) {
    throw std::runtime_error(name + " ended before it answered");
  }
  if (n > 0) {
    answer.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

// The exit status in a server's whole answer, `answer`: digits, then a newline.
int status_in(const std::string& answer, const std::string& name) {
  const std::string digits = answer.substr(0, answer.size() - 1);
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(digits) > 255) {
    throw std::runtime_error(name + " answered " + visible(answer) + ", not an exit status");
  }
  return std::stoi(digits);
}

}  // namespace

Server::Server(const Command& server, const std::string& program)
    : name_(joined(server) + " " + program), program_(program), folder_(temp_template()) {
  ignore_sigpipe();
  if (::mkdtemp(folder_.data()) == nullptr) {
    fail("temporary folder");
  }
  for (const char* stream : {"/in", "/out", "/err"}) {
    if (::mkfifo((folder_ + stream).c_str(), 0600) != 0) {
      fail("mkfifo");
    }
  }
  Pipe requests;
  open_pipe(requests);
  Pipe answers;
  open_pipe(answers);
  Command words = server;
  words.push_back(folder_);
  words.push_back(program);
  pid_ = spawn(words, {}, {&requests.read, &answers.write, nullptr});
  requests_ = requests.write.release();
  answers_ = answers.read.release();
}

Server::~Server() {
  // The end of its requests ends the server.
  ::close(requests_);
  try {
    (void)wait_for(pid_, deadline(), name_);
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): it was killed, which is all that is left to do
  }
  ::close(answers_);
  for (const char* stream : {"/in", "/out", "/err"}) {
    ::unlink((folder_ + stream).c_str());
  }
  ::rmdir(folder_.c_str());
}

Result Server::run(std::string_view input, const std::vector<std::string>& args) {
  const Clock::time_point by = deadline();
  count_start("serve", {program_});
  // Both ends of the output's and the error's FIFOs are held here until the server has answered:
  // its opens for writing then find a reader and never wait, and their ends are seen only once the
  // server has closed them.
  Fd out = open_fifo(folder_ + "/out", O_RDONLY);
  Fd out_held = open_fifo(folder_ + "/out", O_WRONLY);
  Fd err = open_fifo(folder_ + "/err", O_RDONLY);
  Fd err_held = open_fifo(folder_ + "/err", O_WRONLY);

  std::string request = std::to_string(args.size()) + '\0';
  for (const std::string& arg : args) {
    request += arg + '\0';
  }
  if (::write(requests_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    throw std::runtime_error(name_ + " takes no more requests: it has ended");
  }
  // The input's FIFO opens for writing once the server has it open for reading, as a pipe's end
  // would be; its end is then the end of the input.
  Fd in = open_writer(folder_ + "/in", answers_, pid_, name_, by);
  if (input.empty()) {
    in.reset();
  }
  Result result;
  std::string answer;
  std::size_t sent = 0;
  while (answer.empty() || answer.back() != '\n') {
    std::array<pollfd, 4> fds{
        {{in.get(), POLLOUT, 0}, {out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}, {answers_, POLLIN, 0}}};
    const int ms = left(by);
    if (ms == 0) {
      hung(pid_, name_);
    }
    if (::poll(fds.data(), fds.size(), ms) < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("poll");
    }
    if (fds[0].revents != 0) {
      feed(in, input, sent);
    }
    if (fds[1].revents != 0) {
      drain(out, result.out);
    }
    if (fds[2].revents != 0) {
      drain(err, result.err);
    }
    if (fds[3].revents != 0) {
      read_answer(answers_, answer, name_);
    }
  }
  // The program has exited: what it did not read is lost, as from a pipe, and what it wrote is all
  // there is to read.
  in.reset();
  out_held.reset();
  err_held.reset();
  result.out += read_rest(out);
  result.err += read_rest(err);
  result.status = status_in(answer, name_);
  return result;
}

std::string visible(std::string_view bytes) {
  constexpr std::size_t shown = 160;
  std::string text = "\"";
  for (const char c : bytes.substr(0, shown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      text += "\\n";
    } else if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      static constexpr std::string_view hex = "0123456789abcdef";
      text += "\\x";
      text += hex[byte >> 4U];
      text += hex[byte & 0xfU];
    } else {
      text += c;
    }
  }
  text += '"';
  if (bytes.size() > shown) {
    text += "... (" + std::to_string(bytes.size()) + " bytes)";
  }
  return text;
}

void PrintTo(const Result& result, std::ostream* os) {
  *os << "{out " << visible(result.out) << ", err " << visible(result.err) << ", status " << result.status;
  if (!result.unread.empty()) {
    *os << ", unread " << visible(result.unread);
  }
  *os << "}";
}

}  // namespace testsupport
