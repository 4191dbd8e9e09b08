// Seeded random inputs for robustness tests: runs of every kind of white space, signs, digits,
// numbers at and past the 32-bit limits, leading zeros, bytes that are not text, words of every
// length. The same seed always gives the same input, so a failure can be replayed.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

std::string random_input(std::uint64_t seed);

// The first seed of a run: TEST_SEED from the environment when set, so that a reported failure can
// be replayed and other seeds tried, else a fixed one so that CI runs the same inputs every time.
std::uint64_t base_seed();

}  // namespace testsupport
