// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// parkfee under hostile input: whatever arrives, it answers or refuses cleanly, never anything else.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cases.hpp"
#include "contract.hpp"
#include "process.hpp"
#include "program.hpp"
#include "random_input.hpp"
#include "under_test.hpp"

namespace {

const testsupport::Command& program = testsupport::under_test::program();

// The answer by the manual page, where the input begins with two known integers: only the second,
// the parking value, decides.
std::optional<testsupport::Result> expected_for(const testsupport::RandomInput& input) {
  if (!input.integers) {
    return std::nullopt;
  }
  const std::int32_t estacionamento = (*input.integers)[1];
  if (estacionamento <= 2) {
    return testsupport::printed("paga 3 euros");
  }
  return testsupport::printed(estacionamento >= 4 && estacionamento <= 47 ? "67" : "960");
}

bool is_an_answer(std::string_view out) { return testsupport::is_one_of(out, {"paga 3 euros", "67", "960"}); }

const testsupport::Contract contract{program, is_an_answer,
                                     testsupport::input_refusals("parkfee", {"horas", "estacionamento"}), expected_for};

class RandomInput : public testing::TestWithParam<std::size_t> {};

TEST_P(RandomInput, AnswersOrRefusesInOneLine) { testsupport::check_random_shard(contract, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shards, RandomInput, testing::Range<std::size_t>(0, testsupport::random_shards));

// Tens of megabytes before a number are read through, in constant memory, to the right answer.
constexpr std::size_t huge = std::size_t{32} << 20;
// Through an emulator on a busy machine they take far longer than an answer to a line.
const testsupport::Options huge_time{.timeout = 10 * testsupport::run_timeout()};

TEST(HugeInput, WhiteSpaceBeforeANumber) {
  const std::string space = testsupport::mixed_space(huge);
  EXPECT_EQ(testsupport::run(program, space + "1" + space + "4", huge_time), testsupport::printed("67"));
}

TEST(HugeInput, LeadingZeros) {
  EXPECT_EQ(testsupport::run(program, "1 -" + std::string(huge, '0') + "2147483648", huge_time),
            testsupport::printed("paga 3 euros"));
}

TEST(HugeInput, EndlessDigitsAreOutOfRange) {
  EXPECT_EQ(testsupport::run(program, "1 " + std::string(huge, '7'), huge_time),
            testsupport::refused("parkfee", "estacionamento: fora do intervalo de 32 bits"));
}

}  // namespace
