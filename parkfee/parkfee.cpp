// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// parkfee: reads a number of hours and a parking value, and prints what is to be paid.
//
// Only the parking value decides the answer; the hours are read so that the parking value is the
// second integer of the input, and are otherwise never looked at.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// The C locale's white space, spelled out so that no locale can change what separates numbers.
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The end of input and a failing read both come back as EOF; only the stream tells them apart.
Read at_eof(std::FILE* in, Read otherwise) { return std::ferror(in) != 0 ? Read::failed : otherwise; }

// Reads one integer by the rules of scanf's "%d", but says why when there is none: leaving the value
// unset would print an answer that looks valid. Digits past the 32-bit range are still taken, so a
// number is judged whole however long it is, in constant memory.
Read read_int(std::FILE* in, std::int32_t& value) {
  int c = std::getc(in);
  while (is_space(c)) {
    c = std::getc(in);
  }
  if (c == EOF) {
    return at_eof(in, Read::ended);
  }
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    c = std::getc(in);
  }
  if (!is_digit(c)) {
    if (c == EOF) {
      return at_eof(in, Read::not_integer);
    }
    // Left for whoever reads the input next, as scanf leaves it.
    (void)std::ungetc(c, in);
    return Read::not_integer;
  }
  constexpr std::int64_t largest = INT32_MAX;
  const std::int64_t limit = negative ? largest + 1 : largest;
  std::int64_t magnitude = 0;
  for (; is_digit(c); c = std::getc(in)) {
    if (magnitude <= limit) {
      magnitude = magnitude * 10 + (c - '0');
    }
  }
  if (c == EOF && std::ferror(in) != 0) {
    return Read::failed;
  }
  if (c != EOF) {
    // One character pushed back after a read is always accepted.
    (void)std::ungetc(c, in);
  }
  if (magnitude > limit) {
    return Read::out_of_range;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return Read::ok;
}

bool read_named(const char* name, std::int32_t& value) {
  const Read r = read_int(stdin, value);
  if (r != Read::ok) {
    // Should standard error fail as well, the exit status is all that is left to tell.
    (void)std::fprintf(stderr, "parkfee: %s: %s\n", name, reason(r));
  }
  return r == Read::ok;
}

// Writes `value` in decimal exactly as "%d" would. printf's code alone would add about 130 KiB to
// the peak memory of a run, more than all the rest of the program adds to a do-nothing one.
bool put_decimal(std::int32_t value, std::FILE* out) {
  std::array<char, 11> text{};  // the sign and the 10 digits of the largest 32-bit magnitude
  std::size_t start = text.size();
  std::uint32_t magnitude = value < 0 ? 0 - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    text[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    text[--start] = '-';
  }
  const std::size_t length = text.size() - start;
  return std::fwrite(&text[start], 1, length, out) == length;
}

// stdio would allocate its buffers on first use; static ones spare the allocator's start-up too.
std::array<char, BUFSIZ> input_buffer;
std::array<char, BUFSIZ> output_buffer;

}  // namespace

int main() {
  // Before any other use of the streams, as setvbuf requires; were it refused, stdio would only
  // fall back to buffers of its own.
  (void)std::setvbuf(stdin, input_buffer.data(), _IOFBF, input_buffer.size());
  (void)std::setvbuf(stdout, output_buffer.data(), _IOFBF, output_buffer.size());
  std::int32_t horas = 0;
  std::int32_t estacionamento = 0;
  if (!read_named("horas", horas) || !read_named("estacionamento", estacionamento)) {
    return EXIT_FAILURE;
  }
  const std::int32_t valorapagar = 67;
  const std::int32_t valorapagar1 = 960;

  // The band starts at 4: a value of exactly 3 is charged like 48 and above.
  bool written = false;
  if (estacionamento <= 2) {
    written = std::fputs("paga 3 euros", stdout) >= 0;
  } else if (estacionamento > 3 && estacionamento <= 47) {
    written = put_decimal(valorapagar, stdout);
  } else {
    written = put_decimal(valorapagar1, stdout);
  }

  // The answer has no newline, so it sits in the buffer until the flush; a write that fails must
  // not end in success.
  if (!written || std::fflush(stdout) != 0) {
    (void)std::fputs("parkfee: erro ao escrever na saida padrao\n", stderr);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
