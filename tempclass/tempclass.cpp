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

namespace {

enum class Read { ok, ended, not_integer, out_of_range, failed };

// The reasons as the user reads them, after the name of the value that could not be read.
const char* reason(Read r) {
  switch (r) {
    case Read::ended:
      return "a entrada terminou";
    case Read::not_integer:
      return "nao e um numero inteiro";
    case Read::out_of_range:
      return "fora do intervalo de 32 bits";
    case Read::failed:
      return "erro de leitura";
    case Read::ok:
      break;
  }
  return "";  // a read that succeeded is never reported
}

// The C locale's white space, spelled out so that no locale can change what separates tokens.
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The end of input and a failing read both come back as EOF; only the stream tells them apart.
Read at_eof(FILE* in, Read otherwise) { return ferror(in) != 0 ? Read::failed : otherwise; }

int skip_space(FILE* in) {
  int c = getc(in);
  while (is_space(c)) {
    c = getc(in);
  }
  return c;
}

// Reads one integer by the rules of scanf's "%d", but says why when there is none: leaving the value
// unset would print an answer that looks valid. Digits past the 32-bit range are still taken, so a
// number is judged whole however long it is, in constant memory.
Read read_int(FILE* in, int32_t& value) {
  int c = skip_space(in);
  if (c == EOF) {
    return at_eof(in, Read::ended);
  }
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    c = getc(in);
  }
  if (!is_digit(c)) {
    if (c == EOF) {
      return at_eof(in, Read::not_integer);
    }
    // Left for whoever reads the input next, as scanf leaves it.
    (void)ungetc(c, in);
    return Read::not_integer;
  }
  constexpr int64_t largest = INT32_MAX;
  const int64_t limit = negative ? largest + 1 : largest;
  int64_t magnitude = 0;
  for (; is_digit(c); c = getc(in)) {
    if (magnitude <= limit) {
      magnitude = magnitude * 10 + (c - '0');
    }
  }
  if (c == EOF && ferror(in) != 0) {
    return Read::failed;
  }
  if (c != EOF) {
    // One character pushed back after a read is always accepted; it may begin the city name.
    (void)ungetc(c, in);
  }
  if (magnitude > limit) {
    return Read::out_of_range;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return Read::ok;
}

// Reads one word as scanf's "%s" would, but keeps only what fits with its NUL and stops reading
// there: the rest of a longer word is never used, so it is neither stored nor read.
template <size_t size>
Read read_word(FILE* in, char (&word)[size]) {
  static_assert(size > 1);
  int c = skip_space(in);
  if (c == EOF) {
    return at_eof(in, Read::ended);
  }
  size_t length = 0;
  while (c != EOF && !is_space(c)) {
    word[length++] = static_cast<char>(c);
    if (length == size - 1) {
      break;
    }
    c = getc(in);
  }
  if (c == EOF && ferror(in) != 0) {
    return Read::failed;
  }
  if (is_space(c)) {
    // The white space that ended the word is not part of it: it stays for whoever reads next.
    (void)ungetc(c, in);
  }
  word[length] = '\0';
  return Read::ok;
}

// Should standard error fail as well, the exit status is all that is left to tell.
void report(const char* name, Read r) { (void)fprintf(stderr, "tempclass: %s: %s\n", name, reason(r)); }

bool read_named(const char* name, int32_t& value) {
  const Read r = read_int(stdin, value);
  if (r != Read::ok) {
    report(name, r);
  }
  return r == Read::ok;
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

// stdio would allocate its buffers on first use; static ones spare the allocator's start-up too.
char input_buffer[BUFSIZ];
char output_buffer[BUFSIZ];

}  // namespace

int main() {
  // Before any other use of the streams, as setvbuf requires; were it refused, stdio would only
  // fall back to buffers of its own.
  (void)setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer);
  (void)setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
  int32_t valorminimo = 0;
  int32_t valormaximo = 0;
  char cidade[15] = {};
  if (!read_named("valorminimo", valorminimo) || !read_named("valormaximo", valormaximo)) {
    return EXIT_FAILURE;
  }
  if (const Read r = read_word(stdin, cidade); r != Read::ok) {
    report("cidade", r);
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

  // The whole answer goes out in one write, at the flush, and a write that fails must not end in
  // success. Closing is part of writing: some file systems (NFS, FUSE, one over quota) report a
  // failed write only at the close, which the close at exit would lose. The flush is checked on
  // its own: Windows' C runtime can forget a failed one when it closes the stream.
  const bool written = fputs(grade, stdout) >= 0 && put_decimal(media, stdout) && fputc('\n', stdout) != EOF;
  if (!written || fflush(stdout) != 0 || fclose(stdout) != 0) {
    (void)fputs("tempclass: erro ao escrever na saida padrao\n", stderr);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
