// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

/* The yardstick: the start-up cost of a C program that does nothing. */
int main(void) { return 0; }
