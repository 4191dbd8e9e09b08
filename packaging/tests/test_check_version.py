#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/check-version on a copy of the files that state the version and the maintainer: the copy as
it is passes, and each place changed alone fails it, named in one line."""

import os
import shutil
import subprocess
import tempfile
import unittest

from machinery import SOURCE, Tree, run

FILES = [".ci/check-version", "packaging/project", "CMakeLists.txt", "CHANGELOG.md",
         "packaging/deb/changelog", "packaging/deb/copyright", "parkfee/parkfee.1", "parkfee/po/pt.po",
         "tempclass/tempclass.1", "tempclass/po/pt.po"]


class CheckVersion(Tree):
    def setUp(self):
        super().setUp()
        for name in FILES:
            os.makedirs(os.path.join(self.tmp, os.path.dirname(name)), exist_ok=True)
            shutil.copy(os.path.join(SOURCE, name), os.path.join(self.tmp, name))
        # git's own variables, set when the suite runs from a git hook, would point it at ours.
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
        self.env["SOURCE_DATE_EPOCH"] = "0"
        for command in (["git", "init", "-q"], ["git", "add", "-A"]):
            subprocess.run(command, cwd=self.tmp, env=self.env, check=True)
        self.version = run("bash", "packaging/project", "version", cwd=self.tmp, env=self.env)[1].strip()

    def check(self):
        return run("bash", ".ci/check-version", cwd=self.tmp, env=self.env)

    def change(self, name, old, new):
        text = self.read(name)
        self.assertIn(old, text, name)
        self.write(name, text.replace(old, new, 1))

    def test_the_project_as_it_is_passes(self):
        status, out, err = self.check()
        self.assertEqual((status, err), (0, ""))
        self.assertIn(f"every place that states the version says {self.version}", out)

    def test_each_place_that_differs_is_named_in_one_line(self):
        v = self.version
        cases = [
            ("CMakeLists.txt", f"VERSION {v}", "VERSION 9.9.9", None),
            ("packaging/deb/changelog", f"({v})", "(9.9.9)", "packaging/deb/changelog: the newest entry is 9.9.9"),
            ("packaging/deb/changelog", " -- parkfee and tempclass developers", " -- someone else",
             "packaging/deb/changelog: the newest entry's maintainer is someone else"),
            ("packaging/deb/copyright", "Upstream-Contact: parkfee", "Upstream-Contact: another",
             "packaging/deb/copyright: Upstream-Contact is another"),
            ("CHANGELOG.md", f"## {v} (", "## 9.9.9 (", "CHANGELOG.md: the newest released section is \"9.9.9"),
            # The date is the .deb's changelog's, not any.
            ("CHANGELOG.md", f"## {v} (20", f"## {v} (19", f"CHANGELOG.md: the newest released section is \"{v} (19"),
            ("parkfee/parkfee.1", f'"parkfee {v}"', '"parkfee 9.9.9"', "parkfee/parkfee.1: .TH names \"parkfee 9.9.9\""),
            ("tempclass/po/pt.po", f"Project-Id-Version: tempclass {v}", "Project-Id-Version: tempclass 9.9.9",
             "tempclass/po/pt.po: Project-Id-Version is not"),
            ("parkfee/po/pt.po", f'msgstr "parkfee {v}"', 'msgstr "parkfee 9.9.9"',
             f'parkfee/po/pt.po: "parkfee {v}" is translated as "parkfee 9.9.9", not as itself'),
        ]
        for name, old, new, why in cases:
            with self.subTest(name=name, new=new):
                kept = self.read(name)
                self.change(name, old, new)
                status, out, err = self.check()
                self.write(name, kept)
                self.assertEqual((status, out), (1, ""))
                lines = err.splitlines()
                if why is None:
                    # The version itself changed: every other place is named, one line each.
                    self.assertGreater(len(lines), 5, err)
                else:
                    self.assertEqual(len(lines), 1, err)
                    self.assertIn(why, err)
                self.assertTrue(all(line.startswith(".ci/check-version: ") for line in lines), err)

    def test_one_manual_page_is_enough(self):
        subprocess.run(["git", "rm", "-q", "--cached", "tempclass/tempclass.1"], cwd=self.tmp, env=self.env, check=True)
        self.assertEqual(self.check()[0], 0)

    def test_no_manual_page_is_a_fault(self):
        subprocess.run(["git", "rm", "-q", "--cached", "parkfee/parkfee.1", "tempclass/tempclass.1"],
                       cwd=self.tmp, env=self.env, check=True)
        status, _, err = self.check()
        self.assertEqual(status, 1)
        self.assertEqual(err, ".ci/check-version: git ls-files finds no manual page\n")

    def test_it_runs_from_any_folder(self):
        elsewhere = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, elsewhere)
        status, out, err = run("bash", os.path.join(self.tmp, ".ci", "check-version"), cwd=elsewhere, env=self.env)
        self.assertEqual((status, err), (0, ""))
        self.assertIn(f"says {self.version}", out)

    def test_the_sections_of_past_releases_are_not_the_newest(self):
        self.write("CHANGELOG.md", self.read("CHANGELOG.md") + "\n## 0.9.0 (2026-01-01)\n\n- The first.\n")
        status, _, err = self.check()
        self.assertEqual((status, err), (0, ""))

    def test_a_manual_page_without_translations_passes(self):
        subprocess.run(["git", "rm", "-q", "-f", "tempclass/po/pt.po"], cwd=self.tmp, env=self.env, check=True)
        status, _, err = self.check()
        self.assertEqual((status, err), (0, ""))

    def test_no_version_in_cmakelists_is_named_alone(self):
        """The other places are not compared with a version that packaging/project could not read."""
        self.change("CMakeLists.txt", f"VERSION {self.version}", "VERSIONS")
        status, out, err = self.check()
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "packaging/project: CMakeLists.txt gives no single project(VERSION)\n")

    def test_a_latin_1_manual_page_is_read_in_a_utf_8_locale(self):
        """groff reads Latin-1, so a page may be in it; its .TH line is read byte for byte in any
        locale, not cut short at the first byte that is not UTF-8."""
        locales = run("locale", "-a")[1].split()
        utf8 = next((name for name in locales if name.lower().replace("-", "") == "c.utf8"), None)
        if utf8 is None:
            self.skipTest("no C.UTF-8 locale (locale -a)")
        path = os.path.join(self.tmp, "parkfee", "parkfee.1")
        with open(path, "rb") as page:
            text = page.read()
        self.assertIn(b'"User Commands"', text)
        with open(path, "wb") as page:
            page.write(text.replace(b'"User Commands"', b'"Comandos do utilizador \xe9"', 1))
        status, _, err = run("bash", ".ci/check-version", cwd=self.tmp, env={**self.env, "LC_ALL": utf8})
        self.assertEqual((status, err), (0, ""))


if __name__ == "__main__":
    unittest.main()
