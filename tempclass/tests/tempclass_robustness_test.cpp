// tempclass under hostile input: whatever arrives, it answers or refuses cleanly, never anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cases.hpp"
#include "process.hpp"
#include "random_input.hpp"

namespace {

const std::string program = TEMPCLASS_BIN;

constexpr std::size_t shards = 20;
constexpr std::size_t inputs_per_shard = 150;

// One of the grades, then media as "%d" writes it and a newline.
bool is_grade_then_media(std::string_view out) {
  const std::array<std::string_view, 6> grades{"erro",           "classificacaod", "classificacaoc",
                                               "classificacaob", "classificacaoa", "classificacaoa+\n"};
  return std::any_of(grades.begin(), grades.end(), [out](std::string_view grade) {
    return out.starts_with(grade) && testsupport::is_decimal_line(out.substr(grade.size()));
  });
}

// The whole contract for any input: an answer and silence on standard error, or a refusal in
// one known line with status 1 and nothing on standard output.
testing::AssertionResult answers_or_refuses(const testsupport::Result& r) {
  static const std::vector<std::string> refusals =
      testsupport::input_refusals("tempclass", {"valorminimo", "valormaximo", "cidade"});
  const bool answered = r.status == 0 && is_grade_then_media(r.out) && r.err.empty();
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

// Tens of megabytes of any one kind are read through, or past, in constant memory to the right answer.
constexpr std::size_t huge = std::size_t{32} << 20;

TEST(HugeInput, WhiteSpaceBeforeEveryValue) {
  std::string space;
  for (std::size_t i = 0; space.size() < huge; ++i) {
    space += " \t\n\v\f\r"[i % 6];
  }
  EXPECT_EQ(testsupport::run(program, space + "10" + space + "20" + space + "lisboa"),
            testsupport::printed("classificacaob25\n"));
}

TEST(HugeInput, LeadingZeros) {
  EXPECT_EQ(testsupport::run(program, "-" + std::string(huge, '0') + "7 " + std::string(huge, '0') + " x"),
            testsupport::printed("classificacaod-3\n"));
}

TEST(HugeInput, CityWord) {
  EXPECT_EQ(testsupport::run(program, "0 35 " + std::string(huge, 'c') + "\n"),
            testsupport::printed("classificacaoa+\n35\n"));
}

TEST(HugeInput, EndlessDigitsAreOutOfRange) {
  EXPECT_EQ(testsupport::run(program, "0 " + std::string(huge, '9')),
            testsupport::refused("tempclass", "valormaximo: fora do intervalo de 32 bits"));
}

}  // namespace
