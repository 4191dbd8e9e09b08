#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""The suites' client of a server of runs (Server, in testsupport/process.hpp), in a shard of
parkfee's random inputs, against servers made here: one that runs the native program for each
request passes the shard; one that has ended, one that answers anything but a status, and one that
never answers each fail it at once, saying what went wrong."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

SUITE = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else None

# Reads each request, opens the run's FIFOs in the order the protocol gives, and does BEHAVIOUR.
SERVER = textwrap.dedent("""\
    import os, subprocess, sys, time
    folder, program = sys.argv[1:]
    behaviour = os.environ["FAKE_BEHAVIOUR"]
    if behaviour == "ended":
        sys.exit(3)
    requests = sys.stdin.buffer
    def word():
        text = b""
        while (byte := requests.read(1)) != b"\\0":
            if not byte:
                sys.exit(0)
            text += byte
        return text
    while True:
        args = [word() for _ in range(int(word()))]
        streams = [open(os.path.join(folder, "in"), "rb"), open(os.path.join(folder, "out"), "wb"),
                   open(os.path.join(folder, "err"), "wb")]
        if behaviour == "silent":
            time.sleep(600)
        status = subprocess.run([program, *args], stdin=streams[0], stdout=streams[1],
                                stderr=streams[2]).returncode if behaviour == "native" else 0
        for stream in streams:
            stream.close()
        sys.stdout.write(f"{status}\\n" if behaviour == "native" else "ok\\n")
        sys.stdout.flush()
    """)


@unittest.skipIf(SUITE is None, "no parkfee_tests given: run by ctest, which names it")
class Server(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.server = os.path.join(self.tmp, "server.py")
        with open(self.server, "w", encoding="utf-8") as out:
            out.write(SERVER)

    def shard(self, behaviour):
        env = dict(os.environ, FAKE_BEHAVIOUR=behaviour, TEST_PROGRAM_SERVER=f"{sys.executable}\n{self.server}",
                   TEST_PROGRAM_TIMEOUT="3")
        for name in ("PARKFEE_PROGRAM", "TEST_PROGRAM_LAUNCHER", "TEST_PROGRAM_EMULATOR", "TEST_PROGRAM_SYSTEM"):
            env.pop(name, None)
        began = time.monotonic()
        run = subprocess.run([SUITE, "--gtest_filter=Shards/RandomInput.AnswersOrRefusesInOneLine/0"],
                             capture_output=True, text=True, env=env, timeout=120, check=False)
        return run, time.monotonic() - began

    def test_a_server_that_runs_each_request_passes_the_shard(self):
        run, _ = self.shard("native")
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn("[  PASSED  ] 1 test", run.stdout)

    def test_a_wrong_server_fails_the_shard_at_once_saying_why(self):
        for behaviour, said in (("ended", " ended"), ("answers", 'answered "ok\\n", not an exit status'),
                                ("silent", "did not exit within 3 s")):
            with self.subTest(behaviour=behaviour):
                run, took = self.shard(behaviour)
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertIn(said, run.stdout)
                self.assertIn("server.py", run.stdout)
                self.assertLess(took, 30)


if __name__ == "__main__":
    unittest.main()
