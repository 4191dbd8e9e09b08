#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/check-sbom on small bills of materials: one it must pass, and one for each fault it claims
to find, each of which must fail it, with the fault named. Skipped where the validators are not
installed in build/sbom-check (.ci/check-sbom --install puts them there)."""

import copy
import json
import os
import shutil
import sys
import textwrap
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from machinery import SOURCE, Tree, run  # noqa: E402

GOOD = {
    "bomFormat": "CycloneDX",
    "specVersion": "1.6",
    "serialNumber": "urn:uuid:3e671687-395b-41f5-a30f-a58921a69b79",
    "version": 1,
    "metadata": {"component": {"type": "file", "bom-ref": "x.tar.gz", "name": "x.tar.gz",
                               "purl": "pkg:generic/parkfee-tempclass@1.0.0?file_name=x.tar.gz",
                               "licenses": [{"license": {"id": "MIT"}}]}},
    # A program, with the package its link took below it, as a bill may nest them.
    "components": [{
        "type": "library", "bom-ref": "libc6-dev", "name": "libc6-dev", "version": "2.36-9+deb12u15",
        "purl": "pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15?arch=amd64&distro=debian-12",
        "licenses": [{"expression": "LGPL-2.1-or-later WITH GCC-exception-2.0-note"}],
        "pedigree": {"ancestors": [{"type": "library", "name": "glibc", "version": "2.36-9+deb12u15",
                                    "purl": "pkg:deb/debian/glibc@2.36-9%2Bdeb12u15?arch=source&distro=debian-12"}]},
        "components": [{"type": "library", "bom-ref": "musl-dev", "name": "musl-dev", "version": "1.2.3-1",
                        "purl": "pkg:deb/debian/musl-dev@1.2.3-1?arch=amd64&distro=debian-12",
                        "licenses": [{"expression": "MIT"}]},
                       # A component need not have a purl.
                       {"type": "file", "bom-ref": "crt1.o", "name": "crt1.o"}],
    }],
}


def edited(change):
    bom = copy.deepcopy(GOOD)
    change(bom)
    return bom


def component(bom):
    return bom["components"][0]


def nested(bom):
    return component(bom)["components"][0]


def own(bom):
    return bom["metadata"]["component"]


CASES = [
    # (what is wrong, the bill, what the check must say)
    ("a property the schema does not name, which only the strict validator refuses",
     edited(lambda b: component(b).update(colour="red")), "not valid CycloneDX 1.6"),
    ("a field of the wrong type", edited(lambda b: b.update(version="1")), "not valid CycloneDX 1.6"),
    ("a raw + in a version, which packageurl-js writes back the same",
     edited(lambda b: component(b).update(purl="pkg:deb/debian/libc6-dev@2.36-9+deb12u15?arch=amd64&distro=debian-12")),
     "is not canonical: pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15"),
    ("qualifiers out of order", edited(lambda b: component(b).update(
        purl="pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15?distro=debian-12&arch=amd64")), "is not canonical"),
    ("an ancestor's purl not canonical", edited(lambda b: component(b)["pedigree"]["ancestors"][0].update(
        purl="pkg:deb/debian/glibc@2.36-9+deb12u15?arch=source&distro=debian-12")), "purl pkg:deb/debian/glibc@"),
    ("a Debian package's name in capitals, canonical by the general rules but read in lower case by packageurl-js",
     edited(lambda b: component(b).update(purl="pkg:deb/debian/LibC6-dev@2.36-9%2Bdeb12u15?arch=amd64&distro=debian-12")),
     "purl pkg:deb/debian/LibC6-dev@2.36-9%2Bdeb12u15?arch=amd64&distro=debian-12 is read as "
     "pkg:deb/debian/libc6-dev@2.36-9+deb12u15?arch=amd64&distro=debian-12 by packageurl-js"),
    ("no purl by the rules either", edited(lambda b: component(b).update(purl="deb/debian/libc6-dev@2.36")),
     "purl deb/debian/libc6-dev@2.36 is no purl: no pkg: scheme"),
    ("a licence that names none", edited(lambda b: component(b).update(licenses=[{}])), "not valid CycloneDX 1.6"),
    ("no purl at all", edited(lambda b: component(b).update(purl="deb/debian/libc6-dev@2.36")), "does not parse"),
    ("a licence that is no SPDX expression", edited(lambda b: component(b).update(
        licenses=[{"expression": "LGPL-2.1-or-later WITH no-such-exception"}])), "is no SPDX expression"),
    ("a second licence that is no SPDX expression", edited(lambda b: component(b).update(
        licenses=[{"license": {"id": "MIT"}}, {"expression": "MIT OR no-such-licence"}])),
     "licence MIT OR no-such-licence of"),
    ("a component nested below another, its purl not canonical", edited(lambda b: nested(b).update(
        purl="pkg:deb/debian/musl-dev@1.2.3-1?distro=debian-12&arch=amd64")),
     "purl pkg:deb/debian/musl-dev@1.2.3-1?distro=debian-12&arch=amd64 is not canonical"),
    ("a component nested below another, its licence no SPDX expression", edited(lambda b: nested(b).update(
        licenses=[{"expression": "MIT OR no-such-licence"}])), "licence MIT OR no-such-licence of musl-dev is no SPDX"),
    ("the artefact's own purl not canonical", edited(lambda b: own(b).update(
        purl="pkg:generic/parkfee-tempclass@1.0.0?FILE_NAME=x.tar.gz")),
     "purl pkg:generic/parkfee-tempclass@1.0.0?FILE_NAME=x.tar.gz is not canonical"),
    ("the artefact's own licence no SPDX expression", edited(lambda b: own(b).update(
        licenses=[{"expression": "MIT OR no-such-licence"}])), "licence MIT OR no-such-licence of x.tar.gz is no SPDX"),
]


INSTALLED = os.path.join(SOURCE, "build", "sbom-check", "node_modules")

# npm as .ci/check-sbom --install runs it: logs its arguments, then installs the packages by a link
# to the ones installed in the source tree, or fails with FAKE_NPM_STATUS.
FAKE_NPM = textwrap.dedent("""\
    #!{python}
    import os, sys
    with open(os.environ["FAKE_NPM_LOG"], "a") as log:
        print(*sys.argv[1:], file=log)
    status = int(os.environ.get("FAKE_NPM_STATUS", "0"))
    if status == 0:
        os.symlink({installed!r}, os.path.join(sys.argv[sys.argv.index("--prefix") + 1], "node_modules"))
    sys.exit(status)
    """)


@unittest.skipUnless(os.path.isdir(INSTALLED), "the validators are not installed: .ci/check-sbom --install")
class CheckSbom(Tree):
    def bills(self, boms):
        folder = os.path.join(self.tmp, "dist")
        for name, bom in boms.items():
            self.write(f"dist/{name}", json.dumps(bom))
        return folder

    def check(self, boms):
        # Run from elsewhere than the top of the tree, as a release manager may.
        return run("bash", os.path.join(SOURCE, ".ci", "check-sbom"), self.bills(boms), cwd=self.tmp)

    def test_a_good_bill_passes(self):
        status, out, err = self.check({"x.tar.gz.cdx.json": GOOD, "x_amd64.deb.cdx.json": GOOD})
        self.assertEqual((status, err), (0, ""), out)
        self.assertEqual(out.count("valid CycloneDX 1.6, 4 purls parsed"), 2, out)

    def test_each_fault_fails_the_check_and_is_named(self):
        for case, bom, message in CASES:
            with self.subTest(case):
                # The faulty bill beside a good one, and not a .deb's: each bill is checked.
                status, out, _ = self.check({"x_amd64.deb.cdx.json": GOOD, "x-linux.tar.gz.cdx.json": bom})
                self.assertEqual(status, 1, out)
                faulty = [line for line in out.split("\n") if line.startswith(os.path.join(self.tmp, "dist", "x-linux"))]
                self.assertEqual(len(faulty), 1, out)
                self.assertIn(message, faulty[0])

    def test_every_fault_of_a_bill_is_named_on_its_one_line(self):
        def two_faults(bom):
            nested(bom).update(licenses=[{"expression": "MIT OR no-such-licence"}])
            own(bom).update(purl="pkg:generic/parkfee-tempclass@1.0.0?FILE_NAME=x.tar.gz")
        status, out, _ = self.check({"x.tar.gz.cdx.json": edited(two_faults)})
        self.assertEqual(status, 1, out)
        line, = out.splitlines()
        self.assertIn("licence MIT OR no-such-licence of musl-dev is no SPDX expression", line)
        faults = line.split(": ", 1)[1].split("; ")
        # The purl in capitals is two faults: not canonical, and read otherwise by packageurl-js.
        self.assertEqual(len(faults), 3, line)
        self.assertTrue(any(f.startswith("licence MIT OR no-such-licence of musl-dev is no SPDX") for f in faults), line)
        self.assertIn("purl pkg:generic/parkfee-tempclass@1.0.0?FILE_NAME=x.tar.gz is not canonical: "
                      "pkg:generic/parkfee-tempclass@1.0.0?file_name=x.tar.gz", faults)

    def test_a_bill_of_no_component_passes(self):
        bare = {key: GOOD[key] for key in ("bomFormat", "specVersion", "serialNumber", "version")}
        status, out, err = self.check({"x.tar.gz.cdx.json": bare})
        self.assertEqual((status, err), (0, ""), out)
        self.assertTrue(out.endswith("x.tar.gz.cdx.json: valid CycloneDX 1.6, 0 purls parsed\n"), out)

    def test_the_validator_run_without_a_file_is_refused_with_its_usage(self):
        checker = os.path.join(SOURCE, "packaging", "check-sbom.mjs")
        node = os.environ.get("NODEJS", "/usr/bin/nodejs")
        for args in ((), (os.path.join(SOURCE, "build", "sbom-check"),)):
            with self.subTest(args=args):
                self.assertEqual(run(node, checker, *args, cwd=self.tmp),
                                 (2, "", "usage: node check-sbom.mjs TOOLS FILE...\n"))

    def test_only_bills_of_materials_are_read(self):
        # Beside the bills, the artefacts and other JSON files of a release are not bills.
        self.write("dist/x.tar.gz", "not JSON")
        self.write("dist/parkfee-tempclass-1_0_0-vex.json", "{}")
        status, out, err = self.check({"x.tar.gz.cdx.json": GOOD})
        self.assertEqual((status, err), (0, ""), out)
        self.assertEqual(out, f"{os.path.join(self.tmp, 'dist', 'x.tar.gz.cdx.json')}: valid CycloneDX 1.6, "
                              "4 purls parsed\n")

    def test_usage_errors_exit_2_with_the_usage(self):
        folder = self.bills({"x.tar.gz.cdx.json": GOOD})
        for args in ((), ("--install",), (folder, folder)):
            with self.subTest(args=args):
                status, out, err = run("bash", os.path.join(SOURCE, ".ci", "check-sbom"), *args, cwd=self.tmp)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(err, f"usage: {os.path.join(SOURCE, '.ci', 'check-sbom')} [--install] FOLDER\n")

    def tree(self):
        """A tree of the check and the packages' pins of its own, with nothing installed, and an
        environment whose npm is a fake that logs to self.tmp/npm.log."""
        tree = os.path.join(self.tmp, "tree")
        for name in (".ci/check-sbom", "packaging/check-sbom.mjs", "packaging/purl.mjs", "packaging/package.json",
                     "packaging/package-lock.json"):
            os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
            shutil.copy(os.path.join(SOURCE, name), os.path.join(tree, name))
        npm = self.write("bin/npm", FAKE_NPM.format(python=sys.executable, installed=INSTALLED))
        os.chmod(npm, 0o755)
        env = dict(os.environ, PATH=os.path.dirname(npm) + os.pathsep + os.environ["PATH"],
                   FAKE_NPM_LOG=os.path.join(self.tmp, "npm.log"))
        return tree, env

    def npm_runs(self):
        log = os.path.join(self.tmp, "npm.log")
        if not os.path.exists(log):
            return []
        lines = self.read("npm.log").splitlines()
        os.remove(log)
        return lines

    def test_install_installs_the_pinned_packages_once_then_checks(self):
        tree, env = self.tree()
        script = os.path.join(tree, ".ci", "check-sbom")
        folder = self.bills({"x.tar.gz.cdx.json": GOOD})
        status, out, err = run("bash", script, folder, env=env, cwd=self.tmp)
        self.assertEqual(status, 1)
        self.assertIn("the CycloneDX validator is not installed in build/sbom-check", err)
        self.assertEqual(self.npm_runs(), [])
        ci = "ci --ignore-scripts --no-audit --no-fund --prefix build/sbom-check"
        for runs in ([ci], []):
            status, out, err = run("bash", script, "--install", folder, env=env, cwd=self.tmp)
            self.assertEqual((status, err), (0, ""), out)
            self.assertIn("valid CycloneDX 1.6, 4 purls parsed", out)
            self.assertEqual(self.npm_runs(), runs)
        with open(os.path.join(tree, "packaging", "package-lock.json"), "a", encoding="utf-8") as lock:
            lock.write("\n")
        status, out, err = run("bash", script, folder, env=env, cwd=self.tmp)
        self.assertEqual(status, 1)
        self.assertIn("as packaging/package-lock.json pins it", err)
        # A lock changed since is installed afresh, though packages are there: the fake npm then
        # fails to link over them, which the check reports; only its run counts here.
        run("bash", script, "--install", folder, env=env, cwd=self.tmp)
        self.assertEqual(self.npm_runs(), [ci])
        # And in place of what was there.
        os.remove(os.path.join(tree, "build", "sbom-check", "node_modules"))
        status, out, err = run("bash", script, "--install", folder, env=env, cwd=self.tmp)
        self.assertEqual((status, err), (0, ""), out)
        self.assertEqual(self.npm_runs(), [ci])

    def test_an_install_that_fails_fails_the_check_with_npm_s_status(self):
        tree, env = self.tree()
        env["FAKE_NPM_STATUS"] = "3"
        status, out, _ = run("bash", os.path.join(tree, ".ci", "check-sbom"), "--install",
                             self.bills({"x.tar.gz.cdx.json": GOOD}), env=env, cwd=self.tmp)
        self.assertEqual((status, out), (3, ""))
        self.assertEqual(len(self.npm_runs()), 1)

    def test_a_folder_without_bills_fails(self):
        os.makedirs(os.path.join(self.tmp, "dist"))
        status, _, err = self.check({})
        self.assertEqual(status, 1)
        self.assertIn("holds no bill of materials", err)


if __name__ == "__main__":
    unittest.main()
