// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// tempclass under hostile input: whatever arrives, it answers or refuses cleanly, never anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// One of the grades, then media as "%d" writes it and a newline.
bool is_grade_then_media(std::string_view out) {
  const std::array<std::string_view, 6> grades{"erro",           "classificacaod", "classificacaoc",
                                               "classificacaob", "classificacaoa", "classificacaoa+\n"};
  return std::any_of(grades.begin(), grades.end(), [out](std::string_view grade) {
    return out.starts_with(grade) && testsupport::is_decimal_line(out.substr(grade.size()));
  });
}

// The grades of the manual page, each for the values of media from `lowest` to `highest`: the first
// that holds media is the answer, and classificacaoa+ when none does.
struct Band {
  std::int64_t lowest;
  std::int64_t highest;
  std::string_view grade;
};
using Bands = std::array<Band, 6>;
constexpr Bands bands{{{INT64_MIN, -11, "erro"},
                       {41, INT64_MAX, "erro"},
                       {-9, 9, "classificacaod"},
                       {12, 19, "classificacaoc"},
                       {22, 29, "classificacaob"},
                       {32, 34, "classificacaoa"}}};

// The answer by the manual page, where the input begins with two known integers and a word:
// media = valorminimo / 2 + valormaximo, the division truncating toward zero, computed exactly. On
// Windows a Ctrl-Z byte ends the input wherever it stands: one that begins the word leaves none.
std::optional<testsupport::Result> expected_for(const testsupport::RandomInput& input) {
  if (!input.integers || input.word.empty()) {
    return std::nullopt;
  }
  if (testsupport::program_system() == testsupport::System::windows && input.word.front() == '\x1a') {
    return testsupport::refused("tempclass", "cidade: a entrada terminou");
  }
  const std::int64_t media = std::int64_t{(*input.integers)[0]} / 2 + (*input.integers)[1];
  const Bands::const_iterator band = std::find_if(
      bands.begin(), bands.end(), [media](const Band& b) { return b.lowest <= media && media <= b.highest; });
  const std::string_view grade = band != bands.end() ? band->grade : "classificacaoa+\n";
  return testsupport::printed(std::string(grade) + std::to_string(media) + "\n");
}

const testsupport::Contract contract{program, is_grade_then_media,
                                     testsupport::input_refusals("tempclass", {"valorminimo", "valormaximo", "cidade"}),
                                     expected_for};

class RandomInput : public testing::TestWithParam<std::size_t> {};

TEST_P(RandomInput, AnswersOrRefusesInOneLine) { testsupport::check_random_shard(contract, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shards, RandomInput, testing::Range<std::size_t>(0, testsupport::random_shards));

// Tens of megabytes of any one kind are read through, or past, in constant memory to the right answer.
constexpr std::size_t huge = std::size_t{32} << 20;
// Through an emulator on a busy machine they take far longer than an answer to a line.
const testsupport::Options huge_time{.timeout = 10 * testsupport::run_timeout()};

TEST(HugeInput, WhiteSpaceBeforeEveryValue) {
  const std::string space = testsupport::mixed_space(huge);
  EXPECT_EQ(testsupport::run(program, space + "10" + space + "20" + space + "lisboa", huge_time),
            testsupport::printed("classificacaob25\n"));
}

TEST(HugeInput, LeadingZeros) {
  EXPECT_EQ(testsupport::run(program, "-" + std::string(huge, '0') + "7 " + std::string(huge, '0') + " x", huge_time),
            testsupport::printed("classificacaod-3\n"));
}

TEST(HugeInput, CityWord) {
  EXPECT_EQ(testsupport::run(program, "0 35 " + std::string(huge, 'c') + "\n", huge_time),
            testsupport::printed("classificacaoa+\n35\n"));
}

TEST(HugeInput, EndlessDigitsAreOutOfRange) {
  EXPECT_EQ(testsupport::run(program, "0 " + std::string(huge, '9'), huge_time),
            testsupport::refused("tempclass", "valormaximo: fora do intervalo de 32 bits"));
}

}  // namespace
