#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""testsupport/wasi-run.mjs, and the server that runs many cases through it (wasi-serve.mjs), under
Node, running WASI programs made here, byte by byte, so that no WebAssembly build is needed: one
writes its arguments to standard output, each ended by a NUL as WASI hands them over, and exits
with their count; one counts its runs in a global and exits with the count; one traps."""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wasi-run.mjs")
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wasi-serve.mjs")
# Debian names Node both ways.
NODE = shutil.which("node") or shutil.which("nodejs")
# As the suites run it: the runner connects to nothing, and need not read any certificates.
ENV = {name: value for name, value in os.environ.items() if name != "NODE_EXTRA_CA_CERTS"}
# A server answers each run within milliseconds; one that has not in this many seconds never will.
DEADLINE = 15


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


def assembled(types, imports, code, globals_=b""):
    """A module of the function types `types` and the imported functions `imports`, with a memory,
    the global section `globals_` if any, and one function of its own, of the last type, exported
    as _start, whose body is `code` with no locals."""
    body = uleb(0) + code
    return (b"\0asm\1\0\0\0"
            + section(1, vector(types))
            + section(2, vector(imports))
            + section(3, vector([uleb(len(types) - 1)]))
            + section(5, vector([b"\x00\x01"]))
            + (section(6, globals_) if globals_ else b"")
            + section(7, vector([name("memory") + b"\x02\x00", name("_start") + b"\x00" + uleb(len(imports))]))
            + section(10, vector([uleb(len(body)) + body])))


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
    return assembled(types, imports, code)


def start_only_module(code, globals_=b""):
    """A module whose _start runs `code`, with proc_exit as its one import (function 0), a memory,
    and the global section `globals_` if any."""
    i32, func = 0x7F, 0x60
    types = [bytes([func, 1, i32, 0]), bytes([func, 0, 0])]
    imports = [name("wasi_snapshot_preview1") + name("proc_exit") + bytes([0, 0])]
    return assembled(types, imports, code + b"\x0b", globals_)


def counting_module():
    """Adds one to a global that starts at 0 and exits with it: 1 in every fresh instance."""
    get, add, put = b"\x23\x00", b"\x6a", b"\x24\x00"
    one = b"\x41\x01"
    mutable_i32_zero = vector([b"\x7f\x01\x41\x00\x0b"])
    return start_only_module(get + one + add + put + get + b"\x10\x00", mutable_i32_zero)


def trapping_module():
    return start_only_module(b"\x00")


def closing_module(fd):
    """Closes its descriptor `fd` itself, then exits with 0."""
    i32, func = 0x7F, 0x60
    types = [bytes([func, 1, i32, 1, i32]), bytes([func, 1, i32, 0]), bytes([func, 0, 0])]
    imports = [name("wasi_snapshot_preview1") + name(field) + bytes([0, kind])
               for field, kind in (("fd_close", 0), ("proc_exit", 1))]
    return assembled(types, imports, b"\x41" + sleb(fd) + b"\x10\x00\x1a" + b"\x41\x00\x10\x01" + b"\x0b")


def unlinkable_module():
    """Imports a function that WASI does not have: no instance of it can be made."""
    imports = [name("wasi_snapshot_preview1") + name("no_such_call") + bytes([0, 0])]
    return (b"\0asm\1\0\0\0"
            + section(1, vector([bytes([0x60, 0, 0])]))
            + section(2, vector(imports))
            + section(7, vector([name("_start") + b"\x00\x00"])))


@unittest.skipIf(NODE is None, "no Node.js (node or nodejs) on PATH")
class WasiRun(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.program = os.path.join(self.tmp, "echo args.wasm")
        with open(self.program, "wb") as out:
            out.write(echo_arguments_module())

    def module(self, file_name, content):
        path = os.path.join(self.tmp, file_name)
        with open(path, "wb") as out:
            out.write(content)
        return path

    def run_runner(self, *args):
        return subprocess.run([NODE, RUNNER, *args], capture_output=True, timeout=60, check=False, env=ENV)

    def serve(self, program, runs):
        """Runs each of `runs` (a list of (arguments, input)) through one server of `program`, as
        the test support's client does; gives each run's (output, error, status)."""
        folder = os.path.join(self.tmp, "fifos")
        os.mkdir(folder)
        for stream in ("in", "out", "err"):
            os.mkfifo(os.path.join(folder, stream))
        server = subprocess.Popen([NODE, SERVER, folder, program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  env=ENV)
        self.addCleanup(server.wait, 60)
        self.addCleanup(lambda: server.poll() is not None or server.kill())
        results, failed, done = [], [], threading.Event()

        def client():
            try:
                with server.stdin, server.stdout:
                    for args, text in runs:
                        server.stdin.write(b"".join(word.encode() + b"\0" for word in [str(len(args)), *args]))
                        server.stdin.flush()
                        # The server opens the streams in this order too, each open waiting for the other end.
                        with open(os.path.join(folder, "in"), "wb", buffering=0) as stdin:
                            with open(os.path.join(folder, "out"), "rb") as stdout, \
                                    open(os.path.join(folder, "err"), "rb") as stderr:
                                # A program that reads nothing may have exited before its input arrives.
                                try:
                                    stdin.write(text)
                                except BrokenPipeError:
                                    pass
                                stdin.close()
                                results.append((stdout.read(), stderr.read(), server.stdout.readline()))
            except Exception as error:
                failed.append(error)
            finally:
                done.set()

        def watch():
            server.wait()
            done.set()

        # A server that ended leaves the client waiting for ever in an open of a FIFO, and one that
        # hangs leaves it waiting in a read: either fails the run here, at once or at a deadline.
        talking = threading.Thread(target=client, daemon=True)
        talking.start()
        threading.Thread(target=watch, daemon=True).start()
        done.wait(DEADLINE)
        talking.join(1)
        if failed:
            raise failed[0]
        if talking.is_alive():
            self.fail(f"the server ended with {server.returncode} in the middle of a run" if server.poll() is not None
                      else f"the server did not answer within {DEADLINE} s")
        # The end of the requests ends the server.
        self.assertEqual(server.wait(DEADLINE), 0)
        return [(out, err, int(status)) for out, err, status in results]

    def test_the_server_runs_each_case_as_the_runner_does(self):
        runs = [(["a", "b c", ""], b""), ([], b"ignored input"), (["x"], b"")]
        expected = []
        for args, text in runs:
            run = subprocess.run([NODE, RUNNER, self.program, *args], input=text, capture_output=True, timeout=60,
                                 check=False, env=ENV)
            expected.append((run.stdout, run.stderr, run.returncode))
        self.assertEqual(self.serve(self.program, runs), expected)
        self.assertEqual(expected[0][2], 4)

    def test_each_run_has_a_fresh_instance(self):
        counter = self.module("counter.wasm", counting_module())
        self.assertEqual(self.run_runner(counter).returncode, 1)
        self.assertEqual([status for _, _, status in self.serve(counter, [([], b"")] * 3)], [1, 1, 1])

    def test_a_trap_is_reported_alike_by_the_runner_and_the_server(self):
        trap = self.module("trap.wasm", trapping_module())
        run = self.run_runner(trap)
        self.assertEqual((run.stdout, run.stderr, run.returncode),
                         (b"", f"wasi-run.mjs: {trap}: unreachable\n".encode(), 134))
        self.assertEqual(self.serve(trap, [([], b""), ([], b"")]), [(run.stdout, run.stderr, run.returncode)] * 2)

    def test_the_server_serves_on_after_a_program_closes_its_own_streams(self):
        for fd in (0, 1, 2):
            with self.subTest(fd=fd):
                closer = self.module(f"close {fd}.wasm", closing_module(fd))
                self.assertEqual(self.serve(closer, [([], b""), (["again"], b"")]), [(b"", b"", 0)] * 2)
                os.rename(os.path.join(self.tmp, "fifos"), os.path.join(self.tmp, f"fifos {fd}"))

    def test_a_program_that_cannot_be_linked_fails_as_node_fails_it_not_as_a_trap(self):
        unlinkable = self.module("unlinkable.wasm", unlinkable_module())
        run = self.run_runner(unlinkable)
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"LinkError", run.stderr)
        self.assertNotIn(f"wasi-run.mjs: {unlinkable}:".encode(), run.stderr)

    def test_imported_by_a_script_that_is_no_file_it_only_gives_load_and_run(self):
        # With no arguments after it, Node gives the script no path at all (process.argv[1]).
        script = (f"const {{ load, run }} = await import({json.dumps('file://' + os.path.realpath(RUNNER))});"
                  f"process.exitCode = run(await load({json.dumps(self.program)}), 'echo', ['a', 'b']);")
        done = subprocess.run([NODE, "--input-type=module", "-e", script], capture_output=True, timeout=60,
                              check=False, env=ENV)
        self.assertEqual((done.stdout, done.stderr, done.returncode), (b"echo\0a\0b\0", b"", 3))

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

    def test_the_server_s_usage_error_exits_2_with_the_usage(self):
        for args in ([], [self.tmp]):
            with self.subTest(args=args):
                run = subprocess.run([NODE, SERVER, *args], capture_output=True, timeout=60, check=False, env=ENV)
                self.assertEqual((run.stdout, run.stderr, run.returncode),
                                 (b"", b"usage: node wasi-serve.mjs FOLDER PROGRAM.wasm\n", 2))


if __name__ == "__main__":
    unittest.main()
