#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/check-packages on a list of its own, against an apt and a dpkg of the test's own that know
what the case says: the list as it is passes, and each row changed alone, as a slip would change
it (a package misspelt, a command no package of the row brings, another Debian's release, another
architecture), fails it in one line that names the row."""

import os
import shutil
import unittest

from machinery import SOURCE, Tree, run

# apt knows "NAME ARCH", one a line, in $FAKE/apt; an installed package's first line in
# $FAKE/installed/NAME is its Depends and Pre-Depends, its other lines its files; a package's .deb
# holds the files that $FAKE/debs/NAME lists.
FAKE_APT_CACHE = """#!/bin/sh
[ "$1 $2" = "show --no-all-versions" ] || exit 2
shift 2
found=
for wanted in "$@"; do
  while read -r name arch; do
    if [ "$wanted" = "$name" ] || [ "$wanted" = "$name:$arch" ]; then
      printf 'Package: %s\\nVersion: 1.0-1\\nArchitecture: %s\\n\\n' "$name" "$arch"
      found=yes
    fi
  done <"$FAKE/apt"
done
[ -n "$found" ] || { echo "E: No packages found" >&2; exit 100; }
"""
FAKE_DPKG_QUERY = """#!/bin/sh
if [ "$1" = -S ]; then
  shift
  found=
  for path in "$@"; do
    # A diversion's lines, which dpkg writes in the user's language.
    if [ "$path" = /usr/bin/tool-a ]; then
      if [ "$LC_ALL" = C ]; then echo "diversion by diverter from: $path"; echo "diversion by diverter to: $path.real"
      else echo "détourné par diverter de : $path"; fi
    fi
    for list in "$FAKE"/installed/*; do
      if tail -n +2 "$list" | grep -qxF "$path"; then echo "$(basename "$list"):amd64: $path"; found=yes; fi
    done
  done
  [ -n "$found" ] || { echo "dpkg-query: no path found matching pattern $1" >&2; exit 1; }
  exit 0
fi
[ "$1" = -W ] || exit 2
package=$3
[ -f "$FAKE/installed/$package" ] || { echo "dpkg-query: no packages found matching $package" >&2; exit 1; }
case $2 in
  *Status*) printf 'install ok installed' ;;
  *Depends*) head -n 1 "$FAKE/installed/$package" ;;
esac
"""
FAKE_APT_GET = """#!/bin/sh
[ "$1" = download ] || exit 2
[ -f "$FAKE/debs/$2" ] || { echo "E: Unable to locate package $2" >&2; exit 100; }
cp "$FAKE/debs/$2" "./$2_1.0-1_all.deb"
"""
FAKE_DPKG_DEB = """#!/bin/sh
[ "$1" = -c ] || exit 2
sed 's|^|-rwxr-xr-x root/root 100 2000-01-01 00:00 .|' "$2"
"""

LIST = """\
# The test's own.

direct       tool-a     12+  dev
viadep       tool-b     12+  static
lib:arm64    -          12+  package
fetched      tool-c     12+  ci
later        -          13+  static
linked       {sh}       12+  dev
twelve       -          12   static
"""

APT = """\
direct amd64
viadep amd64
tool-b-core amd64
lib amd64
lib arm64
fetched all
linked amd64
twelve all
"""

INSTALLED = {
    "direct": "\n/usr/bin/tool-a\n/usr/share/doc/direct/copyright\n",
    # A command of a package it depends on, beside a version and an alternative.
    "viadep": "libc6 (>= 2.36), other | tool-b-core (= 1.0-1), \n/usr/share/doc/viadep/copyright\n",
    "tool-b-core": "\n/usr/bin/tool-b\n",
    "lib:arm64": "\n/usr/lib/aarch64-linux-gnu/lib.so.1\n",
    "twelve": "\n/usr/share/twelve\n",
}

DEBS = {"fetched": "/usr/bin/tool-c\n"}


class CheckPackages(Tree):
    def setUp(self):
        super().setUp()
        for name in ".ci/check-packages", "packaging/debian-packages-for":
            os.makedirs(os.path.join(self.tmp, os.path.dirname(name)), exist_ok=True)
            shutil.copy(os.path.join(SOURCE, name), os.path.join(self.tmp, name))
        # A command that the machine's own folders hold through a link (sh, which is dash on
        # Debian), as the alternatives give nodejs: its package owns the file it leads to.
        sh = shutil.which("sh", path="/usr/sbin:/usr/bin:/sbin:/bin")
        self.list = LIST.replace("{sh}", "sh")
        self.write("fake/installed/linked", "\n" + os.path.realpath(sh) + "\n")
        for name, text in INSTALLED.items():
            self.write(f"fake/installed/{name}", text)
        for name, text in DEBS.items():
            self.write(f"fake/debs/{name}", text)
        self.write("fake/apt", APT)
        for name, script in [("apt-cache", FAKE_APT_CACHE), ("dpkg-query", FAKE_DPKG_QUERY),
                             ("apt-get", FAKE_APT_GET), ("dpkg-deb", FAKE_DPKG_DEB)]:
            os.chmod(self.write(f"bin/{name}", script), 0o755)
        self.write("os-release", 'VERSION_ID="12"\n')
        # A locale other than C, as a user's is, which every Debian has: the fake dpkg answers in
        # another language in it.
        self.env = dict(os.environ, LC_ALL="C.UTF-8", PATH=os.path.join(self.tmp, "bin") + os.pathsep + os.environ["PATH"],
                        FAKE=os.path.join(self.tmp, "fake"), OS_RELEASE=os.path.join(self.tmp, "os-release"))

    def check(self, listed, cwd=None):
        self.write("packaging/debian-packages", listed)
        return run("bash", os.path.join(self.tmp, ".ci", "check-packages"), cwd=cwd or self.tmp, env=self.env)

    def test_a_list_that_apt_and_dpkg_bear_out_passes(self):
        self.assertEqual(self.check(self.list), (
            0, "the 6 rows of packaging/debian-packages for this Debian name packages that apt knows, and the "
               "commands they bring\n", ""))

    def test_it_checks_its_own_tree_from_anywhere_and_leaves_nothing_behind(self):
        scratch = os.path.join(self.tmp, "scratch")
        os.makedirs(scratch)
        self.env["TMPDIR"] = scratch
        status, out, err = self.check(self.list, cwd=os.path.join(self.tmp, "fake"))
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(os.listdir(scratch), [])

    def test_a_list_of_one_row_is_checked(self):
        self.assertEqual(self.check("direct tool-a 12+ dev\n"), (
            0, "the 1 rows of packaging/debian-packages for this Debian name packages that apt knows, and the "
               "commands they bring\n", ""))
        self.assertEqual(self.check("direct tool-b 12+ dev\n"), (
            1, "", "packaging/debian-packages:1: direct does not bring tool-b: dpkg has it from tool-b-core, not from "
                   "direct or a package it depends on\n"))

    def test_a_line_the_list_cannot_be_read_by_stops_the_check_with_its_own_line(self):
        status, out, err = self.check(self.list + "short -\n")
        self.assertEqual((status, out, err), (1, "", "packaging/debian-packages:10: want PACKAGE BRINGS DEBIAN BUILDS...\n"))

    def test_rows_that_apt_knows_none_of_are_each_named(self):
        status, out, err = self.check("nosuch - 12+ dev\nnone - 12+ ci\n")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err.splitlines(), [
            f"packaging/debian-packages:{n}: apt knows no package {p} on this Debian: misspelt, or of another release"
            for n, p in [(1, "nosuch"), (2, "none")]])

    def test_a_command_first_in_a_large_deb_is_found(self):
        # More than a pipe holds after it, so that a reader stopping at the match would cut the
        # listing short.
        self.write("fake/debs/fetched", "/usr/bin/tool-c\n" + "".join(f"/usr/share/fetched/{n}\n" for n in range(50000)))
        self.assertEqual(self.check("fetched tool-c 12+ ci\n")[0::2], (0, ""))

    def test_each_slip_in_a_row_is_named_in_one_line(self):
        def row(package):
            return 1 + next(n for n, line in enumerate(self.list.splitlines()) if line.startswith(package + " "))

        unknown = "apt knows no package {} on this Debian: misspelt, or of another release"
        cases = [
            ("a package misspelt", "direct       tool-a", "dierct       tool-a", row("direct"),
             unknown.format("dierct")),
            # Known whole, not as a part of another package's name.
            ("a package misspelt as part of another's name", "viadep       tool-b", "tool-b       tool-b",
             row("viadep"), unknown.format("tool-b")),
            ("a row of a later Debian said to hold for this one", "later        -          13+",
             "later        -          12+", row("later"), unknown.format("later")),
            ("a library of another architecture", "lib:arm64", "lib:armhf", row("lib:arm64"), unknown.format("lib:armhf")),
            ("a command of another package", "direct       tool-a", "direct       tool-b", row("direct"),
             "direct does not bring tool-b: dpkg has it from tool-b-core, not from direct or a package it depends on"),
            ("a command of no package", "direct       tool-a", "direct       tool-z", row("direct"),
             "direct does not bring tool-z: dpkg has it from no package, not from direct or a package it depends on"),
            ("a command its dependency does not bring", "viadep       tool-b", "viadep       tool-a", row("viadep"),
             "viadep does not bring tool-a: dpkg has it from direct, not from viadep or a package it depends on"),
            ("a command that a package not installed does not bring", "fetched      tool-c",
             "fetched      tool-a", row("fetched"), "fetched does not bring tool-a: its .deb holds no such command"),
        ]
        for case, old, new, number, why in cases:
            with self.subTest(case):
                self.assertIn(old, self.list)
                status, out, err = self.check(self.list.replace(old, new, 1))
                self.assertEqual((status, out, err), (1, "", f"packaging/debian-packages:{number}: {why}\n"))

    def test_a_package_not_installed_that_apt_cannot_fetch_is_named(self):
        os.remove(os.path.join(self.tmp, "fake", "debs", "fetched"))
        status, out, err = self.check(self.list)
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "packaging/debian-packages:6: fetched is not installed, and apt could not fetch "
                              "it to see what it brings: E: Unable to locate package fetched\n")

    def test_every_slip_is_named_each_in_a_line_of_its_own(self):
        status, out, err = self.check((self.list + "nosuch  -  12+  ci\n").replace("viadep       tool-b", "viadep       tool-a"))
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err.splitlines(), [
            "packaging/debian-packages:4: viadep does not bring tool-a: dpkg has it from direct, not from viadep or a "
            "package it depends on",
            "packaging/debian-packages:10: apt knows no package nosuch on this Debian: misspelt, or of another release"])

    def test_a_list_with_no_row_for_this_debian_is_refused(self):
        self.assertEqual(self.check("later - 13+ ci\n"), (
            1, "", f"{self.tmp}/.ci/check-packages: packaging/debian-packages names no package for this Debian\n"))


if __name__ == "__main__":
    unittest.main()
