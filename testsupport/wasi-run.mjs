// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Runs a WASI program with Node's own WASI, on the standard streams of this process, and exits
// with the program's status: what wasmtime does, for a machine that has Node and no wasmtime.
//
//   node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]
//
// Node calls its WASI experimental and says so on standard error, where the program's own
// messages go, so its warnings are silenced before the module is loaded; it is imported only
// then, since a static import would load it first. Node 18 and 20 both take the version.
//
// The global process is used, not node:process: importing that module reads each of its
// properties, process.stdin among them, which opens standard input as a stream and makes it
// non-blocking, so that the program's reads from a pipe fail whenever it is empty.
import { readFile } from 'node:fs/promises';

process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const [program, ...args] = process.argv.slice(2);
if (program === undefined) {
  process.stderr.write('usage: node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]\n');
  process.exit(2);
}
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
process.exit(wasi.start(instance));
