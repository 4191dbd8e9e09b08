// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// What every run of a program must look like, whatever its input, and the seeded random inputs
// that put it to the proof.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cases.hpp"
#include "process.hpp"
#include "program.hpp"
#include "random_input.hpp"

namespace testsupport {

// An answer and silence on standard error, or a refusal in one known line with status 1 and
// nothing on standard output; nothing else, ever. Where the shape of the input fixes what the
// program does, exactly that: `expected_for` gives it, written from the program's manual page, or
// nothing when the input's shape leaves it open.
struct Contract {
  Command program;
  std::function<bool(std::string_view)> is_answer;
  std::vector<std::string> refusals;
  std::function<std::optional<Result>(const RandomInput&)> expected_for;
};

inline testing::AssertionResult answers_or_refuses(const Contract& contract, const Result& r) {
  // An answer is judged in "\n" newlines, once each newline is known to be the program's own.
  const std::string meant = as_meant(r.out);
  const bool answered = r.status == 0 && as_written(meant) == r.out && contract.is_answer(meant) && r.err.empty();
  const bool refusal = r.status == 1 && r.out.empty() && is_one_of(r.err, contract.refusals);
  if (answered || refusal) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << testing::PrintToString(r);
}

// The random inputs come in shards, so that a test runner spreads them over the machine's cores.
constexpr std::size_t random_shards = 20;
constexpr std::size_t inputs_per_shard = 150;

// How many of each shard's inputs to run: all of them, or the first TEST_INPUTS_PER_SHARD (1 to
// 150) where each run costs more, as under wine. The inputs run are always the same ones.
inline std::size_t inputs_to_run() {
  const char* text = std::getenv("TEST_INPUTS_PER_SHARD");
  const std::size_t n = text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
  return n >= 1 && n <= inputs_per_shard ? n : inputs_per_shard;
}

// Runs one shard of random inputs, stopping at the first that breaks the contract; the failure
// names the TEST_SEED that replays it as the first input of shard 0.
// Where TEST_PROGRAM_SERVER names a server, one process of it runs the whole shard, each input in
// a fresh instance of the program (see Server in process.hpp).
inline void check_random_shard(const Contract& contract, std::size_t shard) {
  const std::size_t inputs = inputs_to_run();
  std::optional<Server> server;
  if (const Command words = program_server(); !words.empty()) {
    server.emplace(words, contract.program.back());
  }
  for (std::size_t i = 0; i < inputs && !testing::Test::HasFailure(); ++i) {
    const std::uint64_t seed = base_seed() + shard * inputs_per_shard + i;
    const RandomInput input = random_input(seed);
    const Result result = server ? server->run(input.text) : run(contract.program, input.text);
    if (const std::optional<Result> expected = contract.expected_for(input)) {
      EXPECT_EQ(result, *expected) << "TEST_SEED=" << seed << " input " << visible(input.text);
    } else {
      EXPECT_TRUE(answers_or_refuses(contract, result)) << "TEST_SEED=" << seed << " input " << visible(input.text);
    }
  }
}

}  // namespace testsupport
