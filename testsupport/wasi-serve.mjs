// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Serves many runs of one WASI program from one Node, for the suites' runs of many cases, each run
// as wasi-run.mjs runs the program (its load() and run()): a fresh WASI and a fresh instance, only
// the compiled module shared, so that a run costs about a millisecond instead of a Node's start.
//
//   node wasi-serve.mjs FOLDER PROGRAM.wasm
//
// FOLDER holds three FIFOs, in, out and err, each run's standard input, output and error, opened
// afresh for each run and closed when it ends. Each request on standard input is the count of the
// run's arguments, then each argument, every one ended by a NUL byte; once the run's streams are
// closed, its exit status and a newline are the answer, on standard output. The end of the
// requests ends the server. The client is the test support's Server (process.hpp).
import { closeSync, constants, openSync, readSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { load, run } from './wasi-run.mjs';

const [folder, program] = process.argv.slice(2);
if (program === undefined) {
  process.stderr.write('usage: node wasi-serve.mjs FOLDER PROGRAM.wasm\n');
  process.exit(2);
}
const module = await load(program);

let pending = Buffer.alloc(0);
// The next word of the requests, or null at their end.
function word() {
  for (;;) {
    const end = pending.indexOf(0);
    if (end >= 0) {
      const text = pending.subarray(0, end).toString();
      pending = pending.subarray(end + 1);
      return text;
    }
    const chunk = Buffer.alloc(4096);
    const n = readSync(0, chunk);
    if (n === 0) {
      return null;
    }
    pending = Buffer.concat([pending, chunk.subarray(0, n)]);
  }
}

// The program may close any of its streams itself; what it closed is not closed again.
function close(fd) {
  try {
    closeSync(fd);
  } catch (error) {
    if (error.code !== 'EBADF') {
      throw error;
    }
  }
}

for (let count = word(); count !== null; count = word()) {
  const args = Array.from({ length: Number(count) }, word);
  const stdio = [openSync(join(folder, 'in'), constants.O_RDONLY), openSync(join(folder, 'out'), constants.O_WRONLY),
                 openSync(join(folder, 'err'), constants.O_WRONLY)];
  let status;
  try {
    status = run(module, program, args, stdio);
  } finally {
    stdio.forEach(close);
  }
  writeSync(1, `${status}\n`);
}
