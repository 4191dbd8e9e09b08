#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""Each row of packaging/libraries held against the Debian copyright file it names, as installed
here: the licence each row gives a file follows from that file, the holders are the file's, and
each licence's text is there. A row whose package is not installed is skipped."""

import os
import re
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, HERE)
from machinery import script_module  # noqa: E402

notices = script_module("notices", os.path.join(HERE, "..", "notices"))


def gcc_package():
    """The package of the machine's own libgcc, named after its Debian's GCC (libgcc-12-dev, libgcc-14-dev)."""
    owner = subprocess.run(["dpkg-query", "-S", "libgcc.a"], capture_output=True, text=True, check=False).stdout
    found = sorted(set(re.findall(r"^(libgcc-[0-9]+-dev)(?::[a-z0-9]+)?: ", owner, re.M)))
    return found[-1] if found else "libgcc-N-dev"


# The package of each row whose copyright file is read.
PACKAGES = {"musl": "musl-dev", "libgcc": gcc_package(), "wasi-libc": "wasi-libc",
            "MinGW-w64 runtime": "mingw-w64-x86-64-dev", "glibc": "libc6-dev"}

# Debian's short names and the SPDX identifiers of the same licences (the SPDX licence list);
# a name absent here has none, so the row must give it a LicenseRef- of its own.
SPDX = {"MIT": "MIT", "BSD-2-clause": "BSD-2-Clause", "BSD-3-clause": "BSD-3-Clause", "ISC": "ISC",
        "CC0-1.0": "CC0-1.0", "Apache-2.0": "Apache-2.0", "ZPL-2.1": "ZPL-2.1"}

# What each free-form row's copyright file must say for the row's licence of each kind of file to
# follow from it: the row, a file name its rules cover, the licence, and the file's words in each
# form it is shipped in (glibc's is machine-readable from Debian 13, its Files: * under LGPL-2.1+).
LGPL = (r"Lesser General Public\s+License as published by the Free Software Foundation; either\s+"
        r"version 2.1 of the License, or \(at your option\) any later version")
FREE = [
    ("libgcc", "libgcc.a(_udivdi3.o)", "GPL-3.0-or-later WITH GCC-exception-3.1",
     {"free-form": [r"The following runtime libraries are licensed under the terms of the\s+GNU General Public "
                    r"License \(v3 or later\) with version 3.1 of the GCC\s+Runtime Library Exception",
                    r"- libgcc \(libgcc/"]}),
    ("glibc", "libc.so.6", "LGPL-2.1-or-later",
     {"free-form": [r"Most of the GNU C library is under the following copyright:", LGPL],
      "machine-readable": [r"(?m)^Files: \*\nCopyright: [0-9-]+ Free Software Foundation, Inc\.\nLicense: LGPL-2\.1\+$",
                           LGPL]}),
    # The start-up files carry, in their own sources, the exception that SPDX names
    # GCC-exception-2.0-note; the copyright file gives them the library's LGPL.
    ("glibc", "crti.o", "LGPL-2.1-or-later WITH GCC-exception-2.0-note",
     {"free-form": [LGPL], "machine-readable": [LGPL]}),
]


def installed(package):
    query = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True, check=False)
    return query.returncode == 0 and "install ok installed" in query.stdout


class Rows(unittest.TestCase):
    table = notices.read_table()

    def copyright_file(self, name):
        package = PACKAGES[name]
        if not installed(package):
            self.skipTest(f"{package} is not installed")
        return f"/usr/share/doc/{package}/copyright"

    def test_every_row_is_held_here(self):
        self.assertEqual(sorted(self.table), sorted(PACKAGES))

    def test_a_machine_readable_files_licences_are_named_by_their_spdx_identifiers(self):
        for name, row in self.table.items():
            if row["kind"] != "dep5":
                continue
            with self.subTest(name):
                path = self.copyright_file(name)
                in_file = {licence for _, licence, _ in notices.dep5_files(path)}
                for debian, spdx in row["licences"].items():
                    self.assertIn(debian, in_file, f"{path} names no licence {debian}")
                    self.assertEqual(spdx, SPDX.get(debian, spdx if spdx.startswith("LicenseRef-") else "LicenseRef-..."),
                                     f"{debian} of {name}")

    def test_each_stanzas_holders_are_those_a_file_under_it_gets(self):
        for name, row in self.table.items():
            if row["kind"] != "dep5":
                continue
            with self.subTest(name):
                path = self.copyright_file(name)
                stanzas = notices.dep5_files(path)
                cache = {path: stanzas}
                for patterns, licence, holders in stanzas:
                    if licence not in row["licences"]:
                        continue
                    # A path that this stanza's first pattern matches and no later stanza does.
                    source = patterns[0].pattern.replace(".*", "x").replace("\\", "")[:-2]
                    if notices.dep5_stanza(stanzas, source) != (licence, holders):
                        continue
                    facts = {"package": PACKAGES[name], "version": "0"}
                    got = notices.licence_of(row, facts, path, "x.o", [source], cache)
                    self.assertEqual(got, (row["licences"][licence], [h for h in holders if h != "public-domain"]),
                                     f"{source} of {name}")

    def test_a_free_form_files_words_give_each_rows_licence(self):
        for name, member, expression, words in FREE:
            with self.subTest(f"{name}: {member}"):
                path = self.copyright_file(name)
                with open(path, encoding="utf-8") as text:
                    text = text.read()
                form = "machine-readable" if notices.machine_readable(path) else "free-form"
                self.assertIn(form, words, f"{path} is {form}, of which the test knows no words")
                # Each failure names the file, not its whole text.
                for phrase in words[form]:
                    self.assertTrue(re.search(phrase, text), f"{path} does not say {phrase}")
                got, holders = notices.licence_of(self.table[name], {"package": PACKAGES[name], "version": "0"},
                                                  path, member, [], {})
                self.assertEqual(got, expression)
                self.assertTrue(holders and holders[0].strip(), f"no copyright lines of {name}")
                for line in holders:
                    self.assertTrue(line.strip() in text, f"{path} holds no line {line.strip()}")

    def test_each_licence_a_row_may_give_has_its_text(self):
        for name, row in self.table.items():
            with self.subTest(name):
                path = self.copyright_file(name)
                licences = row["licences"].values() if row["kind"] == "dep5" else [e for _, e in row["licences"]]
                texts = dict(row["texts"])
                for expression in licences:
                    for identifier in notices.licence_ids(expression):
                        self.assertIn(identifier, texts, f"{name} gives no text for {identifier}")
                        text = notices.text_of(texts[identifier], path, identifier)
                        self.assertGreater(len(text.strip()), 40, f"the text of {identifier} of {name}")

    def test_the_exception_of_glibcs_start_files_is_spdxs(self):
        # The words of SPDX's GCC-exception-2.0-note, whose reference is glibc's start.S.
        text = " ".join(notices.TEXTS["GCC-exception-2.0-note"].split())
        self.assertIn("gives you unlimited permission to link the compiled version of this file with other "
                      "programs, and to distribute those programs without any restriction coming from the use "
                      "of this file. (The GNU Lesser General Public License restrictions do apply", text)
        self.assertIn("Note that people who make modified versions of this file are not obligated to grant "
                      "this special exception", text)

    def test_gpl_texts_are_the_versions_the_rows_name(self):
        for name, identifier, first in (("libgcc", "GPL-3.0-or-later", "Version 3, 29 June 2007"),
                                        ("glibc", "LGPL-2.1-or-later", "Version 2.1, February 1999")):
            with self.subTest(identifier):
                path = self.copyright_file(name)
                text = notices.text_of(dict(self.table[name]["texts"])[identifier], path, identifier)
                self.assertIn(first, text)
                self.assertTrue(re.search(r"GENERAL PUBLIC LICENSE", text))


if __name__ == "__main__":
    unittest.main()
