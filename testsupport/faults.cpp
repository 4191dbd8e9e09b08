// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

#include "faults.hpp"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "program.hpp"

namespace testsupport {
namespace {

// Why strace cannot fail `call` as the program itself makes it under `emulator`, or empty when it
// can. qemu-user makes each of the guest's system calls as its own, on the same descriptors, and
// makes no call of its own on the guest's standard streams: strace, following qemu's threads, fails
// the guest's calls and no others. Under wine the program's reads and writes are also wine's own
// read and write, but a handle's close is not: wine closes its copy of the descriptor and ignores
// the answer, so the program never sees a failing close.
std::string emulated(const std::string& emulator, Call call) {
  // Node's WASI makes each of the program's calls itself, on the program's files, as it asks.
  if (emulator.empty() || emulator.starts_with("qemu-") || emulator == "node") {
    return "";
  }
  if (emulator == "wine") {
    return call == Call::close ? "wine ignores a failing close(2) of a handle's file, so it never reaches the program"
                               : "";
  }
  return "the programs run under " + emulator + ", whose calls on their files strace cannot tell from theirs";
}

std::string probe_strace() {
  try {
    const Result traced = run("strace", "", {.args = {"-o", "/dev/null", "true"}});
    if (traced.status != 0) {
      return "strace cannot trace here: " + traced.err.substr(0, traced.err.find('\n'));
    }
  } catch (const std::system_error& e) {
    return std::string("strace does not run here (") + e.what() + "): install strace";
  }
  return "";
}

}  // namespace

std::string cannot_inject(Call call) {
  if (std::string why = emulated(program_emulator(), call); !why.empty()) {
    return why;
  }
  static const std::string answer = probe_strace();
  return answer;
}

Result run_failing(Call call, const Command& program, std::string_view input) {
  const TempName in;
  const TempName out;
  // musl reads and writes a stream with readv and writev where glibc uses read and write.
  static constexpr std::array<const char*, 3> calls{"read,readv", "write,writev", "close"};
  const std::string name = calls.at(static_cast<std::size_t>(call));
  // LeakSanitizer looks for leaks by tracing the process at its exit, which it cannot do while
  // strace traces it; a sanitizer build's leaks are looked for in every other test.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
  // -f: under an emulator the program's calls may come from any thread or process of the emulator.
  std::vector<std::string> args{"-qq", "-f",
                                "-o",  "/dev/null",
                                "-E",  "ASAN_OPTIONS=" + asan_options,
                                "-P",  call == Call::read ? in.path() : out.path(),
                                "-e",  "trace=" + name,
                                "-e",  "inject=" + name + ":error=EIO",
                                "--"};
  args.insert(args.end(), program.begin(), program.end());
  Result result = run(
      "strace", input,
      {.args = args, .output = Output::file, .input = Input::file, .output_file = out.path(), .input_file = in.path()});
  // What the program left of its input is not what these runs judge.
  result.unread.clear();
  return result;
}

}  // namespace testsupport
