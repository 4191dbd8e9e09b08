#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/check-vex on the VEX document that packaging/vex writes for small artefacts: the document
passes, with each of the faults it plants refused by the test that guards against it; a document
that a test refuses fails the check with that test named; and a fault that no test can refuse in a
document fails it too. Skipped where the validator is not installed in build/sbom-check
(.ci/check-vex --install puts it there)."""

import json
import os
import shutil
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from machinery import SOURCE, run  # noqa: E402
from test_check_sbom import FAKE_NPM  # noqa: E402
from test_vex import Fixture  # noqa: E402

SCRIPT = os.path.join(SOURCE, ".ci", "check-vex")
INSTALLED = os.path.join(SOURCE, "build", "sbom-check", "node_modules", "@secvisogram", "csaf-validator-lib")
FAULTS = 7


@unittest.skipUnless(os.path.isdir(INSTALLED), "the CSAF validator is not installed: .ci/check-vex --install")
class CheckVex(Fixture):
    def check(self, change=None):
        """Writes the fixture's document, changed by CHANGE, and checks its folder as a release's,
        from elsewhere than the top of the tree."""
        doc, _, name = self.written()
        if change:
            change(doc)
            self.write(os.path.join(self.dist, name), json.dumps(doc))
        return run("bash", SCRIPT, self.dist, cwd=self.tmp)

    def test_the_written_document_passes_and_each_planted_fault_is_refused(self):
        status, out, err = self.check()
        self.assertEqual((status, err), (0, ""), out)
        lines = out.splitlines()
        self.assertEqual(len([line for line in lines if ": valid CSAF 2.0 csaf_vex, " in line]), 1, out)
        self.assertEqual(len([line for line in lines if ": refused by " in line]), FAULTS, out)

    def test_a_document_that_a_test_refuses_fails_with_the_test_named(self):
        def other_version(doc):
            doc["document"]["tracking"]["version"] = "2"
        status, out, _ = self.check(other_version)
        self.assertEqual(status, 1, out)
        self.assertIn(": not valid CSAF 2.0 (csaf_vex):\n  mandatoryTest_6_1_16: /document/tracking/version ", out)

    def test_a_fault_that_no_test_refuses_fails_the_check(self):
        # Planting the version "2" changes nothing in a document at its second revision.
        def second_revision(doc):
            tracking = doc["document"]["tracking"]
            tracking["revision_history"].append(dict(tracking["revision_history"][-1], number="2"))
            tracking["version"] = "2"
        status, out, _ = self.check(second_revision)
        self.assertEqual(status, 1, out)
        self.assertIn(": with a version other than the revision history's last: not refused by mandatoryTest_6_1_16", out)

    def test_a_document_that_does_not_state_the_release_as_it_is_fails(self):
        self.written()
        with open(os.path.join(self.dist, "x_amd64.deb"), "ab") as artefact:
            artefact.write(b"changed since")
        status, out, err = run("bash", SCRIPT, self.dist, cwd=self.tmp)
        self.assertEqual((status, out), (1, ""))
        self.assertIn("gives other hashes for x_amd64.deb than those of the file", err)

    def test_install_installs_the_pinned_packages_when_they_are_not_as_pinned_then_checks(self):
        # A tree of the check and what it runs, with nothing installed, and an npm that logs its
        # arguments and installs by a link to the packages installed in the source tree.
        tree = os.path.join(self.tmp, "tree")
        for name in (".ci/check-vex", "packaging/check-vex.mjs", "packaging/vex", "packaging/deb/changelog",
                     "packaging/package.json", "packaging/package-lock.json"):
            os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
            shutil.copy(os.path.join(SOURCE, name), os.path.join(tree, name))
        npm = self.write("bin/npm", FAKE_NPM.format(python=sys.executable, installed=os.path.dirname(
            os.path.dirname(INSTALLED))))
        os.chmod(npm, 0o755)
        env = dict(os.environ, PATH=os.path.dirname(npm) + os.pathsep + os.environ["PATH"],
                   FAKE_NPM_LOG=os.path.join(self.tmp, "npm.log"))
        self.written()
        script = os.path.join(tree, ".ci", "check-vex")

        def npm_runs():
            log = os.path.join(self.tmp, "npm.log")
            lines = self.read("npm.log").splitlines() if os.path.exists(log) else []
            if lines:
                os.remove(log)
            return lines

        status, _, err = run("bash", script, self.dist, env=env, cwd=self.tmp)
        self.assertEqual(status, 1)
        self.assertIn("the CSAF validator is not installed in build/sbom-check", err)
        ci = "ci --ignore-scripts --no-audit --no-fund --prefix build/sbom-check"
        # Installed when missing, then not again while the lock is the one installed.
        for runs in ([ci], []):
            status, out, err = run("bash", script, "--install", self.dist, env=env, cwd=self.tmp)
            self.assertEqual((status, err), (0, ""), out)
            self.assertIn(": valid CSAF 2.0 csaf_vex, ", out)
            self.assertEqual(npm_runs(), runs)
        # Installed again when the lock has changed since, though packages are there.
        with open(os.path.join(tree, "packaging", "package-lock.json"), "a", encoding="utf-8") as lock:
            lock.write("\n")
        status, _, err = run("bash", script, self.dist, env=env, cwd=self.tmp)
        self.assertEqual(status, 1)
        self.assertIn("as packaging/package-lock.json pins it", err)
        os.remove(os.path.join(tree, "build", "sbom-check", "node_modules"))
        os.symlink(os.path.dirname(os.path.dirname(INSTALLED)), os.path.join(tree, "build", "sbom-check", "node_modules"))
        # The fake npm then fails to link over them, which the check reports; only its run counts here.
        run("bash", script, "--install", self.dist, env=env, cwd=self.tmp)
        self.assertEqual(npm_runs(), [ci])

    def test_usage_errors_exit_2_with_the_usage(self):
        for args in ((), ("--install",), (self.dist, self.dist)):
            with self.subTest(args=args):
                status, out, err = run("bash", SCRIPT, *args, cwd=self.tmp)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(err, f"usage: {SCRIPT} [--install] FOLDER\n")


if __name__ == "__main__":
    unittest.main()
