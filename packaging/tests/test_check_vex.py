#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/check-vex on the VEX document that packaging/vex writes for small artefacts: the document
passes, with each of the faults it plants refused by the test that guards against it; a document
that a test refuses, the schema among them, fails the check with that test named; and a fault that
no test, or only a test other than its own, refuses in a document fails it too. Skipped where the validator is not installed in build/sbom-check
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
# Each fault that the check plants, the test meant to refuse it, and what else refuses it in the
# library that packaging/package-lock.json pins.
FAULTS = [
    ("a product not affected, without an impact statement", "mandatoryTest_6_1_27_9", ""),
    ("a product affected, without an action statement", "mandatoryTest_6_1_27_10", ""),
    ("a product both affected and not affected", "mandatoryTest_6_1_6", " (and mandatoryTest_6_1_27_10)"),
    ("a status of a product the tree does not define", "mandatoryTest_6_1_1", " (and mandatoryTest_6_1_27_9)"),
    ("a vulnerability without a status", "mandatoryTest_6_1_27_7", ""),
    ("a purl that is none", "mandatoryTest_6_1_13", " (and csaf_2_0_strict)"),
    ("a version other than the revision history's last", "mandatoryTest_6_1_16", ""),
]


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
        self.assertEqual(len([line for line in lines if ": refused by " in line]), len(FAULTS), out)
        for fault, guard, others in FAULTS:
            with self.subTest(fault):
                line, = [line for line in lines if f": with {fault}: refused by " in line]
                self.assertTrue(line.endswith(f": with {fault}: refused by {guard}{others}"), line)

    def test_a_document_that_a_test_refuses_fails_with_the_test_named(self):
        def other_version(doc):
            doc["document"]["tracking"]["version"] = "2"
        status, out, _ = self.check(other_version)
        self.assertEqual(status, 1, out)
        self.assertIn(": not valid CSAF 2.0 (csaf_vex):\n  mandatoryTest_6_1_16: /document/tracking/version ", out)

    def test_a_property_that_only_the_schema_refuses_fails_with_the_schema_named(self):
        # No mandatory test reads the document's own properties as a whole: the strict schema alone
        # refuses one it does not name.
        status, out, _ = self.check(lambda doc: doc["document"].update(colour="red"))
        self.assertEqual(status, 1, out)
        self.assertIn(": not valid CSAF 2.0 (csaf_vex):\n  csaf_2_0_strict: /document must NOT have additional "
                      "properties\n", out)

    def test_a_fault_that_no_test_refuses_fails_the_check(self):
        # Planting the version "2" changes nothing in a document at its second revision.
        def second_revision(doc):
            tracking = doc["document"]["tracking"]
            tracking["revision_history"].append(dict(tracking["revision_history"][-1], number="2"))
            tracking["version"] = "2"
        status, out, _ = self.check(second_revision)
        self.assertEqual(status, 1, out)
        self.assertIn(": with a version other than the revision history's last: not refused by mandatoryTest_6_1_16 "
                      "(refused by none)\n", out)

    def test_a_fault_refused_only_by_a_test_other_than_its_own_fails_the_check(self):
        # As above, in a document that the schema refuses too: the schema refuses the planted
        # version, which is not the test meant for it.
        def second_revision_and_a_property(doc):
            tracking = doc["document"]["tracking"]
            tracking["revision_history"].append(dict(tracking["revision_history"][-1], number="2"))
            tracking["version"] = "2"
            doc["document"]["colour"] = "red"
        status, out, _ = self.check(second_revision_and_a_property)
        self.assertEqual(status, 1, out)
        self.assertIn(": with a version other than the revision history's last: not refused by mandatoryTest_6_1_16 "
                      "(refused by csaf_2_0_strict)\n", out)

    def test_a_document_that_does_not_state_the_release_as_it_is_fails(self):
        self.written()
        with open(os.path.join(self.dist, "x_amd64.deb"), "ab") as artefact:
            artefact.write(b"changed since")
        status, out, err = run("bash", SCRIPT, self.dist, cwd=self.tmp)
        self.assertEqual((status, out), (1, ""))
        self.assertIn("gives other hashes for x_amd64.deb than those of the file", err)

    def test_a_folder_whose_document_is_not_under_the_name_packaging_vex_gives_fails(self):
        _, _, name = self.written()
        os.rename(os.path.join(self.dist, name), os.path.join(self.dist, "x-vex.json"))
        status, out, err = run("bash", SCRIPT, self.dist, cwd=self.tmp)
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, f"{SCRIPT}: {self.dist} holds no VEX document {name}\n")

    def test_a_document_that_does_not_give_each_artefact_one_status_or_is_misnamed_fails(self):
        def status_of(doc):
            return doc["vulnerabilities"][0]["product_status"]

        def without(doc, artefact):
            for ids in status_of(doc).values():
                if artefact in ids:
                    ids.remove(artefact)

        def twice(doc):
            status_of(doc)["under_investigation"] = status_of(doc).get("under_investigation", []) + ["x_amd64.deb"]

        def unnamed(doc):
            tree = doc["product_tree"]
            tree["full_product_names"] = [p for p in tree["full_product_names"] if p["product_id"] != "x_amd64.deb"]
        cases = [
            ("an artefact with no status", lambda doc: without(doc, "x_amd64.deb"),
             "gives CVE-2025-26519 no single status for x_amd64.deb"),
            ("an artefact with two", twice, "gives CVE-2025-26519 no single status for x_amd64.deb"),
            ("an artefact not named", unnamed, "names the artefacts x-linux-fixed.tar.gz x-linux-iconv.tar.gz "
             "x-linux-plain.tar.gz, "),
            ("a tracking id that is not the file's name", lambda doc: doc["document"]["tracking"].update(id="other"),
             "is named other.json by its tracking id other"),
        ]
        for case, change, message in cases:
            with self.subTest(case):
                status, out, err = self.check(change)
                self.assertEqual((status, out), (1, ""))
                self.assertIn(message, err)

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

    def test_each_file_given_the_validator_is_judged_and_any_refused_fails_it(self):
        doc, _, name = self.written()
        good = os.path.join(self.dist, name)
        broken = self.write("broken.json", "{")
        refused = self.write("refused.json", json.dumps(dict(doc, document=dict(doc["document"], colour="red"))))
        checker = os.path.join(SOURCE, "packaging", "check-vex.mjs")
        tools = os.path.join(SOURCE, "build", "sbom-check")
        node = os.environ.get("NODEJS", "/usr/bin/nodejs")
        status, out, _ = run(node, checker, tools, broken, good, refused, cwd=self.tmp)
        self.assertEqual(status, 1, out)
        lines = out.splitlines()
        self.assertTrue(lines[0].startswith(f"{broken}: not JSON: "), out)
        self.assertTrue(lines[1].startswith(f"{good}: valid CSAF 2.0 csaf_vex, "), out)
        self.assertTrue(lines[1].endswith(" tests passed, 2 vulnerabilities"), out)
        self.assertEqual(lines[2:], [f"{refused}: not valid CSAF 2.0 (csaf_vex):",
                                     "  csaf_2_0_strict: /document must NOT have additional properties"])
        one = self.write("one.json", json.dumps(dict(doc, vulnerabilities=doc["vulnerabilities"][:1])))
        status, out, _ = run(node, checker, tools, one, cwd=self.tmp)
        self.assertEqual(status, 0, out)
        self.assertTrue(out.endswith(" tests passed, 1 vulnerability\n"), out)
        # Each file alone: the good one passes, either other fails.
        for path, expected in ((good, 0), (broken, 1), (refused, 1)):
            with self.subTest(path=os.path.basename(path)):
                self.assertEqual(run(node, checker, tools, path, cwd=self.tmp)[0], expected)
        for args in ((), (tools,), (tools, "--faults")):
            with self.subTest(args=args):
                self.assertEqual(run(node, checker, *args, cwd=self.tmp),
                                 (2, "", "usage: node check-vex.mjs TOOLS [--faults] FILE...\n"))

    def test_usage_errors_exit_2_with_the_usage(self):
        for args in ((), ("--install",), (self.dist, self.dist)):
            with self.subTest(args=args):
                status, out, err = run("bash", SCRIPT, *args, cwd=self.tmp)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(err, f"usage: {SCRIPT} [--install] FOLDER\n")


if __name__ == "__main__":
    unittest.main()
