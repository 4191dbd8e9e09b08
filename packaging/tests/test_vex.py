#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/vex: the status of each artefact for each advisory, read from the records of its
programs' links, on small fixtures: four artefacts, each with the records of two programs and a
bill of materials, and advisories written as a release manager writes them."""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import unittest

# The helper module is imported from the source tree, which is left as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from machinery import SOURCE, Tree, run, script_module  # noqa: E402

VEX = os.path.join(SOURCE, "packaging", "vex")
MAINTAINER = "The x developers <x@example.invalid>"
TIME = "2026-05-04T03:02:01Z"

ADVISORIES = """\
# Two advisories: one naming the member that holds the flaw, one naming none.
Vulnerability: CVE-2025-26519
Title: iconv writes out of bounds
CWE: CWE-787 Out-of-bounds Write
Description: The first line,
 and the second.
 .
 A second paragraph.
Reference: https://www.cve.org/CVERecord?id=CVE-2025-26519
Package: musl-dev
Source: musl
Versions: << 1.2.5-2
Files: src/locale/iconv.c
Members: libc.a(iconv.lo)

Vulnerability: CVE-2026-0001
Title: something in musl, where unknown
Description: Found somewhere in musl.
Reference: https://www.cve.org/CVERecord?id=CVE-2026-0001
Package: musl-dev
Source: musl
Versions: any
"""

MUSL = {"package": "musl-dev", "source": "musl", "architecture": "amd64", "distro": "debian-12",
        "copyright": "/usr/share/doc/musl-dev/copyright", "library": "musl", "loaded": False}
GCC = {"package": "libgcc-12-dev", "source": "gcc-12", "version": "12.2.0-14", "architecture": "amd64",
       "distro": "debian-12", "copyright": "/usr/share/doc/libgcc-12-dev/copyright", "library": "libgcc",
       "loaded": False, "members": ["crtbeginS.o"]}
LIBC6 = {"package": "libc6", "source": "glibc", "version": "2.36-9", "architecture": "amd64",
         "distro": "debian-12", "copyright": "/usr/share/doc/libc6/copyright", "library": "glibc",
         "loaded": True, "members": ["libc.so.6"]}

# Each artefact: what the links of its programs, parkfee and tempclass, took.
ARTEFACTS = {
    # tempclass links the member that holds the flaw.
    "x-linux-iconv.tar.gz": [
        [dict(MUSL, version="1.2.3-1", members=["Scrt1.o", "libc.a(memcpy.lo)"]), GCC],
        [dict(MUSL, version="1.2.3-1", members=["Scrt1.o", "libc.a(iconv.lo)", "libc.a(iconv_close.lo)"]), GCC],
    ],
    # Neither does: the member's neighbours do not count.
    "x-linux-plain.tar.gz": [
        [dict(MUSL, version="1.2.3-1", members=["Scrt1.o", "libc.a(memcpy.lo)"])],
        [dict(MUSL, version="1.2.3-1", members=["Scrt1.o", "libc.a(iconv_close.lo)", "libc.a(iconv_open.lo)"])],
    ],
    # The member is linked, from a version that has the fix.
    "x-linux-fixed.tar.gz": [
        [dict(MUSL, version="1.2.5-3.1~deb13u1", members=["libc.a(iconv.lo)"])],
        [dict(MUSL, version="1.2.5-3.1~deb13u1", members=["libc.a(iconv.lo)"])],
    ],
    # No musl at all: the C library is loaded, and loaded libraries are the machine's.
    "x_amd64.deb": [[GCC, LIBC6], [GCC, LIBC6]],
}


def purl(entry):
    return f"pkg:deb/debian/{entry['package']}@{entry['version']}?arch={entry['architecture']}&distro=debian-12"


def states(vulnerability):
    """Each product's status for VULNERABILITY, {product: status}."""
    return {p: s for s, ids in vulnerability["product_status"].items() for p in ids}


class Fixture(Tree):
    def setUp(self):
        super().setUp()
        if shutil.which("dpkg-parsechangelog") is None:
            self.skipTest("no dpkg-parsechangelog (dpkg-dev), which the project's version is read with")
        self.dist = os.path.join(self.tmp, "dist")
        self.arguments = []
        for name, programs in ARTEFACTS.items():
            self.arguments += self.artefact(name, programs)

    def artefact(self, name, programs):
        """Writes the artefact NAME in dist/, the records of the links of its programs, parkfee
        and tempclass, which took PROGRAMS, and its bill of materials, which names each package
        that the records name; returns the arguments that name them to packaging/vex write."""
        data = name.encode() * 3
        path = self.write(f"dist/{name}", data.decode())
        lists = []
        for program, libraries in zip(("parkfee", "tempclass"), programs):
            lists.append(self.write(f"records/{name}/{program}.libraries",
                                    json.dumps({"program": program, "libraries": libraries})))
        purls = sorted({purl(e): e for libraries in programs for e in libraries}.items())
        components = [{"type": "library", "name": e["package"], "version": e["version"], "purl": p}
                      for p, e in purls]
        self.write(f"dist/{name}.cdx.json", json.dumps({"metadata": {
            "timestamp": TIME,
            "component": {"name": name, "hashes": [
                {"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()},
                {"alg": "SHA-512", "content": hashlib.sha512(data).hexdigest()}]}},
            # Nested under a program, as a library is today.
            "components": [{"type": "application", "name": "parkfee", "components": components}]}))
        return ["--artefact", path, *lists]

    def bom(self, name, change):
        """Rewrites the bill of materials of the artefact NAME as CHANGE changes what it holds."""
        path = os.path.join(self.dist, f"{name}.cdx.json")
        with open(path, encoding="utf-8") as text:
            bom = json.load(text)
        change(bom)
        self.write(path, json.dumps(bom))

    def vex(self, *arguments, advisories=ADVISORIES):
        path = self.write("advisories", advisories)
        return run("/usr/bin/python3", VEX, "--advisories", path, *arguments)

    def written(self, advisories=ADVISORIES):
        status, out, err = self.vex("write", self.dist, MAINTAINER, *self.arguments, advisories=advisories)
        self.assertEqual(status, 0, err)
        name = out.strip()
        self.assertEqual(name, run("/usr/bin/python3", VEX, "name")[1].strip())
        with open(os.path.join(self.dist, name), encoding="utf-8") as text:
            return json.load(text), err, name


class Statuses(Fixture):
    def test_each_artefact_has_the_status_its_links_give_it_for_each_advisory(self):
        doc, err, _ = self.written()
        iconv, unknown = doc["vulnerabilities"]
        self.assertEqual([iconv["cve"], unknown["cve"]], ["CVE-2025-26519", "CVE-2026-0001"])

        def of(vulnerability, product):
            states = [s for s, ids in vulnerability["product_status"].items() if product in ids]
            flags = [f["label"] for f in vulnerability.get("flags", []) if product in f["product_ids"]]
            details = [t["details"] for t in vulnerability["threats"] if product in t["product_ids"]]
            self.assertEqual(len(details), 1, product)
            return states, flags, details[0]

        in_iconv = "musl-dev:amd64@1.2.3-1 in x-linux-iconv.tar.gz"
        cases = [
            (iconv, "x-linux-iconv.tar.gz", "known_affected", None,
             "the link of tempclass took libc.a(iconv.lo) of musl-dev 1.2.3-1 (amd64), which holds the flaw"),
            (iconv, in_iconv, "known_affected", None, "libc.a(iconv.lo)"),
            (iconv, "x-linux-plain.tar.gz", "known_not_affected", "vulnerable_code_not_present",
             "The links of parkfee and tempclass took 2 and 3 archive members and object files of musl-dev "
             "1.2.3-1 (amd64), none of those that hold the flaw: libc.a(iconv.lo) (src/locale/iconv.c)."),
            (iconv, "musl-dev:amd64@1.2.3-1 in x-linux-plain.tar.gz", "known_not_affected",
             "vulnerable_code_not_present", "none of those that hold the flaw"),
            (iconv, "x-linux-fixed.tar.gz", "known_not_affected", "vulnerable_code_not_present",
             "parkfee and tempclass embed musl-dev 1.2.5-3.1~deb13u1 (amd64), a version that the flaw is not "
             "in (it is in << 1.2.5-2)."),
            (iconv, "x_amd64.deb", "known_not_affected", "component_not_present",
             "x_amd64.deb embeds none of musl-dev."),
            (unknown, "x-linux-iconv.tar.gz", "under_investigation", None,
             "the advisory names no archive member or object file that holds the flaw"),
            (unknown, "x-linux-fixed.tar.gz", "under_investigation", None, "musl-dev 1.2.5-3.1~deb13u1"),
            (unknown, "x_amd64.deb", "known_not_affected", "component_not_present", "embeds none of musl-dev"),
        ]
        for vulnerability, product, state, flag, sentence in cases:
            with self.subTest(cve=vulnerability["cve"], product=product):
                states, flags, details = of(vulnerability, product)
                self.assertEqual(states, [state])
                self.assertEqual(flags, [flag] if flag else [])
                self.assertIn(sentence, details)
        # What is affected has an action, and nothing else has.
        self.assertEqual([r["product_ids"] for r in iconv["remediations"]], [[in_iconv, "x-linux-iconv.tar.gz"]])
        self.assertNotIn("remediations", unknown)
        # The loud line, one for each program that holds the flaw.
        self.assertEqual(err, f"{VEX}: !!! KNOWN AFFECTED: CVE-2025-26519 AFFECTS x-linux-iconv.tar.gz: "
                              "its program tempclass holds libc.a(iconv.lo) !!!\n")
        self.assertEqual(iconv["cwe"], {"id": "CWE-787", "name": "Out-of-bounds Write"})
        self.assertNotIn("cwe", unknown)
        self.assertEqual(iconv["notes"][0]["text"], "The first line, and the second.\n\nA second paragraph.")

    def test_the_products_are_named_as_the_bills_of_materials_name_them(self):
        doc, _, _ = self.written()
        products = {p["product_id"]: p["product_identification_helper"] for p in doc["product_tree"]["full_product_names"]}
        data = b"x_amd64.deb" * 3
        self.assertEqual(products["x_amd64.deb"], {"hashes": [{"filename": "x_amd64.deb", "file_hashes": [
            {"algorithm": "sha256", "value": hashlib.sha256(data).hexdigest()},
            {"algorithm": "sha512", "value": hashlib.sha512(data).hexdigest()}]}]})
        self.assertEqual(products["musl-dev:amd64@1.2.3-1"],
                         {"purl": "pkg:deb/debian/musl-dev@1.2.3-1?arch=amd64&distro=debian-12"})
        tracking = doc["document"]["tracking"]
        self.assertEqual({tracking["initial_release_date"], tracking["current_release_date"],
                          tracking["revision_history"][0]["date"]}, {TIME})
        self.assertEqual((tracking["version"], tracking["status"], doc["document"]["category"]),
                         ("1", "final", "csaf_vex"))

    def test_the_same_inputs_make_the_same_bytes(self):
        _, _, name = self.written()
        with open(os.path.join(self.dist, name), "rb") as first:
            before = first.read()
        os.remove(os.path.join(self.dist, name))
        self.written()
        with open(os.path.join(self.dist, name), "rb") as second:
            self.assertEqual(second.read(), before)

    def test_the_programs_of_an_artefact_built_for_two_machines_are_told_apart(self):
        # One archive whose parkfee is built for amd64 and tempclass for arm64, each with its musl.
        self.arguments = self.artefact("x-linux-both.tar.gz", [
            [dict(MUSL, version="1.2.3-1", members=["Scrt1.o", "libc.a(iconv.lo)"])],
            [dict(MUSL, version="1.2.3-1", architecture="arm64", members=["Scrt1.o"])],
        ])
        doc, err, _ = self.written()
        self.assertEqual(states(doc["vulnerabilities"][0]), {
            "x-linux-both.tar.gz": "known_affected",
            "musl-dev:amd64@1.2.3-1 in x-linux-both.tar.gz": "known_affected",
            "musl-dev:arm64@1.2.3-1 in x-linux-both.tar.gz": "known_not_affected",
        })
        products = {p["product_id"]: p["product_identification_helper"] for p in doc["product_tree"]["full_product_names"]}
        for architecture in ("amd64", "arm64"):
            self.assertEqual(products[f"musl-dev:{architecture}@1.2.3-1"],
                             {"purl": f"pkg:deb/debian/musl-dev@1.2.3-1?arch={architecture}&distro=debian-12"})
        self.assertEqual(err, f"{VEX}: !!! KNOWN AFFECTED: CVE-2025-26519 AFFECTS x-linux-both.tar.gz: "
                              "its program parkfee holds libc.a(iconv.lo) !!!\n")

    def test_the_versions_an_advisory_names_decide_which_embedded_packages_hold_the_flaw(self):
        # Both link the member: x-linux-iconv.tar.gz from musl 1.2.3-1, x-linux-fixed.tar.gz from
        # 1.2.5-3.1~deb13u1.
        iconv, fixed = "x-linux-iconv.tar.gz", "x-linux-fixed.tar.gz"
        cases = [
            ("<< 1.2.5-2", [iconv]), ("<< 1.2.3-1", []),
            ("<= 1.2.3-1", [iconv]), ("<= 1.2.2", []),
            ("= 1.2.3-1", [iconv]), ("= 1.2.5-3.1~deb13u1", [fixed]), ("= 1.2.5-3.1", []),
            (">= 1.2.3-1", [fixed, iconv]), (">= 1.2.5-3.1~deb13u1", [fixed]),
            (">> 1.2.3-1", [fixed]), (">> 1.2.5-3.1~deb13u1", []),
            (">= 1.2.3-1, << 1.2.5-2", [iconv]), (">= 1.2.3-1,<< 1.2.3-1", []),
            ("any", [fixed, iconv]),
        ]
        # One advisory for each, in one file, so that one run writes them all.
        text = "".join(f"Vulnerability: CVE-2026-{1000 + i}\nTitle: t\nDescription: d\nReference: https://example.org/\n"
                       f"Package: musl-dev\nSource: musl\nVersions: {versions}\nMembers: libc.a(iconv.lo)\n\n"
                       for i, (versions, _) in enumerate(cases))
        doc, _, _ = self.written(text)
        for (versions, affected), vulnerability in zip(cases, doc["vulnerabilities"], strict=True):
            with self.subTest(versions=versions):
                said = states(vulnerability)
                self.assertEqual([a for a in sorted(ARTEFACTS) if said[a] == "known_affected"], affected)

    def test_the_members_and_packages_an_advisory_names_are_patterns_matched_whole(self):
        # tempclass of x-linux-iconv.tar.gz takes libc.a(iconv.lo) and libc.a(iconv_close.lo), of
        # x-linux-plain.tar.gz libc.a(iconv_close.lo) and libc.a(iconv_open.lo); x-linux-fixed.tar.gz's
        # musl is at a version the flaw is not in.
        iconv, plain = "x-linux-iconv.tar.gz", "x-linux-plain.tar.gz"
        cases = [
            # (Package, Members, the artefacts affected)
            ("musl-dev", "libc.a(iconv.lo)", [iconv]),
            ("musl-dev", "libc.a(iconv*.lo)", [iconv, plain]),
            ("musl-dev", "libc.a(iconv_?pen.lo)", [plain]),
            ("musl-dev", "libc.a([ij]conv.lo)", [iconv]),
            ("musl-dev", "libc.a(no.lo) libc.a(iconv_open.lo)", [plain]),
            # What a member's name starts with is not the member.
            ("musl-dev", "libc.a(iconv", []),
            ("musl-dev", "libc.a(iconv_", []),
            ("musl-*", "libc.a(iconv.lo)", [iconv]),
            ("libc-none musl-de?", "libc.a(iconv.lo)", [iconv]),
            # Nor what a package's name starts with.
            ("musl", "libc.a(iconv.lo)", []),
        ]
        text = "".join(f"Vulnerability: CVE-2026-{2000 + i}\nTitle: t\nDescription: d\nReference: https://example.org/\n"
                       f"Package: {names}\nSource: musl\nVersions: << 1.2.5-2\nMembers: {members}\n\n"
                       for i, (names, members, _) in enumerate(cases))
        doc, _, _ = self.written(text)
        for (names, members, affected), vulnerability in zip(cases, doc["vulnerabilities"], strict=True):
            with self.subTest(package=names, members=members):
                said = states(vulnerability)
                self.assertEqual([a for a in sorted(ARTEFACTS) if said[a] == "known_affected"], affected)

    def test_an_artefact_has_the_gravest_status_of_the_packages_it_embeds(self):
        # Both programs of x-linux-iconv.tar.gz embed libgcc-12-dev (crtbeginS.o) and musl-dev;
        # tempclass's takes libc.a(iconv.lo). Each advisory names a member of each that the links
        # took, one that they did not, or none.
        took, not_taken, none = "took", "not taken", "none"
        members = {"libgcc-12-dev": {took: "crtbeginS.o", not_taken: "crtendS.o"},
                   "musl-dev": {took: "libc.a(iconv.lo)", not_taken: "libc.a(no.lo)"}}
        cases = [
            # (libgcc-12-dev's member, musl-dev's, the artefact's status, its flag)
            (not_taken, took, "known_affected", None),
            (took, not_taken, "known_affected", None),
            (took, none, "known_affected", None),
            (none, took, "known_affected", None),
            (none, not_taken, "under_investigation", None),
            (not_taken, none, "under_investigation", None),
            (not_taken, not_taken, "known_not_affected", "vulnerable_code_not_present"),
        ]

        def stanza(package, source, member):
            return f"Package: {package}\nSource: {source}\nVersions: any\n" + (
                f"Members: {members[package][member]}\n" if member != none else "")
        text = "".join(f"Vulnerability: CVE-2026-{3000 + i}\nTitle: t\nDescription: d\nReference: https://example.org/\n"
                       + stanza("libgcc-12-dev", "gcc-12", gcc) + stanza("musl-dev", "musl", musl) + "\n"
                       for i, (gcc, musl, _, _) in enumerate(cases))
        doc, _, _ = self.written(text)
        for (gcc, musl, state, flag), vulnerability in zip(cases, doc["vulnerabilities"], strict=True):
            with self.subTest(libgcc=gcc, musl=musl):
                self.assertEqual(states(vulnerability)["x-linux-iconv.tar.gz"], state)
                flags = [f["label"] for f in vulnerability.get("flags", []) if "x-linux-iconv.tar.gz" in f["product_ids"]]
                self.assertEqual(flags, [flag] if flag else [])

    def test_a_package_named_in_a_stanza_for_each_range_of_versions_is_judged_by_the_one_holding_its_version(self):
        # Debian fixed it in unstable's 1.2.5-2, stable's 1.2.3-1+deb12u1 and oldstable's
        # 1.2.2-1+deb11u1: a stanza for each, since the relations of one all hold. musl 1.2.3-1 is
        # in the second only.
        stanza = ADVISORIES.split("\n\n")[0].split("Package:")[0]
        text = stanza + "".join(f"Package: musl-dev\nSource: musl\nVersions: {versions}\nMembers: libc.a(iconv.lo)\n"
                                for versions in (">= 1.2.4, << 1.2.5-2", ">= 1.2.3, << 1.2.3-1+deb12u1",
                                                 "<< 1.2.2-1+deb11u1"))
        doc, err, _ = self.written(text)
        said = states(doc["vulnerabilities"][0])
        self.assertEqual([a for a in sorted(ARTEFACTS) if said[a] == "known_affected"], ["x-linux-iconv.tar.gz"])
        self.assertEqual(said["musl-dev:amd64@1.2.3-1 in x-linux-iconv.tar.gz"], "known_affected")
        self.assertEqual(said["x-linux-plain.tar.gz"], "known_not_affected")
        # Once for the program that holds it, however many stanzas name the package.
        self.assertEqual(err, f"{VEX}: !!! KNOWN AFFECTED: CVE-2025-26519 AFFECTS x-linux-iconv.tar.gz: "
                              "its program tempclass holds libc.a(iconv.lo) !!!\n")

    def test_a_library_that_the_programs_load_is_not_in_the_artefact(self):
        # glibc is the machine's, loaded when the program runs: no artefact carries its flaws.
        text = ("Vulnerability: CVE-2026-0003\nTitle: t\nDescription: d\nReference: https://example.org/\n"
                "Package: libc6\nSource: glibc\nVersions: any\nMembers: libc.so.6\n")
        doc, err, _ = self.written(text)
        vulnerability, = doc["vulnerabilities"]
        self.assertEqual(vulnerability["product_status"], {"known_not_affected": sorted(ARTEFACTS)})
        self.assertEqual(vulnerability["flags"], [{"label": "component_not_present", "product_ids": sorted(ARTEFACTS)}])
        self.assertIn({"category": "impact", "details": "x_amd64.deb embeds none of libc6.", "product_ids": ["x_amd64.deb"]},
                      vulnerability["threats"])
        self.assertEqual(err, "")

    def test_each_package_in_an_artefact_is_a_component_of_it_once(self):
        doc, _, _ = self.written()
        relationships = [{
            "category": "default_component_of",
            "full_product_name": {
                "name": f"musl-dev {version} (amd64) in {artefact}",
                "product_id": f"musl-dev:amd64@{version} in {artefact}",
                "product_identification_helper": {"purl": purl(dict(MUSL, version=version))}},
            "product_reference": f"musl-dev:amd64@{version}",
            "relates_to_product_reference": artefact,
        } for artefact, version in (("x-linux-fixed.tar.gz", "1.2.5-3.1~deb13u1"), ("x-linux-iconv.tar.gz", "1.2.3-1"),
                                    ("x-linux-plain.tar.gz", "1.2.3-1"))]
        self.assertEqual(doc["product_tree"]["relationships"], relationships)
        # What none of the advisories names is not a product.
        self.assertEqual(sorted(p["product_id"] for p in doc["product_tree"]["full_product_names"]),
                         ["musl-dev:amd64@1.2.3-1", "musl-dev:amd64@1.2.5-3.1~deb13u1", *sorted(ARTEFACTS)])

    def test_the_publisher_is_the_maintainer_at_the_address_the_bills_of_materials_give(self):
        doc, _, _ = self.written()
        self.assertEqual(doc["document"]["publisher"], {
            "category": "vendor", "contact_details": MAINTAINER, "name": "The x developers",
            "namespace": "mailto:x@example.invalid"})
        self.assertNotIn("purl", json.dumps(doc["product_tree"]["full_product_names"][:4]))

        def manufacturer(url):
            def change(bom):
                bom["metadata"]["manufacturer"] = {"name": "x", "url": [url]}
                bom["metadata"]["component"]["purl"] = "pkg:generic/x@1.0.0"
            return change
        self.bom("x_amd64.deb", manufacturer("https://x.example.org/"))
        self.bom("x-linux-plain.tar.gz", manufacturer("https://b.example.org/"))
        doc, _, _ = self.written()
        self.assertEqual(doc["document"]["publisher"]["namespace"], "https://b.example.org/")
        products = {p["product_id"]: p["product_identification_helper"] for p in doc["product_tree"]["full_product_names"]}
        self.assertEqual(products["x_amd64.deb"]["purl"], "pkg:generic/x@1.0.0")
        self.assertNotIn("purl", products["x-linux-iconv.tar.gz"])

    def test_the_document_is_utf_8_indented_by_two_with_its_keys_in_order(self):
        path = self.write("advisories", ADVISORIES)
        status, out, err = run("/usr/bin/python3", VEX, "--advisories", path, "write", self.dist,
                               "Zoë Ünal <z@example.invalid>", *self.arguments)
        self.assertEqual(status, 0, err)
        with open(os.path.join(self.dist, out.strip()), "rb") as written:
            data = written.read()
        self.assertIn("Zoë Ünal".encode(), data)
        self.assertEqual(data, (json.dumps(json.loads(data), indent=2, ensure_ascii=False, sort_keys=True)
                                + "\n").encode())


class Refusals(Fixture):
    def test_a_malformed_advisory_is_refused_in_one_line_that_names_it(self):
        good = ADVISORIES.split("\n\n")[0] + "\n"
        cases = [
            (good.replace("Source: musl", "Sorce: musl"), ":11: no field Sorce"),
            (good.replace("CWE: CWE-787 Out", "CWE: 787 Out"), ":4: CWE is the weakness's id and name"),
            (good.replace("Vulnerability: CVE-2025-26519", "Vulnerability: musl-iconv"), ":2: Vulnerability is a CVE id"),
            (good.replace("Versions: << 1.2.5-2", "Versions: < 1.2.5"), ":12: Versions is \"any\" or relations"),
            (good.replace("Versions: << 1.2.5-2\n", ""), ":10: the package musl-dev gives no Versions"),
            (good.replace("Package: musl-dev\n", ""), ":10: Source belongs to a package"),
            (good.replace("Reference: https://", "Reference: www."), ":9: a Reference is a web address"),
            (good + "\n" + good, ":17: CVE-2025-26519 has a stanza already"),
            ("# nothing\n", "holds no advisory"),
            (" goes on\n" + good, ":1: a line that goes on a field follows no field"),
            (good.replace("Files: src/locale/iconv.c", "Files"), ":13: a line is FIELD: VALUE, not Files"),
            (good.replace("Files: src", "File s: src"), ":13: a line is FIELD: VALUE, not File s: src"),
            (good.replace("Title: iconv writes out of bounds", "Title:"), ":3: Title is empty"),
            (good + "Title: more\n", ":15: Title belongs to the vulnerability: put it before its first Package"),
            (good.replace("Description:", "Title: again\nDescription:"), ":5: Title is given twice"),
            (good.replace("Title: iconv writes", "Title: iconv\n .\n writes"), ":3: Title is one line"),
            (good.replace("Versions:", "Source: musl\nVersions:"), ":12: Source is given twice for one package"),
            (good + "Members: libc.a(iconv_open.lo)\n", ":15: Members is given twice for one package"),
            (good.replace("Source: musl", "Source: musl glibc"), ":11: Source is one source package, not musl glibc"),
            (good.replace("Versions: << 1.2.5-2", "Versions: << x1.2"), ":12: x1.2 is no Debian version"),
            (good.replace("Title: iconv writes out of bounds\n", ""), ":2: the advisory gives no Title"),
            (good.replace("Reference: https://www.cve.org/CVERecord?id=CVE-2025-26519\n", ""),
             ":2: CVE-2025-26519 gives no Reference"),
            (good.split("Package:")[0], ":2: CVE-2025-26519 names no Package"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                status, out, err = self.vex("write", self.dist, MAINTAINER, *self.arguments, advisories=text)
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(message, err)
                self.assertFalse([f for f in os.listdir(self.dist) if f.endswith("-vex.json")])

    def test_a_source_that_the_records_contradict_is_refused(self):
        status, _, err = self.vex("write", self.dist, MAINTAINER, *self.arguments,
                                  advisories=ADVISORIES.replace("Source: musl\nVersions: any", "Source: glibc\nVersions: any"))
        self.assertEqual(status, 1)
        self.assertIn("CVE-2026-0001 names musl-dev as built from glibc, but the records of x-linux-fixed.tar.gz "
                      "say it is built from musl", err)

    def test_a_document_that_does_not_name_the_release_as_it_is_is_refused(self):
        _, _, name = self.written()
        path = os.path.join(self.dist, name)
        self.assertEqual(self.vex("check", self.dist, path)[0], 0)
        # A document whose SHA-512 alone is another file's is refused as well.
        with open(path, encoding="utf-8") as text:
            document = json.load(text)

        def wrong_sha512(node):
            if isinstance(node, dict):
                if node.get("filename") == "x_amd64.deb":
                    for value in node["file_hashes"]:
                        if value["algorithm"] == "sha512":
                            value["value"] = "0" * 128
                for child in node.values():
                    wrong_sha512(child)
            elif isinstance(node, list):
                for child in node:
                    wrong_sha512(child)
        wrong_sha512(document)
        with open(path, "w", encoding="utf-8") as out:
            json.dump(document, out)
        status, _, err = self.vex("check", self.dist, path)
        self.assertEqual(status, 1)
        self.assertIn("gives other hashes for x_amd64.deb than those of the file", err)
        with open(os.path.join(self.dist, "x_amd64.deb"), "a", encoding="utf-8") as artefact:
            artefact.write("changed")
        status, _, err = self.vex("check", self.dist, path)
        self.assertEqual(status, 1)
        self.assertIn("gives other hashes for x_amd64.deb than those of the file", err)
        self.write("dist/x-new.zip", "new")
        self.write("dist/x-new.zip.cdx.json", "{}")
        status, _, err = self.vex("check", self.dist, path)
        self.assertIn("holds x-linux-fixed.tar.gz x-linux-iconv.tar.gz x-linux-plain.tar.gz x-new.zip x_amd64.deb", err)

    def test_the_artefacts_of_a_folder_are_its_files_with_a_bill_beside_them(self):
        _, _, name = self.written()
        path = os.path.join(self.dist, name)
        # A bill whose artefact is gone, and a file without a bill, are not artefacts.
        self.write("dist/x-gone.zip.cdx.json", "{}")
        self.write("dist/SHA256SUMS", "sums")
        self.assertEqual(self.vex("check", self.dist, path), (0, "", ""))
        # An artefact that the document names, gone from the folder, is missed.
        os.remove(os.path.join(self.dist, "x_amd64.deb"))
        status, _, err = self.vex("check", self.dist, path)
        self.assertEqual(status, 1)
        self.assertIn("x-linux-plain.tar.gz x_amd64.deb, " + self.dist + " holds x-linux-fixed.tar.gz "
                      "x-linux-iconv.tar.gz x-linux-plain.tar.gz\n", err)


    def refused(self, *arguments, advisories=ADVISORIES):
        """Runs packaging/vex write with ARGUMENTS after its folder and maintainer; returns what it
        said on standard error, once it is seen to have refused in one line and written nothing."""
        status, out, err = self.vex("write", self.dist, *arguments, advisories=advisories)
        self.assertEqual((status, out), (1, ""), err)
        self.assertEqual(err.count("\n"), 1, err)
        self.assertFalse([f for f in os.listdir(self.dist) if f.endswith("-vex.json")])
        return err

    def test_what_the_artefacts_and_the_records_of_their_links_say_is_refused_where_it_is_not_whole(self):
        def version(text):
            # The records of the links, and the bill beside them, with a version of no form Debian has.
            self.artefact("x-linux-plain.tar.gz", [[dict(MUSL, version=text, members=["Scrt1.o"])]] * 2)

        def later(bom):
            bom["metadata"]["timestamp"] = "2026-05-04T03:02:02Z"

        def gcc(change):
            # Changes the bill's component of libgcc-12-dev, nested under its program.
            def edit(bom):
                libraries = bom["components"][0]["components"]
                libraries += change(next(c for c in libraries if c["name"] == "libgcc-12-dev"))
            return lambda: self.bom("x_amd64.deb", edit)

        def arch(text):
            return lambda c: c.update(purl=c["purl"].replace("arch=amd64", text)) or []
        cases = [
            (lambda: self.write("dist/x_amd64.deb.cdx.json", "{"), "{deb}.cdx.json is no bill of materials of x_amd64.deb ("),
            (lambda: self.bom("x_amd64.deb", lambda bom: bom["metadata"]["component"].pop("hashes")),
             "{deb}.cdx.json gives no time or hashes of x_amd64.deb (KeyError('hashes'))"),
            (lambda: self.write("dist/x_amd64.deb", "changed"), "{deb}.cdx.json gives other hashes than those of x_amd64.deb"),
            # Each hash is held to the file's, not the first alone.
            (lambda: self.bom("x_amd64.deb", lambda bom: bom["metadata"]["component"]["hashes"][1].update(
                content="0" * 128)), "{deb}.cdx.json gives other hashes than those of x_amd64.deb"),
            (lambda: os.remove(self.arguments[-1]),
             "{record} is no record of a link: link again with RELEASE_NOTICES=ON ("),
            (lambda: self.bom("x_amd64.deb", later),
             "the bills of materials give different times (2026-05-04T03:02:01Z, 2026-05-04T03:02:02Z): "
             "they are of one release"),
            (lambda: self.bom("x_amd64.deb", lambda bom: bom.pop("components")),
             "{deb}.cdx.json names 0 purls of libgcc-12-dev 12.2.0-14 (amd64), which the records of its programs "
             "name once"),
            (lambda: version("unknown"), ": unknown is no Debian version\n"),
            (gcc(lambda c: [dict(c, purl=c["purl"].replace("debian-12", "debian-13"))]),
             "{deb}.cdx.json names 2 purls of libgcc-12-dev 12.2.0-14 (amd64), which the records"),
            (gcc(arch("arch=amd64x")), "{deb}.cdx.json names 0 purls of libgcc-12-dev 12.2.0-14 (amd64)"),
            (gcc(arch("xarch=amd64")), "{deb}.cdx.json names 0 purls of libgcc-12-dev 12.2.0-14 (amd64)"),
            (gcc(lambda c: c.update(version="12.2.0-15") or []),
             "{deb}.cdx.json names 0 purls of libgcc-12-dev 12.2.0-14 (amd64)"),
        ]
        for change, message in cases:
            with self.subTest(message=message):
                self.setUp()  # a fixture of its own for each
                change()
                message = message.format(deb=os.path.join(self.dist, "x_amd64.deb"), record=self.arguments[-1])
                self.assertIn(message, self.refused(MAINTAINER, *self.arguments))

    def test_a_command_line_that_names_no_artefact_or_maintainer_whole_is_refused(self):
        artefact, *records = self.arguments[1:self.arguments.index("--artefact", 1)]
        cases = [
            ([MAINTAINER, "--artefact", artefact], "each --artefact is followed by the artefact and the records"),
            ([MAINTAINER, *self.arguments, "--artefact"], "each --artefact is followed by the artefact and the records"),
            ([MAINTAINER, artefact, *records], f"{artefact}: name each artefact after --artefact, then the records"),
            (["x@example.invalid", *self.arguments], "the maintainer is NAME <ADDRESS>, not x@example.invalid"),
            (["The x developers <x>", *self.arguments], "the maintainer is NAME <ADDRESS>, not The x developers <x>"),
        ]
        for arguments, message in cases:
            with self.subTest(message=message):
                self.assertIn(message, self.refused(*arguments))


    def test_packaging_seal_refuses_a_document_that_states_the_artefacts_otherwise(self):
        _, _, name = self.written()
        path = os.path.join(self.dist, name)
        with open(path, encoding="utf-8") as text:
            doc = json.load(text)

        def seal(document=doc, named=name):
            # As packaging/seal runs it: with no --advisories, which checking needs none of.
            self.write(f"other/{named}", json.dumps(document))
            return run("/usr/bin/python3", VEX, "check", self.dist, os.path.join(self.tmp, "other", named))
        self.assertEqual(seal(), (0, "", ""))
        # A bill of materials whose artefact is gone names no artefact.
        self.write("dist/x-gone.zip.cdx.json", "{}")
        self.assertEqual(seal(), (0, "", ""))
        other = os.path.join(self.tmp, "other")
        missing = json.loads(json.dumps(doc))
        missing["vulnerabilities"][1]["product_status"]["known_not_affected"].remove("x_amd64.deb")
        twice = json.loads(json.dumps(doc))
        twice["vulnerabilities"][0]["product_status"]["under_investigation"] = ["x_amd64.deb"]
        cases = [
            (seal(missing), f"{other}/{name} gives CVE-2026-0001 no single status for x_amd64.deb"),
            (seal(twice), f"{other}/{name} gives CVE-2025-26519 no single status for x_amd64.deb"),
            (seal(named="x-vex.json"), f"{other}/x-vex.json is named {name} by its tracking id parkfee-tempclass-"),
            (seal({"document": {}}, "x-vex.json"), f"{other}/x-vex.json is no CSAF document (KeyError('tracking'))"),
        ]
        for (status, out, err), message in cases:
            with self.subTest(message=message):
                self.assertEqual((status, out, err.count("\n")), (1, "", 1), err)
                self.assertTrue(err.startswith(f"{VEX}: {message}"), err)


class Commands(Fixture):
    def test_list_prints_each_package_that_each_advisory_names(self):
        listed = ("CVE-2025-26519 musl-dev (source musl) << 1.2.5-2: libc.a(iconv.lo)\n"
                  "CVE-2026-0001 musl-dev (source musl) any: (no member named)\n")
        self.assertEqual(self.vex("list"), (0, listed, ""))
        # An editor may leave the last line without its end.
        self.assertEqual(self.vex("list", advisories=ADVISORIES.rstrip("\n")), (0, listed, ""))
        status, out, err = run("/usr/bin/python3", VEX, "--advisories", os.path.join(self.tmp, "none"), "list")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, f"{VEX}: cannot read the advisories: [Errno 2] No such file or directory: "
                              f"'{os.path.join(self.tmp, 'none')}'\n")

    def test_a_command_line_of_no_command_is_refused_with_the_usage(self):
        for arguments in ([], ["frobnicate"], ["write", self.dist], ["write", self.dist, MAINTAINER, "--artefact"],
                          ["name", "x"], ["list", "x"], ["check", self.dist], ["check", self.dist, "a", "b"],
                          ["--advisories"], ["--advisories", "x"]):
            with self.subTest(arguments=arguments):
                status, out, err = run("/usr/bin/python3", VEX, *arguments)
                self.assertEqual((status, out), (2, ""))
                self.assertRegex(err, rf"^{VEX}: usage: vex \[--advisories PATH\] write FOLDER MAINTAINER [^\n]*\n$")

    def test_a_changelog_that_gives_no_name_stops_it(self):
        # A copy of the script beside no deb/changelog.
        copy = self.write("tool/packaging/vex", "")
        shutil.copy(VEX, copy)
        missing = os.path.join(self.tmp, "tool", "packaging", "deb", "changelog")
        # And dpkg-parsechangelogs that fail having printed a name, or print none having not.
        for name, script in (("failing", "echo parkfee-tempclass; exit 2"), ("silent", "exit 0")):
            os.chmod(self.write(f"{name}/dpkg-parsechangelog", f"#!/bin/sh\n{script}\n"), 0o755)
        source = os.path.join(SOURCE, "packaging", "deb", "changelog")
        for script, stub, changelog in ((copy, None, missing), (VEX, "failing", source), (VEX, "silent", source)):
            with self.subTest(dpkg_parsechangelog=stub):
                env = dict(os.environ, PATH=os.path.join(self.tmp, stub) + os.pathsep + os.environ["PATH"]) if stub else None
                self.assertEqual(run("/usr/bin/python3", script, "name", env=env),
                                 (1, "", f"{script}: dpkg-parsechangelog read no Source from {changelog}\n"))

class Dist(Tree):
    """packaging/dist, in a git repository made of a copy of the source, with an advisory that
    is not well formed: refused before anything is built. Skipped where the release's tools are
    missing, with the line that names them."""

    def test_a_malformed_advisory_stops_the_release_before_it_builds(self):
        repo = os.path.join(self.tmp, "repo")
        shutil.copytree(SOURCE, repo, symlinks=True,
                        ignore=shutil.ignore_patterns(".git", "build", "node_modules", "__pycache__"))
        with open(os.path.join(repo, "packaging", "advisories"), "a", encoding="utf-8") as advisories:
            advisories.write("\nVulnerability: CVE-2026-0002\nTitle: t\nDescription: d\n"
                             "Reference: https://example.org/\nPackage: musl-dev\nVersions: any\n")
        # git's own variables, set when the suite runs from a git hook, would point it at ours.
        env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
        env.update(GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1", GIT_CEILING_DIRECTORIES=self.tmp)
        env.pop("RELEASE_SIGNING_KEY", None)
        for command in (["git", "init", "-q"], ["git", "add", "-A"],
                        ["git", "-c", "user.name=t", "-c", "user.email=t@invalid", "commit", "-qm", "x"]):
            subprocess.run(command, cwd=repo, env=env, check=True)
        status, out, err = run("bash", "packaging/dist", cwd=repo, env=env)
        if "packaging/dist: missing " in err:
            self.skipTest(err.strip())
        self.assertEqual(status, 1)
        self.assertRegex(err, r"^\S*packaging/vex: \S*packaging/advisories:\d+: the package musl-dev gives no Source\n$")
        self.assertNotIn("building", out)


class Versions(unittest.TestCase):
    def test_versions_compare_as_dpkg_compares_them(self):
        rows = [("1.2.3-1", "1.2.5-2"), ("1.2.5-3.1~deb13u1", "1.2.5-2"), ("1.2.5-2", "1.2.5-2"),
                ("1.0~rc1", "1.0"), ("1:0.1", "9.9"), ("0.0~git20220510.9886d3d-2", "0.0~git20220510.9886d3d-2"),
                ("12.2.0-14+deb12u1", "12.2.0-14"), ("1.2a", "1.2+"), ("2.36-9+deb12u15", "2.36-9+deb12u9"),
                ("1.2a", "1.2a1"), ("1.02", "1.2"), ("1.2-1", "1.2-1.1"), ("2:1.0", "1:9.9")]
        if shutil.which("dpkg") is None:
            self.skipTest("no dpkg to compare with")
        # The script is loaded as a module, once: it has no .py name to be imported by.
        vex = script_module("vex", VEX)
        for a, b in rows:
            for x, y in ((a, b), (b, a)):
                with self.subTest(a=x, b=y):
                    want = next(r for r, op in ((-1, "lt"), (0, "eq"), (1, "gt"))
                                if subprocess.run(["dpkg", "--compare-versions", x, op, y]).returncode == 0)
                    self.assertEqual(vex.compare_versions(x, y), want)


if __name__ == "__main__":
    unittest.main()
