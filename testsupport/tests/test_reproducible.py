# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/reproducible on a tiny project made here: a git tree holding a copy of the script beside
stand-ins for what it runs from the tree (packaging/dist, which makes a small release and signs it
as the real one does, the checks of the bills of materials and of the VEX document and their
tests) and stand-ins on PATH (cmake, which runs the source archive's check.sh, diffoscope and, in
some cases, gpgv or sqv). Each case makes one change to the valid project or to one of those
stand-ins and sees the script fail, naming what it found."""

import os
import shutil
import subprocess
import tempfile
import unittest

from gittree import ENV

REPRODUCIBLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "reproducible")

DIST = r"""#!/usr/bin/env bash
set -euo pipefail
key=${RELEASE_SIGNING_KEY:-}
if [ -n "$key" ] && ! gpg --batch --list-secret-keys "$key" >/dev/null 2>&1; then
  echo "packaging/dist: RELEASE_SIGNING_KEY=$key cannot sign (no secret key)"; exit 1
fi
echo "building demo_1.0_amd64.deb"
rm -rf build/dist
mkdir -p build/dist
git archive --format=tar --prefix=demo-1.0/ HEAD | gzip -n >build/dist/demo-1.0.tar.gz
cd build/dist
echo "the artefact" >demo_1.0_amd64.deb
echo '{"bom": 1}' >demo_1.0_amd64.deb.cdx.json
echo '{"vex": 1}' >demo-1_0-vex.json
sha256sum -- * >SHA256SUMS
if [ -n "$key" ]; then
  gpg --batch --yes --local-user "$key" --armor --detach-sign --output SHA256SUMS.asc SHA256SUMS
else
  echo "the release is unsigned: no RELEASE_SIGNING_KEY"
fi
"""
ARTEFACT = """echo "the artefact" >demo_1.0_amd64.deb\n"""
SIGN = """gpg --batch --yes --local-user "$key" --armor --detach-sign --output SHA256SUMS.asc SHA256SUMS\n"""
SOURCE = """git archive --format=tar --prefix=demo-1.0/ HEAD | gzip -n >build/dist/demo-1.0.tar.gz\n"""
# A source archive that holds a .git, made the same in both releases.
SOURCE_WITH_GIT = """s=$(mktemp -d); mkdir -p "$s/demo-1.0/.git"; echo ref >"$s/demo-1.0/.git/HEAD"
tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX -C "$s" -cf - demo-1.0 |
  gzip -n >build/dist/demo-1.0.tar.gz
"""

TREE = {
    "packaging/dist": DIST,
    "packaging/project": "case $1 in name) echo demo ;; version) echo 1.0 ;; esac\n",
    "packaging/artefacts": "# PRESET FILE KIND MACHINE EMULATOR...\n\npackage  NAME_VERSION_amd64.deb  deb  X86-64  -\n",
    "packaging/vex": "import sys\nif sys.argv[1:] == ['name']:\n    print('demo-1_0-vex.json')\n",
    "packaging/tests/test_check_sbom.py": "print('Ran 4 tests in 0.1s')\nprint()\nprint('OK')\n",
    "packaging/tests/test_check_vex.py": "print('Ran 2 tests in 0.1s')\nprint()\nprint('OK')\n",
    ".ci/check-sbom": "[ \"$1\" = --install ] && [ -f \"$2/demo_1.0_amd64.deb.cdx.json\" ] && echo \"bills valid\"\n",
    ".ci/check-vex": "[ \"$1\" = --install ] && [ -f \"$2/demo-1_0-vex.json\" ] && echo \"VEX valid\"\n",
    "check.sh": "echo '100% tests passed, 0 tests failed out of 3'\n",
}
CMAKE = '#!/bin/sh\n[ "$*" = "--workflow --preset dev" ] || exit 97\nexec sh ./check.sh\n'
DIFFOSCOPE = '#!/bin/sh\necho "diffoscope ${1##*/} ${2##*/}"\nexit 1\n'
# Verifiers that are wrong in one way each: one that accepts anything, one that refuses anything,
# and one that takes every key of the keyring home for the key named.
ACCEPTS = "#!/bin/sh\nexit 0\n"
REFUSES = "#!/bin/sh\nexit 1\n"
ANY_KEY = ('#!/bin/sh\ngpg --batch --export >"$GNUPGHOME/../all.gpg"\n'
           f'exec {shutil.which("gpgv")} --keyring "$GNUPGHOME/../all.gpg" "$3" "$4"\n')

PASSED = ["reproducible: 4 files of build/dist byte for byte the same in both releases",
          "bills valid", "VEX valid",
          "packaging/tests/test_check_sbom.py: OK", "packaging/tests/test_check_vex.py: OK",
          "signed: gpgv and sqv accept SHA256SUMS.asc, armoured, and refuse it for sums changed by a byte or another key",
          "100% tests passed, 0 tests failed out of 3",
          "the source archive builds and passes every test outside any checkout"]


class Reproducible(unittest.TestCase):
    def project(self, changes=None, tools=None):
        """A committed tree of TREE with CHANGES (path: text) made to it, and a folder of stand-ins,
        TOOLS (name: script) beside cmake and diffoscope; gives the tree."""
        top = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, top)
        tree = os.path.join(top, "tree")
        files = {**TREE, **(changes or {})}
        for path, text in files.items():
            os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
                out.write(text)
        shutil.copy(REPRODUCIBLE, os.path.join(tree, ".ci", "reproducible"))
        git = ["git", "-C", tree, "-c", "user.name=CI", "-c", "user.email=ci@invalid"]
        subprocess.run(["git", "init", "-q", tree], check=True, env=ENV)
        subprocess.run([*git, "add", "."], check=True, env=ENV)
        subprocess.run([*git, "commit", "-q", "-m", "the project"], check=True, env=ENV)
        self.bin = os.path.join(top, "bin")
        os.makedirs(self.bin)
        for name, text in {"cmake": CMAKE, "diffoscope": DIFFOSCOPE, **(tools or {})}.items():
            with open(os.path.join(self.bin, name), "w", encoding="utf-8") as out:
                out.write(text)
            os.chmod(os.path.join(self.bin, name), 0o755)
        return tree

    def run_reproducible(self, tree, *arguments):
        """Runs the tree's copy of the script; gives its status and its lines, stdout and stderr."""
        env = {**ENV, "PATH": self.bin + os.pathsep + ENV["PATH"]}
        run = subprocess.run(["bash", os.path.join(tree, ".ci", "reproducible"), *arguments], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=120, check=False, env=env)
        return run.returncode, run.stdout.splitlines()

    def assertFails(self, run, *lines):
        status, out = run
        self.assertEqual(status, 1, "\n".join(out))
        for line in lines:
            self.assertIn(line, out)
        self.assertNotIn(PASSED[-1], out)

    def test_a_valid_project_passes(self):
        status, out = self.run_reproducible(self.project())
        self.assertEqual(status, 0, "\n".join(out))
        self.assertEqual([line for line in out if line in PASSED], PASSED)

    def test_only_committed_work_is_built(self):
        tree = self.project()
        with open(os.path.join(tree, "check.sh"), "w", encoding="utf-8") as out:
            out.write("exit 1\n")
        with open(os.path.join(tree, "packaging", "dist"), "w", encoding="utf-8") as out:
            out.write("exit 1\n")
        status, out = self.run_reproducible(tree)
        self.assertEqual(status, 0, "\n".join(out))

    def test_a_release_that_differs_is_named(self):
        # What differs between the two releases: where it is made, its umask, its time zone.
        for leak in ("pwd", "umask", "date +%Z"):
            with self.subTest(leak=leak):
                tree = self.project({"packaging/dist": DIST.replace(ARTEFACT, leak + " >demo_1.0_amd64.deb\n")})
                self.assertFails(self.run_reproducible(tree), "the two releases differ:",
                                 "diffoscope demo_1.0_amd64.deb demo_1.0_amd64.deb")

    def test_a_bad_release_is_named(self):
        for change, line in (
                ((ARTEFACT, ARTEFACT + "echo more >NOTES\n"), "> NOTES"),
                (("sha256sum -- * >SHA256SUMS\n", "sha256sum -- * >SHA256SUMS\necho more >>demo-1_0-vex.json\n"),
                 "demo-1_0-vex.json: FAILED"),
                (('echo "the release is unsigned: no RELEASE_SIGNING_KEY"\n', ":\n"),
                 "packaging/dist did not say that the release in {first} is unsigned"),
                (("set -euo pipefail\n", "set -euo pipefail\nexit 3\n"), "packaging/dist failed in {first}"),
                # Signed with gpg's default key instead of the one named.
                ((SIGN, SIGN.replace('--local-user "$key" ', "")),
                 "the signature of SHA256SUMS is refused (gpgv 2, sqv 1)"),
                ((SIGN, SIGN.replace("--armor ", "")), "SHA256SUMS.asc is not armoured"),
                # A key that cannot sign found only when signing, after the release is built.
                (("if [ -n \"$key\" ] && ! gpg", "if false && ! gpg"),
                 "packaging/dist did not refuse, before building, a key that is not in the keyring"),
                ((SOURCE, SOURCE_WITH_GIT), "the source archive holds .git")):
            with self.subTest(line=line):
                tree = self.project({"packaging/dist": DIST.replace(*change)})
                first = os.path.join(tempfile.mkdtemp(), "first")
                self.addCleanup(shutil.rmtree, os.path.dirname(first))
                self.assertFails(self.run_reproducible(tree, *(() if "{first}" not in line else ("--first", first))),
                                 line.format(first=first))

    def test_a_verifier_that_is_wrong_once_is_caught(self):
        # gpgv tells a bad signature (1) from one by a key it does not have (2).
        gpgv_only, sqv_only = r"\(gpgv 0, sqv [1-9]\)", r"\(gpgv [12], sqv 0\)"
        for verifier, text, line in (
                ("gpgv", ACCEPTS, r"/SHA256SUMS\.changed with \S*/key\.gpg is accepted " + gpgv_only),
                ("sqv", ACCEPTS, r"/SHA256SUMS\.changed with \S*/key\.gpg is accepted " + sqv_only),
                ("gpgv", REFUSES, "the signature of SHA256SUMS is refused " + sqv_only),
                ("sqv", REFUSES, "the signature of SHA256SUMS is refused " + gpgv_only),
                ("gpgv", ANY_KEY, r"/build/dist/SHA256SUMS with \S*/other\.gpg is accepted " + gpgv_only),
                ("sqv", ANY_KEY, r"/build/dist/SHA256SUMS with \S*/other\.gpg is accepted " + sqv_only)):
            with self.subTest(verifier=verifier, line=line):
                status, out = self.run_reproducible(self.project(tools={verifier: text}))
                self.assertFails((status, out))
                self.assertRegex(out[-1], "^/tmp/\\S*" + line + "$" if line.startswith("/") else "^" + line + "$")

    def test_the_documents_and_their_checks_must_pass(self):
        for path, text, line in (
                (".ci/check-sbom", "echo 'demo_1.0_amd64.deb.cdx.json: not a bill'; exit 1\n",
                 "demo_1.0_amd64.deb.cdx.json: not a bill"),
                (".ci/check-vex", "echo 'demo-1_0-vex.json: not a VEX document'; exit 1\n",
                 "demo-1_0-vex.json: not a VEX document"),
                ("packaging/tests/test_check_sbom.py", "print('FAILED (failures=1)')\nraise SystemExit(1)\n",
                 "FAILED (failures=1)"),
                ("packaging/tests/test_check_vex.py", "print('FAILED (failures=1)')\nraise SystemExit(1)\n",
                 "FAILED (failures=1)"),
                ("packaging/tests/test_check_sbom.py", "print('OK (skipped=1)')\n",
                 "packaging/tests/test_check_sbom.py skipped cases"),
                ("packaging/tests/test_check_vex.py", "print('OK (skipped=1)')\n",
                 "packaging/tests/test_check_vex.py skipped cases"),
                ("check.sh", "echo '1 test failed out of 3'; exit 8\n",
                 "the source archive does not build and pass its tests")):
            with self.subTest(path=path, line=line):
                self.assertFails(self.run_reproducible(self.project({path: text})), line)

    def test_a_first_release_made_apart(self):
        tree = self.project()
        first = os.path.join(tempfile.mkdtemp(), "first")
        self.addCleanup(shutil.rmtree, os.path.dirname(first))
        status, out = self.run_reproducible(tree, "--first", first)
        self.assertEqual(status, 0, "\n".join(out))
        self.assertNotIn(PASSED[0], out)
        self.assertTrue(os.path.isfile(os.path.join(first, "build", "dist", "SHA256SUMS")))
        status, out = self.run_reproducible(tree, first)
        self.assertEqual(status, 0, "\n".join(out))
        self.assertEqual([line for line in out if line in PASSED], PASSED)
        # A first release of another commit is not taken for this one's.
        subprocess.run(["git", "-C", tree, "-c", "user.name=CI", "-c", "user.email=ci@invalid", "commit", "-q",
                        "--allow-empty", "-m", "another"], check=True, env=ENV)
        self.assertFails(self.run_reproducible(tree, first), f"{first} holds no release of "
                         + subprocess.run(["git", "-C", tree, "rev-parse", "HEAD"], capture_output=True, text=True,
                                          check=True, env=ENV).stdout.strip())

    def test_usage_errors(self):
        tree = self.project()
        for arguments in (("--frist", "a"), ("a", "b", "c")):
            with self.subTest(arguments=arguments):
                status, out = self.run_reproducible(tree, *arguments)
                self.assertEqual(status, 2)
                self.assertIn("usage: ", "\n".join(out))


if __name__ == "__main__":
    unittest.main()
