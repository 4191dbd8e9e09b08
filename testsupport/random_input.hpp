// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Seeded random inputs for robustness tests: runs of every kind of white space, signs, digits,
// numbers at and past the 32-bit limits, leading zeros, bytes that are not text, words of every
// length. The same seed always gives the same input, so a failure can be replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

// The C locale's white space, every kind the programs must skip.
inline constexpr std::string_view white_space = " \t\n\v\f\r";

// `bytes` of white space of every kind in turn.
std::string mixed_space(std::size_t bytes);

std::string random_input(std::uint64_t seed);

// The first seed of a run: TEST_SEED from the environment when set, so that a reported failure can
// be replayed and other seeds tried, else a fixed one so that CI runs the same inputs every time.
std::uint64_t base_seed();

}  // namespace testsupport
