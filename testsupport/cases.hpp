// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Tables of cases for parameterized tests of a program: an input and the result a user must see.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "faults.hpp"
#include "process.hpp"
#include "program.hpp"

namespace testsupport {

// A case's input: its bytes, or bytes around a run of one byte repeated (repeated()), which are made
// only when the case runs, so that a table with inputs of megabytes costs nothing to list or to
// start the suite with. The constructors are implicit, so that a table gives its inputs as text.
class Bytes {
 public:
  // cppcheck-suppress noExplicitConstructor
  Bytes(std::string text) : before_(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  // cppcheck-suppress noExplicitConstructor
  Bytes(const char* text) : before_(text) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] std::string text() const { return before_ + std::string(count_, byte_) + after_; }

  friend Bytes operator+(Bytes bytes, std::string_view tail) {
    (bytes.count_ == 0 ? bytes.before_ : bytes.after_) += tail;
    return bytes;
  }
  friend Bytes operator+(std::string_view head, Bytes bytes) {
    bytes.before_.insert(0, head);
    return bytes;
  }
  friend Bytes repeated(std::size_t count, char byte);

 private:
  std::string before_;
  std::size_t count_ = 0;
  char byte_ = '\0';
  std::string after_;
};

// `count` bytes `byte`, made when the case runs.
inline Bytes repeated(std::size_t count, char byte) {
  Bytes bytes("");
  bytes.count_ = count;
  bytes.byte_ = byte;
  return bytes;
}

struct Case {
  const char* name;
  Bytes input;
  Result expected;
};

// Keeps test listings short: the input itself may be megabytes.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

inline std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// A run that succeeds: exactly these bytes on standard output (with the program's newlines),
// nothing on standard error.
inline Result printed(std::string_view out) { return {as_written(out), "", 0, ""}; }

// A run that fails: nothing on standard output, one diagnostic line, status 1.
inline Result refused(std::string_view program, std::string_view why) {
  return {"", as_written(std::string(program) + ": " + std::string(why) + "\n"), 1, ""};
}

// The same run, from a regular file that still holds `unread` after the program has exited.
inline Result leaving(Result result, std::string unread) {
  result.unread = std::move(unread);
  return result;
}

// Why a case that expects input left unread cannot hold for the programs under test, or empty.
// Windows' C runtime keeps the input it read ahead when the program exits, and does not move a
// file back to the first byte left unread; elsewhere the system's C library is asked.
inline std::string unread_input_lost_by_program() {
  return program_system() == System::windows ? "Windows' C runtime does not give unread input back to the file at exit"
                                             : unread_input_lost();
}

// Runs `c`, its standard input of the kind `input`, and expects what the case says a user sees. A
// case that this system cannot stage, or whose unread input its C library loses, is skipped.
inline void check(const Command& program, const Case& c, Input input = Input::pipe) {
  if (const std::string why = cannot_stage(input); !why.empty()) {
    GTEST_SKIP() << why;
  }
  if (const std::string why = unread_input_lost_by_program(); !why.empty() && !c.expected.unread.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(run(program, c.input.text(), {.input = input}), c.expected);
}

// A run whose one failing system call is `call` (see faults.hpp).
struct Fault {
  const char* name;
  Call call;
  std::string input;
  Result expected;
};

inline void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

inline std::string fault_name(const testing::TestParamInfo<Fault>& info) { return info.param.name; }

// A refusal after the answer was written, as when only closing standard output fails.
inline Result written_yet_refused(std::string_view out, Result refusal) {
  refusal.out = as_written(out);
  return refusal;
}

inline void check(const Command& program, const Fault& f) {
  if (const std::string why = cannot_inject(f.call); !why.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(run_failing(f.call, program, f.input), f.expected);
}

// How much room a tight pipe has for an answer: none, one byte, one byte less than the answer, or
// all of it.
enum class Room { none, one_byte, one_short, enough };

inline std::string room_name(const testing::TestParamInfo<std::tuple<Case, Room>>& info) {
  static constexpr std::array<const char*, 4> rooms{"NoRoom", "OneByte", "OneByteShort", "Enough"};
  return std::string(std::get<0>(info.param).name) + rooms.at(static_cast<std::size_t>(std::get<1>(info.param)));
}

// Runs `c`, a case that answers, with standard output a non-blocking pipe that has `room` for its
// answer. An answer that does not fit must leave nothing of itself on the pipe, only `refusal`;
// with room enough it arrives whole.
inline void check_tight(const Command& program, const Case& c, Room room, const Result& refusal) {
  if (program_system() == System::windows) {
    GTEST_SKIP() << "Windows has no non-blocking pipes: under wine a write to a full one waits for room";
  }
  if (const std::string why = cannot_stage(Output::tight_pipe); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::size_t size = c.expected.out.size();
  const std::array<std::size_t, 4> bytes{0, 1, size - 1, size};
  const std::size_t fits = bytes.at(static_cast<std::size_t>(room));
  EXPECT_EQ(run(program, c.input.text(), {.output = Output::tight_pipe, .room = fits}),
            room == Room::enough ? c.expected : refusal)
      << "with room for " << fits << " bytes";
}

inline bool is_one_of(std::string_view text, const std::vector<std::string>& allowed) {
  return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

// Every refusal a program may give for bad input: each value it reads, with each reason.
inline std::vector<std::string> input_refusals(std::string_view program, const std::vector<std::string>& values) {
  static constexpr std::array<std::string_view, 3> reasons{"a entrada terminou", "nao e um numero inteiro",
                                                           "fora do intervalo de 32 bits"};
  std::vector<std::string> lines;
  for (const std::string& value : values) {
    std::transform(reasons.begin(), reasons.end(), std::back_inserter(lines),
                   [&](std::string_view why) { return refused(program, value + ": " + std::string(why)).err; });
  }
  return lines;
}

// Whether `text` is one decimal integer as "%d" writes it (no plus sign, no leading zero, no "-0"),
// then a newline.
inline bool is_decimal_line(std::string_view text) {
  if (text.size() < 2 || text.back() != '\n') {
    return false;
  }
  std::string_view digits = text.substr(0, text.size() - 1);
  if (digits.front() == '-') {
    digits.remove_prefix(1);
    if (digits == "0") {
      return false;
    }
  }
  if (digits.empty() || (digits.front() == '0' && digits.size() > 1)) {
    return false;
  }
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace testsupport
