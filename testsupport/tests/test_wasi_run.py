#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""testsupport/wasi-run.mjs under Node, running a WASI program made here, byte by byte, so that no
WebAssembly build is needed: it writes its arguments to standard output, each ended by a NUL as
WASI hands them over, and exits with their count."""

import os
import shutil
import subprocess
import tempfile
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wasi-run.mjs")
# Debian names Node both ways.
NODE = shutil.which("node") or shutil.which("nodejs")


def uleb(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7F, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def sleb(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7F, n >> 7
        done = (n == 0 and not byte & 0x40) or (n == -1 and byte & 0x40)
        out.append(byte | (0 if done else 0x80))
        if done:
            return bytes(out)


def vector(items):
    return uleb(len(items)) + b"".join(items)


def name(text):
    return uleb(len(text)) + text.encode()


def section(number, content):
    return bytes([number]) + uleb(len(content)) + content


def echo_arguments_module():
    i32, func = 0x7F, 0x60
    types = [bytes([func, 2, i32, i32, 1, i32]),  # args_sizes_get, args_get
             bytes([func, 4, i32, i32, i32, i32, 1, i32]),  # fd_write
             bytes([func, 1, i32, 0]),  # proc_exit
             bytes([func, 0, 0])]  # _start
    imports = [name("wasi_snapshot_preview1") + name(field) + bytes([0, kind])
               for field, kind in (("args_sizes_get", 0), ("args_get", 0), ("fd_write", 1), ("proc_exit", 2))]

    def const(n):
        return b"\x41" + sleb(n)

    def call(f):
        return b"\x10" + uleb(f)

    load, store, drop = b"\x28\x02\x00", b"\x36\x02\x00", b"\x1a"
    # Memory: argc at 0, the arguments' size at 4, an iovec at 8, the count written at 16, the
    # argument pointers at 64 and their bytes at 1024.
    code = (const(0) + const(4) + call(0) + drop
            + const(64) + const(1024) + call(1) + drop
            + const(8) + const(1024) + store
            + const(12) + const(4) + load + store
            + const(1) + const(8) + const(1) + const(16) + call(2) + drop
            + const(0) + load + call(3) + b"\x0b")
    body = uleb(0) + code
    return (b"\0asm\1\0\0\0"
            + section(1, vector(types))
            + section(2, vector(imports))
            + section(3, vector([uleb(3)]))
            + section(5, vector([b"\x00\x01"]))
            + section(7, vector([name("memory") + b"\x02\x00", name("_start") + b"\x00\x04"]))
            + section(10, vector([uleb(len(body)) + body])))


@unittest.skipIf(NODE is None, "no Node.js (node or nodejs) on PATH")
class WasiRun(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.program = os.path.join(self.tmp, "echo args.wasm")
        with open(self.program, "wb") as out:
            out.write(echo_arguments_module())

    def run_runner(self, *args):
        return subprocess.run([NODE, RUNNER, *args], capture_output=True, timeout=60, check=False)

    def test_arguments_reach_the_program_and_its_status_is_the_runner_s(self):
        run = self.run_runner(self.program, "a", "b c", "")
        self.assertEqual(run.stdout, b"\0".join([self.program.encode(), b"a", b"b c", b"", b""]))
        self.assertEqual(run.returncode, 4)
        run = self.run_runner(self.program)
        self.assertEqual(run.returncode, 1)

    def test_node_says_nothing_on_standard_error(self):
        run = self.run_runner(self.program, "x")
        self.assertEqual(run.stderr, b"")
        self.assertEqual(run.returncode, 2)

    def test_usage_error_exits_2_with_the_usage(self):
        run = self.run_runner()
        self.assertEqual(run.returncode, 2)
        self.assertEqual(run.stdout, b"")
        self.assertEqual(run.stderr, b"usage: node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]\n")


if __name__ == "__main__":
    unittest.main()
