// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <system_error>
#include <utility>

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
  void reset() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

void open_pipe(Pipe& p) {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
    fail("pipe2");
  }
  p.read = Fd(fds[0]);
  p.write = Fd(fds[1]);
}

// A child that stops reading must not kill the test with SIGPIPE; the write just fails with EPIPE.
// The child gets the default action back (see spawn), so its own behaviour is the user's.
void ignore_sigpipe() {
  struct sigaction action {};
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

// Writes all of `bytes` before the child runs. On a descriptor that cannot take them all at once
// this fails (EAGAIN) instead of waiting for a reader that has not started.
void write_now(const Fd& fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("writing the input");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The child's standard input (-1 leaves it closed) and, for a pipe, the end the test feeds.
struct Stdin {
  Fd child;
  Fd feed;
};

Stdin open_stdin(Input kind, std::string_view input) {
  Stdin in;
  switch (kind) {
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
      const char* tmp = std::getenv("TMPDIR");
      std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/stdin-XXXXXX";
      in.child = Fd(::mkostemp(path.data(), O_CLOEXEC));
      if (in.child.get() < 0 || ::unlink(path.c_str()) != 0) {
        fail("temporary input file");
      }
      write_now(in.child, input);
      if (::lseek(in.child.get(), 0, SEEK_SET) != 0) {
        fail("lseek");
      }
      break;
    }
    case Input::failing: {
      std::array<int, 2> fds{};
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds.data()) != 0) {
        fail("socketpair");
      }
      in.child = Fd(fds[0]);
      const Fd peer(fds[1]);
      if (::fcntl(peer.get(), F_SETFL, O_NONBLOCK) != 0) {
        fail("fcntl");
      }
      // A byte the peer never reads makes its close a reset: the child gets the input, then an error.
      write_now(in.child, "x");
      write_now(peer, input);
      break;
    }
  }
  return in;
}

// Sets up the child's three standard streams as `options` asks and starts it.
pid_t spawn(const std::string& program, const Options& options, const Stdin& in, Pipe& out, Pipe& err) {
  SpawnSetup setup;
  auto* actions = &setup.actions_;
  if (in.child.get() >= 0) {
    check(::posix_spawn_file_actions_adddup2(actions, in.child.get(), STDIN_FILENO), "adddup2 stdin");
  } else {
    check(::posix_spawn_file_actions_addclose(actions, STDIN_FILENO), "addclose stdin");
  }
  switch (options.output) {
    case Output::pipe:
      check(::posix_spawn_file_actions_adddup2(actions, out.write.get(), STDOUT_FILENO), "adddup2 stdout");
      break;
    case Output::dev_full:
      check(::posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0), "addopen /dev/full");
      break;
    case Output::closed:
      check(::posix_spawn_file_actions_addclose(actions, STDOUT_FILENO), "addclose stdout");
      break;
  }
  check(::posix_spawn_file_actions_adddup2(actions, err.write.get(), STDERR_FILENO), "adddup2 stderr");

  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  check(::posix_spawnattr_setsigdefault(&setup.attr_, &defaults), "setsigdefault");
  check(::posix_spawnattr_setflags(&setup.attr_, POSIX_SPAWN_SETSIGDEF), "setflags");

  std::vector<std::string> words{program};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv(words.size() + 1, nullptr);
  std::transform(words.begin(), words.end(), argv.begin(), [](std::string& w) { return w.data(); });

  pid_t pid = 0;
  check(::posix_spawnp(&pid, program.c_str(), actions, &setup.attr_, argv.data(), environ), program.c_str());
  out.write.reset();
  err.write.reset();
  return pid;
}

// Reads whatever is ready on `from` into `to`; closes `from` at its end.
void drain(Fd& from, std::string& to) {
  std::array<char, 65536> buffer{};
  const ssize_t n = ::read(from.get(), buffer.data(), buffer.size());
  if (n > 0) {
    to.append(buffer.data(), static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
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

int wait_for(pid_t pid) {
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      fail("waitpid");
    }
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace

Result run(const std::string& program, std::string_view input, const Options& options) {
  ignore_sigpipe();
  Stdin in = open_stdin(options.input, input);
  Pipe out;
  Pipe err;
  if (options.output == Output::pipe) {
    open_pipe(out);
  }
  open_pipe(err);
  const pid_t pid = spawn(program, options, in, out, err);
  // The file's offset, shared with the child, is kept to read what the child left.
  if (options.input != Input::file) {
    in.child.reset();
  }

  if (in.feed.get() >= 0 && ::fcntl(in.feed.get(), F_SETFL, O_NONBLOCK) != 0) {
    fail("fcntl");
  }
  if (input.empty()) {
    in.feed.reset();
  }
  Result result;
  std::size_t sent = 0;
  while (in.feed.get() >= 0 || out.read.get() >= 0 || err.read.get() >= 0) {
    std::array<pollfd, 3> fds{{{in.feed.get(), POLLOUT, 0}, {out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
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
  result.status = wait_for(pid);
  // What the child left unread lies from the shared offset to the end of the file.
  while (options.input == Input::file && in.child.get() >= 0) {
    drain(in.child, result.unread);
  }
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
