#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/check-install on a release of two artefacts made here (a static archive and a web page,
their bills and a VEX), with the project's own INSTALL.md: what it passes, and that each way
INSTALL's commands can give other than INSTALL says (a program whose bytes are not its bill's, a
list with a null in it, a member search that misses, a script that fails on a component
without a package URL, an artefact the VEX gives no status) fails it, naming the artefact."""

import hashlib
import io
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
STATIC = "parkfee-tempclass-1.0.0-linux-x86_64.tar.gz"
PAGE = "parkfee-tempclass-1.0.0-web.html"
ARTEFACTS = ("# PRESET  FILE  KIND  MACHINE  EMULATOR...\n"
             "static       NAME-VERSION-linux-x86_64.tar.gz  static  X86-64  -\n"
             "wasm32-wasi  NAME-VERSION-web.html             page    -       -\n")
PROGRAM = b"\x7fELF a program\n"


def bill(program=PROGRAM, members=("libc.a(fwrite.lo)", "crt1.o"), extra=()):
    components = [
        {"bom-ref": "parkfee", "name": "parkfee",
         "hashes": [{"alg": "SHA-512", "content": hashlib.sha512(program).hexdigest()}]},
        {"bom-ref": "musl-dev@parkfee", "name": "musl-dev", "version": "1.2.3-1",
         "purl": "pkg:deb/debian/musl-dev@1.2.3-1?arch=amd64&distro=debian-12&upstream=musl",
         "evidence": {"occurrences": [{"location": member} for member in members]}},
        *extra,
    ]
    refs = [component["bom-ref"] for component in components[1:]]
    return {"components": components, "dependencies": [{"ref": "parkfee", "dependsOn": refs}]}


def vex(products=(STATIC, PAGE)):
    return {"vulnerabilities": [{
        "cve": "CVE-2025-26519",
        "product_status": {"known_not_affected": list(products)},
        "threats": [{"category": "impact", "product_ids": [STATIC], "details": "no program holds iconv"}],
    }]}


@unittest.skipUnless(shutil.which("jq"), "no jq (jq), which INSTALL's commands run")
class CheckInstall(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.tree = os.path.join(self.tmp, "tree")
        os.makedirs(os.path.join(self.tree, ".ci"))
        os.makedirs(os.path.join(self.tree, "packaging"))
        for path in (".ci/check-install", ".ci/artefacts", "INSTALL.md"):
            shutil.copy(os.path.join(TOP, path), os.path.join(self.tree, path))
        self.write(os.path.join(self.tree, "packaging", "artefacts"), ARTEFACTS)
        self.write(os.path.join(self.tree, "CMakeLists.txt"), "project(parkfee-tempclass\n        VERSION 1.0.0)\n")
        self.release = os.path.join(self.tmp, "dist")
        os.makedirs(self.release)

    @staticmethod
    def write(path, text):
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)

    def make(self, static_bill=None, page_bill=None, vex_document=None, shipped=PROGRAM):
        with tarfile.open(os.path.join(self.release, STATIC), "w:gz") as archive:
            entry = tarfile.TarInfo("parkfee-tempclass-1.0.0-linux-x86_64/bin/parkfee")
            entry.size, entry.mode = len(shipped), 0o755
            archive.addfile(entry, io.BytesIO(shipped))
        self.write(os.path.join(self.release, PAGE), "<!doctype html>\n")
        self.write(os.path.join(self.release, STATIC + ".cdx.json"), json.dumps(static_bill or bill()))
        self.write(os.path.join(self.release, PAGE + ".cdx.json"),
                   json.dumps(page_bill or bill(members=("libc.a(fwrite.o)",))))
        self.write(os.path.join(self.release, "parkfee-tempclass-1_0_0-vex.json"), json.dumps(vex_document or vex()))

    def check(self):
        return subprocess.run([sys.executable, os.path.join(self.tree, ".ci", "check-install"), self.release],
                              capture_output=True, text=True, timeout=120, check=False)

    def test_a_release_whose_bills_read_as_install_says_passes(self):
        self.make()
        done = self.check()
        self.assertEqual((done.returncode, done.stderr), (0, ""), done.stdout)
        for name in (STATIC, PAGE, "parkfee-tempclass-1_0_0-vex.json"):
            self.assertIn(f"{name}: INSTALL's commands give what it says\n", done.stdout)

    def test_each_command_that_gives_other_than_install_says_fails_naming_its_artefact(self):
        no_purl = {"bom-ref": "dll:kernel32.dll", "name": "KERNEL32.dll"}
        cases = (
            ("a program whose bytes are not its bill's", {"shipped": b"other bytes\n"}, STATIC,
             "the jq check of bin/parkfee gave 1"),
            ("a static archive without the member", {"static_bill": bill(members=("crt1.o",))}, STATIC,
             "jq's search for a member gave 1"),
            ("a component with no version nor name", {"page_bill": bill(extra=({"bom-ref": "x"},))}, PAGE,
             "jq's list of what parkfee holds"),
            ("an artefact the VEX gives no status", {"vex_document": vex(products=(STATIC,))}, "vex.json",
             f"artefacts without a status: ['{PAGE}']"),
            ("a VEX without the reason INSTALL shows", {"vex_document": {**vex(), "vulnerabilities": [
                {**vex()["vulnerabilities"][0], "threats": []}]}}, "vex.json", "INSTALL's reason for one archive"),
        )
        for name, changes, artefact, said in cases:
            with self.subTest(name):
                for old in os.listdir(self.release):
                    os.remove(os.path.join(self.release, old))
                self.make(**changes)
                done = self.check()
                self.assertEqual(done.returncode, 1, done.stdout)
                line = next((line for line in done.stdout.splitlines() if said in line), "")
                self.assertIn(artefact, line, done.stdout)
        # The script as INSTALL gave it once: a component without a package URL stopped it.
        self.make(static_bill=bill(extra=(no_purl,)))
        with open(os.path.join(self.tree, "INSTALL.md"), encoding="utf-8") as text:
            install = text.read()
        self.write(os.path.join(self.tree, "INSTALL.md"),
                   install.replace('library.get("purl", library["name"])', 'library["purl"]'))
        done = self.check()
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn(f"{STATIC}: INSTALL's Python script gave 1", done.stdout)
        self.assertIn("KeyError", done.stdout)

    def test_an_install_without_its_commands_is_refused(self):
        self.make()
        with open(os.path.join(self.tree, "INSTALL.md"), encoding="utf-8") as text:
            install = text.read()
        self.write(os.path.join(self.tree, "INSTALL.md"), install.replace("```python\n", "```text\n"))
        done = self.check()
        self.assertEqual(done.returncode, 1)
        self.assertIn("hold no jq block, Python script and VEX block each", done.stderr)

    def test_an_artefact_missing_from_the_release_fails(self):
        self.make()
        os.remove(os.path.join(self.release, PAGE))
        done = self.check()
        self.assertEqual(done.returncode, 1)
        self.assertIn(f"{PAGE}: not in {os.path.realpath(self.release)}\n", done.stdout)


if __name__ == "__main__":
    unittest.main()
