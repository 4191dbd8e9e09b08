// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Runs a WASI program with Node's own WASI, on the standard streams of this process, and exits
// with the program's status: what wasmtime does, for a machine that has Node and no wasmtime.
//
//   node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]
//
// A trap ends the run as wasmtime ends it: the error on standard error, and status 134, as a
// program that aborts. The test support's server (wasi-serve.mjs) runs its programs with this
// module's load() and run(), so that the runner users get is the one the suites prove.
//
// Node calls its WASI experimental and says so on standard error, where the program's own
// messages go, so its warnings are silenced before the module is loaded; it is imported only
// then, since a static import would load it first. Node 18 and 20 both take the version.
//
// The global process is used, not node:process: importing that module reads each of its
// properties, process.stdin among them, which opens standard input as a stream and makes it
// non-blocking, so that the program's reads from a pipe fail whenever it is empty.
import { realpathSync, writeSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

// The program in the file `path`, compiled once for any number of runs.
export async function load(path) {
  return WebAssembly.compile(await readFile(path));
}

// Runs `module` once as `program` with `args`, in a WASI and an instance of its own (its own
// descriptors, arguments, empty environment, memory and globals), its standard input, output and
// error the descriptors `stdio`, and gives its exit status.
export function run(module, program, args, stdio = [0, 1, 2]) {
  const [stdin, stdout, stderr] = stdio;
  const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {}, stdin, stdout, stderr,
                          returnOnExit: true });
  try {
    return wasi.start(new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi.wasiImport }));
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) {
      throw error;
    }
    writeSync(stderr, `wasi-run.mjs: ${program}: ${error.message}\n`);
    return 134;
  }
}

// Run as a command, not imported: Node gives the main module's path resolved, as it names it.
if (process.argv[1] !== undefined && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [program, ...args] = process.argv.slice(2);
  if (program === undefined) {
    process.stderr.write('usage: node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]\n');
    process.exit(2);
  }
  process.exit(run(await load(program), program, args));
}
