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
import signal
import subprocess
import tempfile
import time
import unittest

from gittree import ENV

REPRODUCIBLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "reproducible")

DIST = r"""#!/usr/bin/env bash
set -euo pipefail
key=${RELEASE_SIGNING_KEY:-}
echo "umask $(umask), TZ ${TZ-unset}, $(if [ -n "$key" ]; then echo signed; else echo unsigned; fi), rehearsal ${RELEASE_REHEARSAL-no}, in ${PWD##*/}" >>"$RELEASES_LOG"
if [ -n "$key" ] && ! gpg --batch --list-secret-keys "$key" >/dev/null 2>&1; then
  echo "packaging/dist: RELEASE_SIGNING_KEY=$key cannot sign (no secret key)"; exit 1
fi
echo "building demo_1.0_amd64.deb"
rm -rf build/dist
mkdir -p build/dist
git ls-files -z | tar --null -T - --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
  --transform='s|^|demo-1.0/|' -cf - | gzip -n >build/dist/demo-1.0.tar.gz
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
SOURCE = """  --transform='s|^|demo-1.0/|' -cf - | gzip -n >build/dist/demo-1.0.tar.gz\n"""
# A source archive that holds a .git, made the same in both releases.
SOURCE_WITH_GIT = """  --transform='s|^|demo-1.0/|' -cf - .git/HEAD | gzip -n >build/dist/demo-1.0.tar.gz\n"""

TREE = {
    "packaging/dist": DIST,
    "packaging/project": "case $1 in name) echo demo ;; version) echo 1.0 ;; esac\n",
    "packaging/artefacts": "# PRESET FILE KIND MACHINE EMULATOR...\n\npackage  NAME_VERSION_amd64.deb  deb  X86-64  -\n",
    "packaging/vex": "import sys\nif sys.argv[1:] == ['name']:\n    print('demo-1_0-vex.json')\n",
    "packaging/tests/test_check_sbom.py": "print('Ran 4 tests in 0.1s')\nprint()\nprint('OK')\n",
    "packaging/tests/test_check_vex.py": "print('Ran 2 tests in 0.1s')\nprint()\nprint('OK')\n",
    ".ci/check-sbom": "[ \"$1\" = --install ] && [ -f \"$2/demo_1.0_amd64.deb.cdx.json\" ] && echo \"bills valid\"\n",
    ".ci/check-vex": "[ \"$1\" = --install ] && [ -f \"$2/demo-1_0-vex.json\" ] && echo \"VEX valid\"\n",
    "check.sh": "echo 'Test project /tmp/demo-1.0/build/dev'; echo 'Start 1: a'; echo 'Start 2: b'\n"
                "echo '100% tests passed, 0 tests failed out of 3'\n",
}
CMAKE = '#!/bin/sh\n[ "$*" = "--workflow --preset dev" ] || exit 97\nexec sh ./check.sh\n'
DIFFOSCOPE = '#!/bin/sh\necho "diffoscope ${1##*/} ${2##*/}"\nexit 1\n'
# Verifiers that are wrong in one way each, called as "--keyring KEYRING SIGNATURE FILE": one that
# accepts the signature of any file there is, one that refuses anything, and one that takes any key
# of the keyring home for the key named in a keyring there is.
ACCEPTS = '#!/bin/sh\n[ -s "$4" ]\n'
REFUSES = "#!/bin/sh\nexit 1\n"
ANY_KEY = ('#!/bin/sh\n[ -s "$2" ] || exit 2\ngpg --batch --export >"$GNUPGHOME/../all.gpg"\n'
           f'exec {shutil.which("gpgv")} --keyring "$GNUPGHOME/../all.gpg" "$3" "$4"\n')
# A gpg that makes a key but lists it with no fingerprint.
def NO_FINGERPRINT(name):
    return (f'#!/bin/sh\ncase "$*" in *"--list-secret-keys {name}"*) {shutil.which("gpg")} "$@" | grep -v "^fpr:"; exit 0 ;; esac\n'
            f'exec {shutil.which("gpg")} "$@"\n')

PASSED = ["reproducible: 4 files of build/dist byte for byte the same in both releases",
          "bills valid", "VEX valid",
          "packaging/tests/test_check_sbom.py: OK", "packaging/tests/test_check_vex.py: OK",
          "signed: gpgv and sqv accept SHA256SUMS.asc, armoured, and refuse it for sums changed by a byte or another key",
          "Start 1: a", "Start 2: b", "100% tests passed, 0 tests failed out of 3",
          "the source archive builds and passes every test outside any checkout"]


# The signature is checked by the verifiers themselves, as CI checks the release's.
MISSING = [f"{command} ({package})" for command, package in (("gpg", "gnupg"), ("gpgv", "gpgv"), ("sqv", "sqv"))
           if not shutil.which(command)]


@unittest.skipIf(MISSING, f"not installed: {', '.join(MISSING)}")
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

    def start(self, tree, *arguments, **env):
        """Starts the tree's copy of the script, with ENV beside the test's, under umask 077, with
        a folder of temporary files of its own; its stdout and stderr together in one pipe."""
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.releases = os.path.join(os.path.dirname(tree), "releases.log")
        env = {**{name: value for name, value in ENV.items() if name != "TZ"}, "PATH": self.bin + os.pathsep + ENV["PATH"],
               "TMPDIR": self.tmp, "RELEASES_LOG": self.releases, **env}
        return subprocess.Popen(["bash", os.path.join(tree, ".ci", "reproducible"), *arguments], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, env=env, umask=0o077, preexec_fn=self.as_at_a_terminal)

    @staticmethod
    def as_at_a_terminal():
        """Undoes what a run in the background ignores, as a shell ignores SIGINT in a background
        job: a signal ignored when bash starts cannot be trapped."""
        for stop in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
            signal.signal(stop, signal.SIG_DFL)

    def assertCleanedUp(self):
        """Asserts that the script left no temporary files, and no gpg-agent for its keyring."""
        self.assertEqual(os.listdir(self.tmp), [])
        for _ in range(50):
            agents = [pid for pid in os.listdir("/proc") if pid.isdigit() and self.tmp in self.command_line(pid)]
            if not agents:
                break
            time.sleep(0.1)
        self.assertEqual(agents, [], "a gpg-agent outlived the run")

    @staticmethod
    def command_line(pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as line:
                return line.read().decode(errors="replace")
        except OSError:
            return ""

    def run_reproducible(self, tree, *arguments):
        """Runs the tree's copy of the script; gives its status and its lines, stdout and stderr."""
        with self.start(tree, *arguments) as run:
            try:
                out, _ = run.communicate(timeout=120)
            finally:
                run.kill()
        self.assertCleanedUp()
        return run.returncode, out.splitlines()

    def assertFails(self, run, *lines):
        status, out = run
        self.assertEqual(status, 1, "\n".join(out))
        for line in lines:
            self.assertIn(line, out)
        self.assertNotIn(PASSED[-1], out)

    def test_a_valid_project_passes(self):
        tree = self.project()
        commit = subprocess.run(["git", "-C", tree, "rev-parse", "HEAD"], capture_output=True, text=True, check=True,
                                env=ENV).stdout.strip()
        status, out = self.run_reproducible(tree)
        self.assertEqual(status, 0, "\n".join(out))
        self.assertEqual([line for line in out if line in PASSED], PASSED)
        self.assertRegex(out[0], f"^making the release of {commit} in {self.tmp}/tmp\\.\\w+/a \\(umask 022\\)$")
        self.assertRegex(out[1], f"^making the release of {commit} in {self.tmp}/tmp\\.\\w+/the-second-clone/lies/deeper "
                                 "\\(umask 002\\), to compare with \\S+/a's$")
        files = ["demo-1.0.tar.gz", "demo-1_0-vex.json", "demo_1.0_amd64.deb", "demo_1.0_amd64.deb.cdx.json"]
        for release in ("first:  ", "second: "):
            self.assertEqual([line.split()[-1] for line in out if line.startswith(release)], files)
        # Only the last lines of the source archive's run, and of each check's tests.
        self.assertNotIn("Test project /tmp/demo-1.0/build/dev", out)
        self.assertEqual([line for line in out if line.startswith("packaging/tests/")],
                         ["packaging/tests/test_check_sbom.py: OK", "packaging/tests/test_check_vex.py: OK"])
        self.assertEqual([line for line in out if "WARNING" in line], [])
        # The two releases are made in clones of different names, under two umasks and time zones,
        # then a key that cannot sign is tried, all as rehearsals.
        with open(self.releases, encoding="utf-8") as log:
            self.assertEqual(log.read().splitlines(), ["umask 0022, TZ UTC0, unsigned, rehearsal yes, in a",
                                                       "umask 0002, TZ XYZ-13, signed, rehearsal yes, in deeper",
                                                       "umask 0077, TZ unset, signed, rehearsal yes, in deeper"])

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
                status, out = self.run_reproducible(tree)
                self.assertFails((status, out), "the two releases differ:", "diffoscope demo_1.0_amd64.deb demo_1.0_amd64.deb")
                # diff's lines for the artefact, one for each release.
                self.assertEqual([line[:2] for line in out if line.endswith("  demo_1.0_amd64.deb")
                                  and line[:2] in ("< ", "> ")], ["< ", "> "])

    def test_a_bad_release_is_named(self):
        for change, line in (
                ((ARTEFACT, ARTEFACT + "echo more >NOTES\n"), "> NOTES"),
                (("sha256sum -- * >SHA256SUMS\n", "sha256sum -- * >SHA256SUMS\necho more >>demo-1_0-vex.json\n"),
                 "demo-1_0-vex.json: FAILED"),
                (("sha256sum -- * >SHA256SUMS\n", "sha256sum -- demo-1.0.tar.gz demo-1_0-vex.json demo_1.0_amd64.deb.cdx.json >SHA256SUMS\n"),
                 "SHA256SUMS in {first} does not name each file of the release:\0< demo_1.0_amd64.deb"),
                (('echo "the release is unsigned: no RELEASE_SIGNING_KEY"\n', ":\n"),
                 "packaging/dist did not say that the release in {first} is unsigned"),
                (("set -euo pipefail\n", "set -euo pipefail\nexit 3\n"), "packaging/dist failed in {first}"),
                # Signed with gpg's default key instead of the one named.
                ((SIGN, SIGN.replace('--local-user "$key" ', "")),
                 "the signature of SHA256SUMS is refused (gpgv 2, sqv 1)"),
                ((SIGN, SIGN.replace("--armor ", "")), "SHA256SUMS.asc is not armoured"),
                # A key that cannot sign found only when signing, after the release is built.
                (("if [ -n \"$key\" ] && ! gpg", "if false && ! gpg"),
                 "packaging/dist did not refuse, before building, a key that is not in the keyring\0"
                 "building demo_1.0_amd64.deb"),
                ((SOURCE, SOURCE_WITH_GIT), "the source archive holds .git")):
            with self.subTest(line=line):
                tree = self.project({"packaging/dist": DIST.replace(*change)})
                first = os.path.join(tempfile.mkdtemp(), "first")
                self.addCleanup(shutil.rmtree, os.path.dirname(first))
                self.assertFails(self.run_reproducible(tree, *(() if "{first}" not in line else ("--first", first))),
                                 *line.format(first=first).split("\0"))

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

    def test_a_throwaway_key_with_no_fingerprint_is_named(self):
        for name in ("another key", "parkfee-tempclass release"):
            with self.subTest(name=name):
                self.assertFails(self.run_reproducible(self.project(tools={"gpg": NO_FINGERPRINT(name)})),
                                 "gpg made no throwaway key")

    def test_a_stopped_run_ends_its_source_build_and_cleans_up(self):
        # The source archive's tests are still running when the script is stopped.
        for stop, status in ((signal.SIGHUP, 129), (signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(stop=stop):
                tree = self.project({"check.sh": 'echo $$ >"$BUILDING"; sleep 60\n'})
                building = os.path.join(os.path.dirname(tree), "building")
                with self.start(tree, BUILDING=building) as run:
                    try:
                        for _ in range(600):
                            if os.path.exists(building) and os.path.getsize(building):
                                break
                            time.sleep(0.1)
                        with open(building, encoding="utf-8") as pid:
                            build = int(pid.read())
                        time.sleep(0.5)
                        run.send_signal(stop)
                        out, _ = run.communicate(timeout=30)
                    finally:
                        run.kill()
                self.assertEqual(run.returncode, status, out)
                self.assertNotIn(PASSED[-1], out)
                self.assertCleanedUp()
                for _ in range(50):
                    if self.command_line(str(build)) == "":
                        break
                    time.sleep(0.1)
                self.assertEqual(self.command_line(str(build)), "", "the source archive's build outlived the run")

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
        commit = subprocess.run(["git", "-C", tree, "rev-parse", "HEAD"], capture_output=True, text=True, check=True,
                                env=ENV).stdout.strip()
        status, out = self.run_reproducible(tree, "--first", first)
        self.assertEqual((status, out), (0, [f"making the release of {commit} in {first} (umask 022)"]))
        with open(self.releases, encoding="utf-8") as log:
            self.assertEqual(log.read(), "umask 0022, TZ UTC0, unsigned, rehearsal yes, in first\n")
        self.assertTrue(os.path.isfile(os.path.join(first, "build", "dist", "SHA256SUMS")))
        status, out = self.run_reproducible(tree, first)
        self.assertEqual(status, 0, "\n".join(out))
        self.assertEqual([line for line in out if line in PASSED], PASSED)
        # A first release of another commit is not taken for this one's.
        subprocess.run(["git", "-C", tree, "-c", "user.name=CI", "-c", "user.email=ci@invalid", "commit", "-q",
                        "--allow-empty", "-m", "another"], check=True, env=ENV)
        commit = subprocess.run(["git", "-C", tree, "rev-parse", "HEAD"], capture_output=True, text=True, check=True,
                                env=ENV).stdout.strip()
        self.assertFails(self.run_reproducible(tree, first), f"{first} holds no release of {commit}")
        # Nor a folder with no release in it.
        empty = os.path.join(os.path.dirname(first), "empty")
        os.mkdir(empty)
        self.assertFails(self.run_reproducible(tree, empty), f"{empty} holds no release of {commit}")

    def test_usage_errors(self):
        tree = self.project()
        for arguments in (("--frist", "a"), ("a", "b", "c")):
            with self.subTest(arguments=arguments):
                status, out = self.run_reproducible(tree, *arguments)
                self.assertEqual(status, 2)
                self.assertIn("usage: ", "\n".join(out))


if __name__ == "__main__":
    unittest.main()
