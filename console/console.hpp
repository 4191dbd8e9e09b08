// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// What parkfee and tempclass do alike: read integers from standard input by the rules of scanf's
// "%d", say on standard error which value could not be read and why, and end with the status
// that tells whether the whole answer was written. Each program includes this file into its one
// source file and is still compiled and linked alone. The functions are static, each program's own
// as they were when each program spelled them out, so that the compiler is as free with them and
// start-up costs what it did; only what both programs use belongs here, since a static function
// that one of them leaves unused is a warning.

#ifndef CONSOLE_CONSOLE_HPP
#define CONSOLE_CONSOLE_HPP

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

// The program's name, which begins each message: a string literal, defined before this file is
// included, so that each message is still written by one fixed format.
#ifndef CONSOLE_PROGRAM
#error "define CONSOLE_PROGRAM as the program's name before including console.hpp"
#endif

namespace console {

enum class Read { ok, ended, not_integer, out_of_range, failed };

// The reasons as the user reads them, after the name of the value that could not be read.
static const char* reason(Read r) {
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

// What scanf skips before a token in the "C" locale, the one the programs run in: they never call
// setlocale.
static bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

static bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The end of input and a failing read both come back as EOF; only the stream tells them apart.
static Read at_eof(FILE* in, Read otherwise) { return ferror(in) != 0 ? Read::failed : otherwise; }

static int skip_space(FILE* in) {
  int c = getc(in);
  while (is_space(c)) {
    c = getc(in);
  }
  return c;
}

// Reads one integer by the rules of scanf's "%d", but says why when there is none: leaving the value
// unset would print an answer that looks valid. Digits past the 32-bit range are still taken, so a
// number is judged whole however long it is, in constant memory.
static Read read_int(FILE* in, int32_t& value) {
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
    // One character pushed back after a read is always accepted; it may begin what is read next,
    // such as tempclass's city name.
    (void)ungetc(c, in);
  }
  if (magnitude > limit) {
    return Read::out_of_range;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return Read::ok;
}

// Should standard error fail as well, the exit status is all that is left to tell.
static void report(const char* name, Read r) { (void)fprintf(stderr, CONSOLE_PROGRAM ": %s: %s\n", name, reason(r)); }

// Reads the integer `name` from standard input, or reports why it could not.
static bool read_named(const char* name, int32_t& value) {
  const Read r = read_int(stdin, value);
  if (r != Read::ok) {
    report(name, r);
  }
  return r == Read::ok;
}

// stdio would allocate its buffers on first use; static ones spare the allocator's start-up too.
// Called before any other use of the streams, as setvbuf requires; were it refused, stdio would
// only fall back to buffers of its own.
static void use_static_buffers() {
  static char input_buffer[BUFSIZ];
  static char output_buffer[BUFSIZ];
  (void)setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer);
  (void)setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

// The exit status, once the answer is written (`written` tells whether stdio took all of it).
// The whole answer goes out in one write, at the flush, and a write that fails must not end in
// success. Closing is part of writing: some file systems (NFS, FUSE, one over quota) report a
// failed write only at the close, which the close at exit would lose. The flush is checked on its
// own: Windows' C runtime can forget a failed one when it closes the stream.
static int finish(bool written) {
  if (!written || fflush(stdout) != 0 || fclose(stdout) != 0) {
    (void)fputs(CONSOLE_PROGRAM ": erro ao escrever na saida padrao\n", stderr);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace console

#endif
