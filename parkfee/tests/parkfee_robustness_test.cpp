// parkfee under hostile input: whatever arrives, it answers or refuses cleanly, never anything else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.hpp"
#include "process.hpp"
#include "random_input.hpp"

namespace {

const std::string program = PARKFEE_BIN;

constexpr std::size_t shards = 20;
constexpr std::size_t inputs_per_shard = 150;

// The whole contract for any input: an answer and silence on standard error, or a refusal in
// one known line with status 1 and nothing on standard output.
testing::AssertionResult answers_or_refuses(const testsupport::Result& r) {
  static const std::vector<std::string> answers{"paga 3 euros", "67", "960"};
  static const std::vector<std::string> refusals = testsupport::input_refusals("parkfee", {"horas", "estacionamento"});
  const bool answered = r.status == 0 && testsupport::is_one_of(r.out, answers) && r.err.empty();
  const bool refused = r.status == 1 && r.out.empty() && testsupport::is_one_of(r.err, refusals);
  if (answered || refused) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << testing::PrintToString(r);
}

class RandomInput : public testing::TestWithParam<std::size_t> {};

TEST_P(RandomInput, AnswersOrRefusesInOneLine) {
  for (std::size_t i = 0; i < inputs_per_shard && !HasFailure(); ++i) {
    const std::uint64_t seed = testsupport::base_seed() + GetParam() * inputs_per_shard + i;
    const std::string input = testsupport::random_input(seed);
    EXPECT_TRUE(answers_or_refuses(testsupport::run(program, input)))
        << "TEST_SEED=" << seed << " input " << testsupport::visible(input);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomInput, testing::Range<std::size_t>(0, shards));

// Tens of megabytes before a number are read through, in constant memory, to the right answer.
constexpr std::size_t huge = std::size_t{32} << 20;

TEST(HugeInput, WhiteSpaceBeforeANumber) {
  std::string input;
  for (std::size_t i = 0; input.size() < huge; ++i) {
    input += " \t\n\v\f\r"[i % 6];
  }
  EXPECT_EQ(testsupport::run(program, input + "1" + input + "4"), testsupport::printed("67"));
}

TEST(HugeInput, LeadingZeros) {
  EXPECT_EQ(testsupport::run(program, "1 -" + std::string(huge, '0') + "2147483648"),
            testsupport::printed("paga 3 euros"));
}

TEST(HugeInput, EndlessDigitsAreOutOfRange) {
  EXPECT_EQ(testsupport::run(program, "1 " + std::string(huge, '7')),
            testsupport::refused("parkfee", "estacionamento: fora do intervalo de 32 bits"));
}

}  // namespace
