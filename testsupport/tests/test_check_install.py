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
import zipfile

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
STATIC = "parkfee-tempclass-1.0.0-linux-x86_64.tar.gz"
PAGE = "parkfee-tempclass-1.0.0-web.html"
DEB = "parkfee-tempclass_1.0.0_amd64.deb"
ZIP = "parkfee-tempclass-1.0.0-windows-x86_64.zip"
WASI = "parkfee-tempclass-1.0.0-wasm32-wasi.tar.gz"
ARTEFACTS = ("# PRESET  FILE  KIND  MACHINE  EMULATOR...\n"
             "package      NAME_VERSION_amd64.deb            deb      X86-64  -\n"
             "static       NAME-VERSION-linux-x86_64.tar.gz  static   X86-64  -\n"
             "windows      NAME-VERSION-windows-x86_64.zip   windows  -       wine\n"
             "wasm32-wasi  NAME-VERSION-wasm32-wasi.tar.gz   wasi     -       node\n"
             "wasm32-wasi  NAME-VERSION-web.html             page     -       -\n")
ALL = (DEB, STATIC, ZIP, WASI, PAGE)
VEX = "parkfee-tempclass-1_0_0-vex.json"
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


def vex(products=ALL):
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

    def make(self, static_bill=None, page_bill=None, vex_document=None, shipped=PROGRAM, broken=()):
        """The release: each artefact with its bill, its parkfee where INSTALL says; those in BROKEN
        are not archives of their kind."""
        def tar(name, path):
            with tarfile.open(os.path.join(self.release, name), "w:gz") as archive:
                entry = tarfile.TarInfo(path)
                entry.size, entry.mode = len(shipped), 0o755
                archive.addfile(entry, io.BytesIO(shipped))
        tar(STATIC, "parkfee-tempclass-1.0.0-linux-x86_64/bin/parkfee")
        tar(WASI, "parkfee-tempclass-1.0.0-wasm32-wasi/parkfee.wasm")
        with zipfile.ZipFile(os.path.join(self.release, ZIP), "w") as archive:
            archive.writestr("parkfee-tempclass-1.0.0-windows-x86_64/parkfee.exe", shipped)
        package = os.path.join(self.tmp, "package")
        os.makedirs(os.path.join(package, "DEBIAN"), exist_ok=True)
        os.makedirs(os.path.join(package, "usr", "bin"), exist_ok=True)
        self.write(os.path.join(package, "DEBIAN", "control"), "Package: parkfee-tempclass\nVersion: 1.0.0\n"
                   "Architecture: amd64\nMaintainer: t <t@t.invalid>\nDescription: t\n")
        with open(os.path.join(package, "usr", "bin", "parkfee"), "wb") as out:
            out.write(shipped)
        subprocess.run(["dpkg-deb", "--root-owner-group", "-b", package, os.path.join(self.release, DEB)],
                       check=True, capture_output=True)
        self.write(os.path.join(self.release, PAGE), "<!doctype html>\n")
        for name in ALL:
            chosen = {STATIC: static_bill, PAGE: page_bill}.get(name)
            self.write(os.path.join(self.release, name + ".cdx.json"), json.dumps(
                chosen or bill(members=("libc.a(fwrite.lo)",) if name == STATIC else ("libc.a(fwrite.o)",))))
        self.write(os.path.join(self.release, "parkfee-tempclass-1_0_0-vex.json"), json.dumps(vex_document or vex()))
        for name in broken:
            self.write(os.path.join(self.release, name), "not an archive\n")

    def edit_install(self, old, new):
        with open(os.path.join(self.tree, "INSTALL.md"), encoding="utf-8") as text:
            install = text.read()
        self.assertIn(old, install)
        self.write(os.path.join(self.tree, "INSTALL.md"), install.replace(old, new, 1))

    def clear(self):
        for old in os.listdir(self.release):
            os.remove(os.path.join(self.release, old))

    def check(self):
        return subprocess.run([sys.executable, os.path.join(self.tree, ".ci", "check-install"), self.release],
                              capture_output=True, text=True, timeout=120, check=False)

    def test_a_release_whose_bills_read_as_install_says_passes(self):
        self.make()
        done = self.check()
        self.assertEqual((done.returncode, done.stderr), (0, ""), done.stdout)
        self.assertEqual(done.stdout, "".join(f"{name}: INSTALL's commands give what it says\n"
                                              for name in (*ALL, "parkfee-tempclass-1_0_0-vex.json")))

    def test_each_command_that_gives_other_than_install_says_fails_naming_its_artefact(self):
        no_purl = {"bom-ref": "dll:kernel32.dll", "name": "KERNEL32.dll"}
        cases = (
            ("a program whose bytes are not its bill's", {"shipped": b"other bytes\n"}, STATIC,
             "the jq check of bin/parkfee gave 1"),
            ("a .deb whose program is not its bill's", {"shipped": b"other bytes\n"}, DEB,
             "the jq check of bin/parkfee gave 1"),
            ("a zip whose program is not its bill's", {"shipped": b"other bytes\n"}, ZIP,
             "the jq check of parkfee.exe gave 1"),
            ("a WASI archive whose program is not its bill's", {"shipped": b"other bytes\n"}, WASI,
             "INSTALL's Python script gave 1"),
            ("a .deb that is none", {"broken": (DEB,)}, DEB, "could not be unpacked as INSTALL says (dpkg-deb -x"),
            ("a zip that is none", {"broken": (ZIP,)}, ZIP, "could not be unpacked as INSTALL says (unzip -q"),
            ("a tarball that is none", {"broken": (WASI,)}, WASI, "could not be unpacked as INSTALL says (tar -xzf"),
            ("a static archive without the member", {"static_bill": bill(members=("crt1.o",))}, STATIC,
             "jq's search for a member gave 1"),
            ("a component with no version nor name", {"page_bill": bill(extra=({"bom-ref": "x"},))}, PAGE,
             "jq's list of what parkfee holds"),
            ("an artefact the VEX gives no status", {"vex_document": vex(products=ALL[1:])}, VEX,
             f"artefacts without a status: ['{DEB}']"),
            ("a VEX without the reason INSTALL shows", {"vex_document": {**vex(), "vulnerabilities": [
                {**vex()["vulnerabilities"][0], "threats": []}]}}, VEX, "INSTALL's reason for one archive"),
        )
        for name, changes, artefact, said in cases:
            with self.subTest(name):
                self.clear()
                self.make(**changes)
                done = self.check()
                self.assertEqual(done.returncode, 1, done.stdout)
                lines = [line for line in done.stdout.splitlines() if line.startswith(artefact + ":")]
                self.assertEqual(len(lines), 1, done.stdout)
                self.assertIn(said, lines[0])
        # The script as INSTALL gave it once: a component without a package URL stopped it.
        self.clear()
        self.make(static_bill=bill(extra=(no_purl,)))
        self.edit_install('library.get("purl", library["name"])', 'library["purl"]')
        done = self.check()
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn(f"{STATIC}: INSTALL's Python script gave 1", done.stdout)
        self.assertIn("KeyError", done.stdout)

    def test_a_command_that_errs_fails_though_it_printed_what_it_should(self):
        end = "sys.exit(sha512 != said)"
        cases = (
            ("the list", "| join(\" \")' $bom", "jq's list of what parkfee holds"),
            ("the statuses", '"\\($cve) \\($status) \\(.)"\' parkfee-tempclass-1_0_0-vex.json',
             "INSTALL's list of statuses"),
            ("the reason", '| .details\' parkfee-tempclass-1_0_0-vex.json', "INSTALL's reason for one archive"),
        )
        edits = [(f"{name}, warning", line, line + "; echo a warning >&2", said) for name, line, said in cases]
        edits += [(f"{name}, failing", line, line + "; false", said) for name, line, said in cases]
        edits += [("the script, warning", end, f"print('a warning', file=sys.stderr)\n{end}", "INSTALL's Python script"),
                  ("the script, failing", end, "sys.exit(3)", "INSTALL's Python script"),
                  ("the script, another verdict", 'print(path + ":", "OK" if sha512 == said else "FAILED")',
                   'print(path + ": FAILED")', "INSTALL's Python script"),
                  ("the script, nothing held", "for ref in holds[name]:", "for ref in holds[name][:0]:",
                   "INSTALL's Python script")]
        for name, line, changed, said in edits:
            with self.subTest(name):
                shutil.copy(os.path.join(TOP, "INSTALL.md"), os.path.join(self.tree, "INSTALL.md"))
                self.edit_install(line, changed)
                self.clear()
                self.make()
                done = self.check()
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(said, done.stdout)
        # Nothing listed at all is no list.
        shutil.copy(os.path.join(TOP, "INSTALL.md"), os.path.join(self.tree, "INSTALL.md"))
        self.edit_install('select(.ref == "parkfee") | .dependsOn) as $in | .components[] | select(."bom-ref" as $r | '
                          '$in | index($r)) | [.name',
                          'select(.ref == "nothing") | .dependsOn) as $in | .components[] | select(."bom-ref" as $r | '
                          '$in | index($r)) | [.name')
        self.clear()
        self.make()
        done = self.check()
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("jq's list of what parkfee holds", done.stdout)

    def test_an_install_without_its_commands_is_refused(self):
        cases = (
            ("no script", "```python\n", "```text\n", "hold no jq block, Python script and VEX block each"),
            ("no section", "### What each program holds", "### What it holds", "INSTALL.md has no section"),
            ("a jq block without its bill", "bom=../", "file=../",
             "INSTALL.md's jq block is not the line naming the bill and three commands"),
            ("a VEX block of one command", "\njq -r '.vulnerabilities[].threats[]", "; jq -r '.vulnerabilities[].threats[]",
             "INSTALL.md's VEX block is not the two commands, the statuses and one reason"),
            ("a VEX section of two blocks", "### Which known vulnerabilities apply\n",
             "### Which known vulnerabilities apply\n\n```sh\napt-get install jq\n```\n",
             "hold no jq block, Python script and VEX block each"),
            ("a jq block of two commands", ".cdx.json\njq -r '.components[]", ".cdx.json; jq -r '.components[]",
             "INSTALL.md's jq block is not the line naming the bill and three commands"),
        )
        self.make()
        for name, old, new, said in cases:
            with self.subTest(name):
                shutil.copy(os.path.join(TOP, "INSTALL.md"), os.path.join(self.tree, "INSTALL.md"))
                self.edit_install(old, new)
                done = self.check()
                self.assertEqual((done.returncode, done.stdout), (1, ""))
                self.assertIn(said, done.stderr)

    def test_the_commands_are_found_among_the_sections_other_text(self):
        self.make(page_bill=bill(members=("libc.a(fwrite.lo)",)))
        self.edit_install("### What each program holds\n",
                          "### What each program holds\n\nInstall it first; a script opens with ```python\n"
                          "\n```sh\napt-get update && apt-get install jq\n```\n")
        done = self.check()
        self.assertEqual((done.returncode, done.stderr), (0, ""), done.stdout)

    def test_the_commands_run_in_the_c_locale_whatever_the_users(self):
        localedef = shutil.which("localedef")
        coreutils = "/usr/share/locale/fr/LC_MESSAGES/coreutils.mo"
        if not localedef or not os.path.exists(coreutils) or not os.path.isdir("/usr/share/i18n/charmaps"):
            self.skipTest("no localedef, its character maps (locales) or coreutils' French, to make a French user's "
                          "sha512sum with")
        locales = os.path.join(self.tmp, "locales")
        os.makedirs(locales)
        made = subprocess.run([localedef, "-i", "fr_FR", "-f", "UTF-8", os.path.join(locales, "fr_FR.UTF-8")],
                              capture_output=True, text=True, check=False)
        if not os.path.isdir(os.path.join(locales, "fr_FR.UTF-8")):
            self.skipTest(f"localedef made no fr_FR.UTF-8: {made.stderr.strip()}")
        self.make()
        env = dict(os.environ, LOCPATH=locales, LANG="fr_FR.UTF-8", LANGUAGE="fr")
        env.pop("LC_ALL", None)
        done = subprocess.run([sys.executable, os.path.join(self.tree, ".ci", "check-install"), self.release],
                              capture_output=True, text=True, timeout=120, check=False, env=env)
        self.assertEqual((done.returncode, done.stderr), (0, ""), done.stdout)

    def test_what_it_is_given_to_check_is_refused_unless_it_is_one_release(self):
        self.make()
        usage = subprocess.run([sys.executable, os.path.join(self.tree, ".ci", "check-install")], capture_output=True,
                               text=True, check=False)
        self.assertEqual((usage.returncode, usage.stdout, usage.stderr),
                         (1, "", "usage: python3 .ci/check-install RELEASE-FOLDER\n"))
        self.write(os.path.join(self.release, "other-vex.json"), "{}")
        done = self.check()
        self.assertEqual(done.returncode, 1)
        self.assertIn("holds 2 VEX documents, not one", done.stderr)
        os.remove(os.path.join(self.release, "other-vex.json"))
        self.write(os.path.join(self.tree, "packaging", "artefacts"), "static  too-few\n")
        done = self.check()
        self.assertEqual((done.returncode, done.stdout), (1, ""))
        self.assertIn("no rows of packaging/artefacts", done.stderr)

    def test_an_artefact_missing_from_the_release_fails(self):
        self.make()
        os.remove(os.path.join(self.release, PAGE))
        done = self.check()
        self.assertEqual(done.returncode, 1)
        self.assertEqual([line for line in done.stdout.splitlines() if line.startswith(PAGE)],
                         [f"{PAGE}: not in {os.path.realpath(self.release)}"])


if __name__ == "__main__":
    unittest.main()
