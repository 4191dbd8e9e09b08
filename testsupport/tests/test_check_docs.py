#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/check-docs on small git trees made here, and on copies of the project's own documents and
table of artefacts: what it passes, and that it names each row or name that differs from the
table."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

from gittree import ENV, git_tree

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CHECK = os.path.join(TOP, ".ci", "check-docs")

CMAKE = "project(demo\n        VERSION 2.1.0\n        LANGUAGES CXX)\n"
ARTEFACTS = textwrap.dedent("""\
    # PRESET  FILE  KIND  MACHINE  EMULATOR...
    package        NAME_VERSION_amd64.deb             deb     X86-64   -
    static-arm64   NAME-VERSION-linux-aarch64.tar.gz  static  AArch64  qemu-aarch64 -cpu cortex-a53
    wasm32-wasi    NAME-VERSION-web.html              page    -        -
    """)
TABLE = textwrap.dedent("""\
    # Installing

    | machine | file |
    |---|---|
    | Debian: `amd64` | `demo_2.1.0_amd64.deb` |
    | `aarch64`: any 64-bit ARM Linux | `demo-2.1.0-linux-aarch64.tar.gz` |
    | any browser | `demo-2.1.0-web.html` |
    | the source | `demo-2.1.0.tar.gz`, the source |

    Unpack `demo-2.1.0-linux-aarch64.tar.gz` into `demo-2.1.0-linux-aarch64/`, check it by
    `demo-2.1.0-linux-aarch64.tar.gz.cdx.json`, or build `demo-2.1.0` from `demo-2.1.0.tar.gz`.
    """)


class CheckDocs(unittest.TestCase):
    def tree(self, files):
        return git_tree(self, files)

    def run_on(self, tree):
        return subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True, timeout=60, check=False,
                              env=ENV)

    def check(self, documents, artefacts=ARTEFACTS, cmake=CMAKE):
        """Runs the check on a tree of `documents` beside a table and a project() of the fixture's."""
        return self.run_on(self.tree({"CMakeLists.txt": cmake, "packaging/artefacts": artefacts, **documents}))

    def project(self):
        """A tree holding copies of the project's documents, table of artefacts and CMakeLists.txt."""
        # Read from the tree, not from git: the suite also runs in an unpacked source archive.
        listed = ["CMakeLists.txt", "packaging/artefacts"]
        for folder, subfolders, names in os.walk(TOP):
            subfolders[:] = [d for d in subfolders if not d.startswith(".") and d not in ("build", "node_modules")]
            listed += [os.path.relpath(os.path.join(folder, n), TOP) for n in names if n.endswith(".md")]
        files = {}
        for path in listed:
            with open(os.path.join(TOP, path), encoding="utf-8") as text:
                files[path] = text.read()
        return files

    def test_the_fixture_passes(self):
        run = self.check({"INSTALL.md": TABLE, "README.md": "# Demo\n\nSee [INSTALL.md](INSTALL.md).\n"})
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(run.stdout, "2 documents against packaging/artefacts (3 artefacts, demo 2.1.0): "
                                     "nothing differs\n")

    def test_the_projects_own_documents_pass(self):
        run = self.run_on(self.tree(self.project()))
        self.assertEqual(run.returncode, 0, run.stdout)

    def test_a_new_artefact_is_missed_until_install_offers_it(self):
        files = self.project()
        files["packaging/artefacts"] += "static-ppc64el NAME-VERSION-linux-ppc64le.tar.gz static PowerPC64 qemu-ppc64le\n"
        run = self.run_on(self.tree(files))
        self.assertEqual(run.returncode, 1)
        self.assertRegex(run.stdout,
                         r"(?m)^INSTALL\.md: its table of files lacks parkfee-tempclass-[0-9.]+-linux-ppc64le\.tar\.gz$")

    def test_a_new_version_finds_every_name_of_the_old_one(self):
        files = self.project()
        files["CMakeLists.txt"] = re.sub(r"(project\(\s*\S+\s+VERSION\s+)", r"\g<1>9", files["CMakeLists.txt"])
        run = self.run_on(self.tree(files))
        self.assertEqual(run.returncode, 1)
        for document in ("INSTALL.md", "RELEASING.md", "CONTRIBUTING.md"):
            self.assertRegex(run.stdout, rf"(?m)^{document}:\d+: parkfee-tempclass\S*: version [0-9.]+, not 9")

    def test_a_row_missing_from_the_table_is_named(self):
        run = self.check({"INSTALL.md": TABLE.replace("| any browser | `demo-2.1.0-web.html` |\n", "")})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[:-1], ["INSTALL.md: its table of files lacks demo-2.1.0-web.html"])

    def test_a_wrong_row_is_named_with_the_one_it_displaced(self):
        run = self.check({"INSTALL.md": TABLE.replace("`demo_2.1.0_amd64.deb` |", "`demo_2.1.0_i386.deb` |")})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[:-1], [
            "INSTALL.md:5: demo_2.1.0_i386.deb: no such file in the release (packaging/artefacts)",
            "INSTALL.md:5: demo_2.1.0_i386.deb: the table offers a file the release has not",
            "INSTALL.md: its table of files lacks demo_2.1.0_amd64.deb"])

    def test_a_row_offered_twice_is_named(self):
        again = TABLE.replace("| the source |", "| a browser | `demo-2.1.0-web.html` |\n| the source |")
        run = self.check({"INSTALL.md": again})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[:-1], ["INSTALL.md:8: demo-2.1.0-web.html: offered again (line 7)"])

    def test_install_without_the_table_fails(self):
        run = self.check({"INSTALL.md": "# Installing\n\nTake `demo-2.1.0-web.html`.\n"})
        self.assertEqual(run.returncode, 1)
        self.assertIn("INSTALL.md: no table headed | machine | file |\n", run.stdout)

    def test_a_name_of_another_version_or_no_artefact_is_named(self):
        run = self.check({"INSTALL.md": TABLE, "GUIDE.md": textwrap.dedent("""\
            # Guide

            Get `demo-2.0.9-web.html` or demo-2.1.0-windows-x86_64.zip. A pattern,
            `build/*/demo[_-]2.1.0[_-]*` or `demo_2.1.0_$(dpkg --print-architecture).deb`, names none.
            """)})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[:-1], [
            "GUIDE.md:3: demo-2.0.9-web.html: version 2.0.9, not 2.1.0",
            "GUIDE.md:3: demo-2.1.0-windows-x86_64.zip: no such file in the release (packaging/artefacts)"])

    def test_the_changelog_may_name_past_releases(self):
        run = self.check({"INSTALL.md": TABLE, "CHANGELOG.md": "# Changes\n\n## 1.0.0\n\n`demo-1.0.0-web.html`\n"})
        self.assertEqual(run.returncode, 0, run.stdout)

    def test_a_file_in_the_build_folder_of_another_preset_is_named(self):
        run = self.check({"INSTALL.md": TABLE, "RELEASING.md": textwrap.dedent("""\
            # Releasing

            `cmake --workflow --preset package` writes `build/package/demo_2.1.0_amd64.deb`, and
            `build/package/demo-2.1.0-web.html.cdx.json` is wrong. So is build/package/demo-2.1.0-web.html.
            """)})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[:-1], [
            "RELEASING.md:4: build/package/demo-2.1.0-web.html.cdx.json: "
            "demo-2.1.0-web.html is made in build/wasm32-wasi",
            "RELEASING.md:4: build/package/demo-2.1.0-web.html: demo-2.1.0-web.html is made in build/wasm32-wasi"])

    def test_an_emulator_other_than_the_tables_is_named(self):
        run = self.check({"INSTALL.md": TABLE, "CONTRIBUTING.md": textwrap.dedent("""\
            # Contributing

            ```sh
            bash testsupport/under-emulator build/static-arm64 qemu-aarch64 -cpu cortex-a53
            bash testsupport/under-emulator build/static-arm64 qemu-aarch64 -cpu cortex-a72
            bash testsupport/under-emulator build/static-armhf qemu-arm
            bash testsupport/under-emulator build/windows wine
            ```

            By hand, `qemu-aarch64 -cpu cortex-a53 ./bin/demo`, not `qemu-i386 -cpu pentium`.
            Nor `qemu-aarch64 -cpu cortex-a5`, which only begins the table's.
            """)})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[:-1], [
            "CONTRIBUTING.md:5: build/static-arm64 runs under 'qemu-aarch64 -cpu cortex-a72', packaging/artefacts "
            "says 'qemu-aarch64 -cpu cortex-a53'",
            "CONTRIBUTING.md:5: qemu-aarch64 -cpu cortex-a72: no artefact of packaging/artefacts runs under it",
            "CONTRIBUTING.md:6: build/static-armhf runs under 'qemu-arm', packaging/artefacts says 'no such preset'",
            "CONTRIBUTING.md:10: qemu-i386 -cpu pentium: no artefact of packaging/artefacts runs under it",
            "CONTRIBUTING.md:11: qemu-aarch64 -cpu cortex-a5: no artefact of packaging/artefacts runs under it"])

    def test_a_table_below_the_table_of_files_is_not_read_as_one(self):
        run = self.check({"INSTALL.md": TABLE + "\n| option | what it does |\n|---|---|\n| `--help` | its usage |\n"})
        self.assertEqual(run.returncode, 0, run.stdout)

    def test_no_install_is_a_fault(self):
        run = self.check({"README.md": "# Demo\n\nTake `demo-2.1.0-web.html`.\n"})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[:-1], ["no INSTALL.md, whose table offers the release's files"])

    def test_a_cmakelists_without_a_version_is_refused_in_one_line(self):
        run = self.check({"INSTALL.md": TABLE}, cmake="project(demo LANGUAGES CXX)\n")
        self.assertEqual((run.returncode, run.stdout, run.stderr),
                         (2, "", "CMakeLists.txt: no project(NAME VERSION X.Y.Z)\n"))

    def test_a_folder_outside_git_is_named_in_one_line(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        run = subprocess.run([sys.executable, CHECK, folder], capture_output=True, text=True, timeout=60,
                             check=False, env={**ENV, "GIT_CEILING_DIRECTORIES": os.path.dirname(folder)})
        self.assertEqual((run.returncode, run.stdout), (2, ""))
        self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
        self.assertIn(f"{folder} is not a git work tree", run.stderr)

    def test_usage_error(self):
        run = subprocess.run([sys.executable, CHECK, "a", "b"], capture_output=True, text=True, timeout=60,
                             check=False)
        self.assertEqual(run.returncode, 2)
        self.assertIn("usage: python3 .ci/check-docs [FOLDER]", run.stderr)


if __name__ == "__main__":
    unittest.main()
