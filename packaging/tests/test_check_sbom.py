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
import sys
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
                               "licenses": [{"license": {"id": "MIT"}}]}},
    "components": [{
        "type": "library", "bom-ref": "libc6-dev", "name": "libc6-dev", "version": "2.36-9+deb12u15",
        "purl": "pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15?arch=amd64&distro=debian-12",
        "licenses": [{"expression": "LGPL-2.1-or-later WITH GCC-exception-2.0-note"}],
        "pedigree": {"ancestors": [{"type": "library", "name": "glibc", "version": "2.36-9+deb12u15",
                                    "purl": "pkg:deb/debian/glibc@2.36-9%2Bdeb12u15?arch=source&distro=debian-12"}]},
    }],
}


def edited(change):
    bom = copy.deepcopy(GOOD)
    change(bom)
    return bom


def component(bom):
    return bom["components"][0]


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
    ("no purl at all", edited(lambda b: component(b).update(purl="deb/debian/libc6-dev@2.36")), "does not parse"),
    ("a licence that is no SPDX expression", edited(lambda b: component(b).update(
        licenses=[{"expression": "LGPL-2.1-or-later WITH no-such-exception"}])), "is no SPDX expression"),
]


@unittest.skipUnless(os.path.isdir(os.path.join(SOURCE, "build", "sbom-check", "node_modules")),
                     "the validators are not installed: .ci/check-sbom --install")
class CheckSbom(Tree):
    def check(self, boms):
        folder = os.path.join(self.tmp, "dist")
        for name, bom in boms.items():
            self.write(f"dist/{name}", json.dumps(bom))
        return run("bash", os.path.join(SOURCE, ".ci", "check-sbom"), folder)

    def test_a_good_bill_passes(self):
        status, out, err = self.check({"x.tar.gz.cdx.json": GOOD, "x_amd64.deb.cdx.json": GOOD})
        self.assertEqual((status, err), (0, ""), out)
        self.assertEqual(out.count("valid CycloneDX 1.6, 2 purls parsed"), 2, out)

    def test_each_fault_fails_the_check_and_is_named(self):
        for case, bom, message in CASES:
            with self.subTest(case):
                # The faulty bill beside a good one, and not a .deb's: each bill is checked.
                status, out, _ = self.check({"x_amd64.deb.cdx.json": GOOD, "x-linux.tar.gz.cdx.json": bom})
                self.assertEqual(status, 1, out)
                faulty = [line for line in out.split("\n") if line.startswith(os.path.join(self.tmp, "dist", "x-linux"))]
                self.assertEqual(len(faulty), 1, out)
                self.assertIn(message, faulty[0])

    def test_a_folder_without_bills_fails(self):
        os.makedirs(os.path.join(self.tmp, "dist"))
        status, _, err = self.check({})
        self.assertEqual(status, 1)
        self.assertIn("holds no bill of materials", err)


if __name__ == "__main__":
    unittest.main()
