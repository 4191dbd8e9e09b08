#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""testsupport/skip-reasons.py on ctest logs made here: the reasons GoogleTest and unittest give for
what they skipped, one line per reason with the count of tests, and nothing for tests that ran."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skip-reasons.py")


def block(number, name, output, skipped):
    reason = "Skip regular expression found in output. Regex=[x]" if skipped else "Test Passed."
    return "\n".join([f"{number}/9 Testing: {name}", f"{number}/9 Test: {name}", 'Command: "/bin/true"', "Output:",
                      "-" * 58, output, "<end of output>", "Test time =   0.01 sec", "-" * 58, reason,
                      f'"{name}" end time: Dec 21 10:00 UTC', "-" * 58, "", ""])


class SkipReasons(unittest.TestCase):
    def reasons(self, *blocks, running=False):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        log = os.path.join(folder, "LastTest.log")
        with open(log + (".tmp" if running else ""), "w", encoding="utf-8") as out:
            out.write("Start testing: Dec 21 10:00 UTC\n" + "".join(blocks))
        if running:
            # The last run's log, which the one under way replaces when it ends.
            with open(log, "w", encoding="utf-8") as out:
                out.write(block(1, "p.Old", "/src/a.cpp:1: Skipped\nan old reason", True))
        return subprocess.run([sys.executable, SCRIPT, log], capture_output=True, text=True, timeout=60, check=False)

    def test_the_run_under_way_is_read_while_ctest_writes_it(self):
        run = self.reasons(block(1, "p.New", "/src/a.cpp:2: Skipped\nthis run's reason", True), running=True)
        self.assertEqual(run.stdout, "skipped p.New: this run's reason\n")

    def test_each_reason_once_with_its_count(self):
        gtest = "[ RUN      ] A.{0}\n/src/a.cpp:12: Skipped\nno strace here\n[  SKIPPED ] A.{0} (0 ms)"
        run = self.reasons(block(1, "p.A.one", gtest.format("one"), True),
                           block(2, "p.A.two", gtest.format("two"), True),
                           block(3, "machinery.wasi_run",
                                 "test_x (__main__.W.test_x) ... skipped 'no Node.js (node or nodejs) on PATH'\n"
                                 "OK (skipped=1)", True),
                           block(4, "p.A.ran", "/src/a.cpp:12: Skipped\nnot this one", False))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "skipped 2 tests, such as p.A.one: no strace here\n"
                                     "skipped machinery.wasi_run: no Node.js (node or nodejs) on PATH\n")

    def test_each_of_one_tests_reasons_is_given(self):
        output = ("test_a (__main__.T.test_a) ... skipped 'no zip (zip)'\n"
                  "test_b (__main__.T.test_b) ... skipped 'no jq (jq)'\nOK (skipped=2)")
        run = self.reasons(block(1, "machinery.t", output, True))
        self.assertEqual(run.stdout, "skipped machinery.t: no zip (zip)\nskipped machinery.t: no jq (jq)\n")

    def test_the_reason_that_skipped_most_comes_first_and_ties_in_the_log_s_order(self):
        gtest = "/src/a.cpp:1: Skipped\n{}"
        # The log's reasons, one test each, in order; and the lines that must come of them.
        cases = [
            (["late", "early", "early"], ["skipped 2 tests, such as p.T2: early", "skipped p.T1: late"]),
            (["c", "b", "a", "a", "b", "b"], ["skipped 3 tests, such as p.T2: b", "skipped 2 tests, such as p.T3: a",
                                              "skipped p.T1: c"]),
            (["z", "y", "x"], ["skipped p.T1: z", "skipped p.T2: y", "skipped p.T3: x"]),
            (["a", "b", "b", "a"], ["skipped 2 tests, such as p.T1: a", "skipped 2 tests, such as p.T2: b"]),
        ]
        for said, lines in cases:
            with self.subTest(said=said):
                run = self.reasons(*(block(n, f"p.T{n}", gtest.format(why), True) for n, why in enumerate(said, 1)))
                self.assertEqual(run.stdout.splitlines(), lines)

    def test_a_reason_in_double_quotes_or_of_several_lines_is_read_whole(self):
        # repr quotes a reason that holds a single quote in double ones, and writes its newlines as \n.
        cases = [
            ("skipped \"no en_US locale here: file `X' not found\\n[error] no /usr/share/i18n\"",
             "no en_US locale here: file `X' not found [error] no /usr/share/i18n"),
            ("skipped 'a tab\\tand a quote \\' kept'", "a tab\tand a quote ' kept"),
            ("skipped 'not a string's end'", "not a string's end"),
        ]
        for said, reason in cases:
            with self.subTest(said):
                run = self.reasons(block(1, "p.L", f"test_l (__main__.L.test_l) ... {said}\nOK (skipped=1)", True))
                self.assertEqual(run.stdout, f"skipped p.L: {reason}\n")

    def test_nothing_skipped_says_nothing(self):
        run = self.reasons(block(1, "p.A.ran", "[  PASSED  ] 1 test.", False))
        self.assertEqual((run.returncode, run.stdout), (0, ""))

    def test_a_skip_without_a_reason_says_so(self):
        run = self.reasons(block(1, "p.B", "skipped, somehow", True))
        self.assertEqual(run.stdout, "skipped p.B: no reason given\n")

    def test_no_log_says_nothing(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        run = subprocess.run([sys.executable, SCRIPT, os.path.join(folder, "LastTest.log")], capture_output=True,
                             text=True, timeout=60, check=False)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))

    def test_usage_error(self):
        for args in ([], ["a.log", "b.log"]):
            with self.subTest(args=args):
                run = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True, timeout=60,
                                     check=False)
                self.assertEqual((run.returncode, run.stdout), (2, ""))
                self.assertEqual(run.stderr, "usage: python3 testsupport/skip-reasons.py LASTTEST.LOG\n")


if __name__ == "__main__":
    unittest.main()
