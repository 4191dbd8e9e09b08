// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Seeded random inputs for robustness tests: runs of every kind of white space, signs, digits,
// numbers at and past the 32-bit limits, leading zeros, bytes that are not text, words of every
// length. The same seed always gives the same input, so a failure can be replayed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// The C locale's white space, every kind the programs must skip.
inline constexpr std::string_view white_space = " \t\n\v\f\r";

// `bytes` of white space of every kind in turn.
std::string mixed_space(std::size_t bytes);

// A random input, and what its shape fixes of what a program reads from it. Its members' {} are
// not redundant: an initializer that leaves one out would warn without it
// (-Wmissing-field-initializers).
// NOLINTBEGIN(readability-redundant-member-init)
struct RandomInput {
  std::string text;
  // The two integers that begin the text, as two "%d" read them, where the generator wrote them
  // there whole: each a number from -60 to 60 in one of its spellings, followed by a byte that is
  // not a digit, or by the end.
  std::optional<std::array<std::int32_t, 2>> integers{};
  // The word that follows those two integers, as "%s" reads it (white space, if any, then bytes
  // that are not white space), where the generator wrote one there; else empty.
  std::string word{};
};
// NOLINTEND(readability-redundant-member-init)

RandomInput random_input(std::uint64_t seed);

// The first seed of a run: TEST_SEED from the environment when set, so that a reported failure can
// be replayed and other seeds tried, else a fixed one so that CI runs the same inputs every time.
std::uint64_t base_seed();

}  // namespace testsupport
