// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

#include "random_input.hpp"

#include <array>
#include <cstdlib>
#include <random>
#include <string_view>

namespace testsupport {
namespace {

using namespace std::string_view_literals;

// Makes test inputs from a seed, drawing each choice in turn from one engine, so that in one build
// the same seed gives the same input. About two inputs in three are shaped, and these also record
// the integers and the word put into them where those are certain; the rest are a soup of tokens
// with only its text. Adding, removing or reordering a draw changes what later draws give, and so
// what a known seed reproduces.
class Maker {
 public:
  explicit Maker(std::uint64_t seed) : engine_(seed) {}

  // Most inputs have the expected shape, two integers and a word, each sometimes replaced by
  // anything else, so that the answering paths are tried as hard as the refusing ones; the rest is
  // a soup of tokens of every kind.
  RandomInput input() { return below(3) != 0 ? shaped() : RandomInput{soup()}; }

 private:
  RandomInput shaped() {
    RandomInput made{space(below(3))};
    const std::optional<std::int32_t> first = integer_or_token(made.text);
    // At least one white space character, so that the second integer cannot run on from the first.
    made.text += space(1 + below(3));
    const std::optional<std::int32_t> second = integer_or_token(made.text);
    const std::string separator = space(below(3));
    const bool is_word = below(6) != 0;
    const std::string third = is_word ? word(1 + below(20)) : token();
    made.text += separator + third;
    // With no white space between them, a digit that begins the third token would lengthen the
    // second integer.
    if (first && second && (!separator.empty() || !is_digit(third.front()))) {
      made.integers = {*first, *second};
      made.word = is_word ? third : "";
    }
    if (below(2) != 0) {
      made.text += space(1 + below(3)) + token();
    }
    return made;
  }

  std::string soup() {
    std::string text;
    const std::size_t tokens = below(7);
    for (std::size_t i = 0; i < tokens; ++i) {
      if (below(5) != 0) {
        text += space(below(4));
      }
      text += token();
    }
    if (below(2) != 0) {
      text += space(below(3));
    }
    return text;
  }

  // Most often an integer near the thresholds both programs decide on, in one of the spellings
  // that mean the same number, appended to `text` and given back; else any token.
  std::optional<std::int32_t> integer_or_token(std::string& text) {
    // One time in six the text is left to token(), and the empty result keeps shaped() from
    // recording integers, even if that token happens to be a number.
    if (below(6) == 0) {
      text += token();
      return std::nullopt;
    }
    // Gives -60 to 60. The cast comes before the subtraction, which in the unsigned type would
    // wrap below zero.
    const auto n = static_cast<std::int32_t>(below(121)) - 60;
    if (n < 0) {
      text += '-';
    } else if (below(4) == 0) {
      text += '+';
    }
    // Half the time, zero to four leading zeros go between the sign and the digits, so -7 may be
    // written "-0007". The sign is already in the text, hence -n.
    text += std::string(below(2) == 0 ? below(5) : 0, '0') + std::to_string(n < 0 ? -n : n);
    return n;
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // Both bounds of the distribution are inclusive, hence n - 1. n must be at least 1, since 0
  // would wrap to the largest size.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_); }

  template <std::size_t n>
  std::string_view pick(const std::array<std::string_view, n>& from) {
    return from[below(n)];
  }

  std::string space(std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
      s += white_space[below(white_space.size())];
    }
    return s;
  }

  std::string digits(std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
      s += static_cast<char>('0' + below(10));
    }
    return s;
  }

  std::string sign() {
    // The repeated empty entries leave half of the picks unsigned.
    static constexpr std::array<std::string_view, 6> signs{"", "", "", "-", "+", "--"};
    return std::string(pick(signs));
  }

  std::string byte() { return std::string(1, static_cast<char>(below(256))); }

  std::string word(std::size_t length) {
    std::string s;
    while (s.size() < length) {
      const auto c = static_cast<char>(below(256));
      // A white space byte is drawn again rather than counted, so the word has exactly `length`
      // bytes. Any other byte may appear, NUL and digits included.
      if (white_space.find(c) == std::string_view::npos) {
        s += c;
      }
    }
    return s;
  }

  std::string token() {
    // Values at and just past the ends of the 32-bit and 64-bit integer ranges, and two spellings
    // of zero.
    static constexpr std::array<std::string_view, 12> limits{"2147483647",
                                                             "2147483648",
                                                             "-2147483648",
                                                             "-2147483649",
                                                             "4294967295",
                                                             "4294967296",
                                                             "9223372036854775807",
                                                             "9223372036854775808",
                                                             "-9223372036854775809",
                                                             "18446744073709551616",
                                                             "0",
                                                             "-0"};
    // The sv suffix keeps "\0" one byte long; made from a plain literal, the view would end at the
    // NUL and be empty.
    static constexpr std::array odd{"\0"sv, "\xff"sv, "\x80"sv, "\xc3\xa3"sv, "0x1f"sv, ".5"sv, "1e3"sv, "\x7f"sv};
    static constexpr std::array<std::size_t, 6> word_lengths{1, 13, 14, 15, 16, 200};
    switch (below(10)) {
      case 0:
      case 1:
        return sign() + digits(1 + below(3));
      case 2:
        // Up to 29 zeros before 1 to 11 digits, so a long token can still hold a small number.
        return sign() + std::string(below(30), '0') + digits(1 + below(11));
      case 3:
        return std::string(pick(limits));
      case 4:
        return sign() + std::string(below(4), '0') + std::string(pick(limits));
      case 5:
        return sign() + digits(11 + below(40));
      case 6:
        return word(1 + below(20));
      case 7:
        return word(word_lengths[below(word_lengths.size())]);
      case 8:
        return std::string(pick(odd));
      default:
        // One byte of any value, white space included, with up to two digits on either side, such
        // as "4x17".
        return sign() + digits(below(3)) + byte() + digits(below(3));
    }
  }

  std::mt19937_64 engine_;
};

}  // namespace

RandomInput random_input(std::uint64_t seed) { return Maker(seed).input(); }

std::string mixed_space(std::size_t bytes) {
  std::string space(bytes, ' ');
  for (std::size_t i = 0; i < bytes; ++i) {
    // Cycles through the white space characters in order, without the engine, so the result
    // depends on the length alone.
    space[i] = white_space[i % white_space.size()];
  }
  return space;
}

std::uint64_t base_seed() {
  const char* text = std::getenv("TEST_SEED");
  // Text that does not start with a number, the empty string included, gives seed 0 rather than
  // the default.
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 20261220;
}

}  // namespace testsupport
