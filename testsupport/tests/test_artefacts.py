# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/artefacts on small trees made here, a CMakeLists.txt and a packaging/artefacts beside a copy
of the script: which rows it prints for the kinds named, how it names the files, the emulators'
links it makes, and what it refuses."""

import os
import shutil
import subprocess
import tempfile
import unittest

ARTEFACTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "artefacts")

CMAKE = "cmake_minimum_required(VERSION 3.25)\nproject(demo\n  VERSION 2.3.4\n  LANGUAGES CXX)\n"
TABLE = """\
# PRESET FILE KIND MACHINE EMULATOR...

package        NAME_VERSION_amd64.deb      deb     X86-64   -
package-arm64  NAME_VERSION_arm64.deb      deb     AArch64  qemu-aarch64 -cpu cortex-a53 -L /usr/aarch64-linux-gnu
   # an indented comment
static         NAME-VERSION-x86_64.tar.gz  static  X86-64   -
static-armhf   NAME-VERSION-armhf.tar.gz   static  ARM      qemu-arm -cpu cortex-a7
windows        NAME-VERSION-win64.zip      windows PE32+    wine
"""
ROWS = {
    "package": "package demo_2.3.4_amd64.deb deb X86-64 -",
    "package-arm64": "package-arm64 demo_2.3.4_arm64.deb deb AArch64 qemu-aarch64 -cpu cortex-a53 -L /usr/aarch64-linux-gnu",
    "static": "static demo-2.3.4-x86_64.tar.gz static X86-64 -",
    "static-armhf": "static-armhf demo-2.3.4-armhf.tar.gz static ARM qemu-arm -cpu cortex-a7",
    "windows": "windows demo-2.3.4-win64.zip windows PE32+ wine",
}
# What the script runs, and nothing else, so that no qemu of this machine is found.
TOOLS = ("bash", "dirname", "sed", "awk", "mkdir", "ln")


class Artefacts(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tree)
        os.makedirs(os.path.join(self.tree, ".ci"))
        os.makedirs(os.path.join(self.tree, "packaging"))
        os.makedirs(os.path.join(self.tree, "bin"))
        shutil.copy(ARTEFACTS, os.path.join(self.tree, ".ci", "artefacts"))
        self.write("CMakeLists.txt", CMAKE)
        self.write("packaging/artefacts", TABLE)
        for tool in TOOLS:
            os.symlink(shutil.which(tool), os.path.join(self.tree, "bin", tool))

    def write(self, path, text, mode=0o644):
        with open(os.path.join(self.tree, path), "w", encoding="utf-8") as out:
            out.write(text)
        os.chmod(os.path.join(self.tree, path), mode)

    def qemu(self, name):
        """Puts a stand-in NAME on the script's PATH; gives its path."""
        self.write(os.path.join("bin", name), "#!/bin/sh\n", 0o755)
        return os.path.join(self.tree, "bin", name)

    def run_artefacts(self, *arguments):
        return subprocess.run([shutil.which("bash"), os.path.join(self.tree, ".ci", "artefacts"), *arguments],
                              capture_output=True, text=True, timeout=60, check=False,
                              env={"PATH": os.path.join(self.tree, "bin")}, cwd="/")

    def test_the_rows_of_the_kinds_named(self):
        for kinds, presets in (((), list(ROWS)), (("deb",), ["package", "package-arm64"]),
                               (("windows", "static"), ["static", "static-armhf", "windows"]),
                               # A kind is a whole word of the table, neither a part nor a longer one.
                               (("de", "deb"), ["package", "package-arm64"]),
                               (("static", "static-x"), ["static", "static-armhf"])):
            with self.subTest(kinds=kinds):
                run = self.run_artefacts(*kinds)
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                self.assertEqual(run.stdout, "".join(ROWS[preset] + "\n" for preset in presets))

    def test_a_kind_with_no_row_is_refused(self):
        for kinds in (("de",), ("eb",), ("stat",), ("static-x",), ("X86-64",), ("package",)):
            with self.subTest(kinds=kinds):
                run = self.run_artefacts(*kinds)
                self.assertEqual((run.returncode, run.stdout), (1, ""))
                self.assertIn(f"packaging/artefacts has no row of kind {' '.join(kinds)}\n", run.stderr)

    def test_a_short_row_is_named(self):
        self.write("packaging/artefacts", TABLE + "broken  NAME.zip  zip  PE32+\n")
        run = self.run_artefacts()
        self.assertEqual((run.returncode, run.stdout), (1, ""))
        self.assertIn("packaging/artefacts:9: want PRESET FILE KIND MACHINE EMULATOR...\n", run.stderr)

    def test_no_name_or_version(self):
        for text in (CMAKE.replace("project(demo", "project(\n  demo"), CMAKE.replace("VERSION 2.3.4", "")):
            with self.subTest(text=text):
                self.write("CMakeLists.txt", text)
                run = self.run_artefacts()
                self.assertEqual((run.returncode, run.stdout), (1, ""))
                self.assertIn("no project name and version in CMakeLists.txt\n", run.stderr)

    def test_emulators_are_links_to_the_static_qemu_where_there_is_one(self):
        links = os.path.join(self.tree, "links", "deeper")
        arm64 = self.qemu("qemu-aarch64")
        static = self.qemu("qemu-arm-static")
        self.qemu("qemu-arm")
        run = self.run_artefacts("--emulators", links)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(run.stdout.splitlines(), [
            ROWS["package"],
            ROWS["package-arm64"].replace(" qemu-aarch64 ", f" {links}/qemu-aarch64 "),
            ROWS["static"],
            ROWS["static-armhf"].replace(" qemu-arm ", f" {links}/qemu-arm "),
            ROWS["windows"]])
        self.assertEqual(sorted(os.listdir(links)), ["qemu-aarch64", "qemu-arm"])
        self.assertEqual(os.readlink(os.path.join(links, "qemu-aarch64")), arm64)
        self.assertEqual(os.readlink(os.path.join(links, "qemu-arm")), static)

    def test_emulators_of_the_kinds_named_only(self):
        links = os.path.join(self.tree, "links")
        run = self.run_artefacts("--emulators", links, "static")
        self.assertEqual(run.returncode, 1)
        self.assertIn("no qemu-arm: install qemu-user\n", run.stderr)
        self.qemu("qemu-arm")
        run = self.run_artefacts("--emulators", links, "static")
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(run.stdout, ROWS["static"] + "\n" + ROWS["static-armhf"].replace(" qemu-arm ", f" {links}/qemu-arm ") + "\n")
        self.assertEqual(os.listdir(links), ["qemu-arm"])

    def test_without_emulators_no_qemu_is_asked_for(self):
        run = self.run_artefacts("static")
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(run.stdout, ROWS["static"] + "\n" + ROWS["static-armhf"] + "\n")

    def test_emulators_with_no_folder_is_a_usage_error(self):
        run = self.run_artefacts("--emulators")
        self.assertEqual((run.returncode, run.stdout), (2, ""))
        self.assertIn("usage: ", run.stderr)


if __name__ == "__main__":
    unittest.main()
