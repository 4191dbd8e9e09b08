// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// parkfee: reads a number of hours and a parking value, and prints what is to be paid.
//
// Only the parking value decides the answer; the hours are read so that the parking value is the
// second integer of the input, and are otherwise never looked at.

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
    // One character pushed back after a read is always accepted.
    (void)ungetc(c, in);
  }
  if (magnitude > limit) {
    return Read::out_of_range;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return Read::ok;
}

// Should standard error fail as well, the exit status is all that is left to tell.
void report(const char* name, Read r) { (void)fprintf(stderr, "parkfee: %s: %s\n", name, reason(r)); }

bool read_named(const char* name, int32_t& value) {
  const Read r = read_int(stdin, value);
  if (r != Read::ok) {
    report(name, r);
  }
  return r == Read::ok;
}

// Writes `value` in decimal exactly as "%d" would. printf's code alone would add about 130 KiB to
// the peak memory of a run, more than all the rest of the program adds to a do-nothing one.
bool put_decimal(int32_t value, FILE* out) {
  char text[11] = {};  // the sign and the 10 digits of the largest 32-bit magnitude
  size_t start = sizeof text;
  uint32_t magnitude = value < 0 ? 0 - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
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
  int32_t horas = 0;
  int32_t estacionamento = 0;
  if (!read_named("horas", horas) || !read_named("estacionamento", estacionamento)) {
    return EXIT_FAILURE;
  }
  const int32_t valorapagar = 67;
  const int32_t valorapagar1 = 960;

  // The band starts at 4: a value of exactly 3 is charged like 48 and above.
  bool written = false;
  if (estacionamento <= 2) {
    written = fputs("paga 3 euros", stdout) >= 0;
  } else if (estacionamento > 3 && estacionamento <= 47) {
    written = put_decimal(valorapagar, stdout);
  } else {
    written = put_decimal(valorapagar1, stdout);
  }

  // The whole answer goes out in one write, at the flush, and a write that fails must not end in
  // success. Closing is part of writing: some file systems (NFS, FUSE, one over quota) report a
  // failed write only at the close, which the close at exit would lose. The flush is checked on
  // its own: Windows' C runtime can forget a failed one when it closes the stream.
  if (!written || fflush(stdout) != 0 || fclose(stdout) != 0) {
    (void)fputs("parkfee: erro ao escrever na saida padrao\n", stderr);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
