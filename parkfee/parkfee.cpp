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

#define CONSOLE_PROGRAM "parkfee"
#include "console.hpp"

namespace {

// A fixed text, written whole; its length is known here, so nothing has to count it at run time.
template <size_t size>
bool put_text(const char (&text)[size], FILE* out) {
  return fwrite(text, 1, size - 1, out) == size - 1;
}

}  // namespace

int main() {
  console::use_static_buffers();
  int32_t horas = 0;
  int32_t estacionamento = 0;
  if (!console::read_named("horas", horas) || !console::read_named("estacionamento", estacionamento)) {
    return EXIT_FAILURE;
  }
  // Fixed amounts, held as the text they are written as.
  static constexpr char valorapagar[] = "67";
  static constexpr char valorapagar1[] = "960";

  // The band starts at 4: a value of exactly 3 is charged like 48 and above.
  bool written = false;
  if (estacionamento <= 2) {
    written = put_text("paga 3 euros", stdout);
  } else if (estacionamento > 3 && estacionamento <= 47) {
    written = put_text(valorapagar, stdout);
  } else {
    written = put_text(valorapagar1, stdout);
  }
  return console::finish(written);
}
