#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/debian-packages-for on a list of its own: which lines hold for which Debian and which
kinds of build, and the one-line refusal of a line it cannot read. .ci/run installs what it prints
and packaging/dist refuses to build without it, so a line printed wrongly is a package missing
from, or needlessly added to, every machine of that Debian."""

import os
import shutil
import subprocess
import unittest

from machinery import SOURCE, Tree

LIST = """# A comment, a blank line and an indented comment are no lines.

   # indented
always     always     12+  dev ci
onlydev    onlydev    12+  dev
twelve     -          12   static
thirteen   thirteen   13+  static package
fourteen   -          14+  ci
"""


class PackagesFor(Tree):
    def setUp(self):
        super().setUp()
        os.makedirs(os.path.join(self.tmp, "packaging"))
        shutil.copy(os.path.join(SOURCE, "packaging", "debian-packages-for"), os.path.join(self.tmp, "packaging"))
        self.write("packaging/debian-packages", LIST)

    def lines(self, os_release, *kinds, expect=0):
        self.write("os-release", os_release)
        env = dict(os.environ, OS_RELEASE=os.path.join(self.tmp, "os-release"))
        done = subprocess.run(["bash", os.path.join(self.tmp, "packaging", "debian-packages-for"), *kinds],
                              env=env, capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, expect, done.stderr)
        return done.stdout.splitlines(), done.stderr

    def test_the_lines_of_each_debian_and_kind(self):
        cases = [
            ('VERSION_ID="12"\n', [], ["always always", "onlydev onlydev", "twelve -"]),
            ('VERSION_ID="13"\n', [], ["always always", "onlydev onlydev", "thirteen thirteen"]),
            ("VERSION_ID=14\n", [], ["always always", "onlydev onlydev", "thirteen thirteen", "fourteen -"]),
            # testing and unstable have no VERSION_ID: later than every release named
            ('PRETTY_NAME="Debian GNU/Linux trixie/sid"\n', [],
             ["always always", "onlydev onlydev", "thirteen thirteen", "fourteen -"]),
            ('VERSION_ID="12"\n', ["dev"], ["always always", "onlydev onlydev"]),
            ('VERSION_ID="12"\n', ["static"], ["twelve -"]),
            ('VERSION_ID="13"\n', ["static"], ["thirteen thirteen"]),
            ('VERSION_ID="13"\n', ["package", "ci"], ["always always", "thirteen thirteen"]),
            ('VERSION_ID="12"\n', ["sign"], []),
        ]
        for os_release, kinds, want in cases:
            with self.subTest(os_release=os_release, kinds=kinds):
                got, _ = self.lines(os_release, *kinds)
                self.assertEqual(got, want)

    def test_a_machine_without_os_release_takes_every_release(self):
        env = dict(os.environ, OS_RELEASE=os.path.join(self.tmp, "none"))
        done = subprocess.run(["bash", os.path.join(self.tmp, "packaging", "debian-packages-for"), "static"],
                              env=env, capture_output=True, text=True, check=False)
        self.assertEqual((done.returncode, done.stdout.splitlines(), done.stderr), (0, ["thirteen thirteen"], ""))

    def test_a_line_it_cannot_read_is_refused_in_one_line(self):
        for line, why in [("short  short  12+\n", "want PACKAGE BRINGS DEBIAN BUILDS"),
                          ("odd  odd  twelve  dev\n", "DEBIAN is N+ or N, not twelve")]:
            with self.subTest(line=line):
                self.write("packaging/debian-packages", LIST + line)
                _, err = self.lines('VERSION_ID="12"\n', expect=1)
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn(f"debian-packages:{LIST.count(chr(10)) + 1}: {why}", err)

    def test_the_projects_list_holds_for_this_debian(self):
        """The real list is readable, names each package once, and gives the set-up's dev build
        packages on any Debian it claims."""
        done = subprocess.run(["bash", os.path.join(SOURCE, "packaging", "debian-packages-for")],
                              capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 0, done.stderr)
        names = [line.split()[0] for line in done.stdout.splitlines()]
        self.assertEqual(len(names), len(set(names)), names)
        self.assertIn("cmake", names)


if __name__ == "__main__":
    unittest.main()
