// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// tempclass: reads a minimum, a maximum and a city name, and grades the temperature they give.
//
// The temperature graded is media, the one the program computes: minimum / 2 + maximum. The city
// name is read, so that it stands in the input where users put it, and is otherwise not used.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define CONSOLE_PROGRAM "tempclass"
#include "console.hpp"

namespace {

// Reads one word as scanf's "%s" would, but keeps only what fits with its NUL and stops reading
// there: the rest of a longer word is never used, so it is neither stored nor read.
template <size_t size>
console::Read read_word(FILE* in, char (&word)[size]) {
  static_assert(size > 1);
  int c = console::skip_space(in);
  if (c == EOF) {
    return console::at_eof(in, console::Read::ended);
  }
  size_t length = 0;
  while (c != EOF && !console::is_space(c)) {
    word[length++] = static_cast<char>(c);
    if (length == size - 1) {
      break;
    }
    c = getc(in);
  }
  if (c == EOF && ferror(in) != 0) {
    return console::Read::failed;
  }
  if (console::is_space(c)) {
    // The white space that ended the word is not part of it: it stays for whoever reads next.
    (void)ungetc(c, in);
  }
  word[length] = '\0';
  return console::Read::ok;
}

// Writes `value` in decimal exactly as "%d" would. printf's code alone would add about 130 KiB to
// the peak memory of a run, more than all the rest of the program adds to a do-nothing one.
bool put_decimal(int64_t value, FILE* out) {
  char text[20] = {};  // the sign and the 19 digits of the largest 64-bit magnitude
  size_t start = sizeof text;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    text[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    text[--start] = '-';
  }
  const size_t length = sizeof text - start;
  return fwrite(&text[start], 1, length, out) == length;
}

}  // namespace

int main() {
  console::use_static_buffers();
  int32_t valorminimo = 0;
  int32_t valormaximo = 0;
  char cidade[15] = {};
  if (!console::read_named("valorminimo", valorminimo) || !console::read_named("valormaximo", valormaximo)) {
    return EXIT_FAILURE;
  }
  if (const console::Read r = read_word(stdin, cidade); r != console::Read::ok) {
    console::report("cidade", r);
    return EXIT_FAILURE;
  }

  // Only the minimum is halved, truncating toward zero. Two 32-bit inputs can give a media past
  // 32 bits, so it is computed, graded and printed in 64.
  const int64_t media = int64_t{valorminimo} / 2 + valormaximo;
  const int64_t temperatura = media;

  // The bands leave gaps (-10, 10 and 11, 20 and 21, 30 and 31, 35 to 40) that fall to the top
  // grade; only that grade ends its line, so media stands on a line of its own after it.
  const char* grade = "classificacaoa+\n";
  if (temperatura < -10 || temperatura > 40) {
    grade = "erro";
  } else if (temperatura > -10 && temperatura <= 9) {
    grade = "classificacaod";
  } else if (temperatura > 11 && temperatura <= 19) {
    grade = "classificacaoc";
  } else if (temperatura > 21 && temperatura <= 29) {
    grade = "classificacaob";
  } else if (temperatura > 31 && temperatura <= 34) {
    grade = "classificacaoa";
  }

  const bool written = fputs(grade, stdout) >= 0 && put_decimal(media, stdout) && fputc('\n', stdout) != EOF;
  return console::finish(written);
}
