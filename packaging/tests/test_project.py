#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/project, which every step of a release asks for the project's version, addresses and
the release's time, on a small tree of its own: the time is SOURCE_DATE_EPOCH, else the tree's own
last commit, else its changelog, and never another repository's around it."""

import os
import shutil
import sys
import unittest

# The helper modules are imported from the source tree, which is left as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from checkout import commit_all, git_env  # noqa: E402
from machinery import SOURCE, Tree, run  # noqa: E402

CMAKELISTS = """cmake_minimum_required(VERSION 3.25)
project(x-y
        VERSION 2.3.4
        DESCRIPTION "a test"
        HOMEPAGE_URL "https://example.org/x-y"
        LANGUAGES CXX)
set(CPACK_PACKAGE_CONTACT "X developers <x@example.org>")
"""
# Fri, 02 Jan 2004 03:04:05 +0000
CHANGELOG_TIME = "1073012645"
CHANGELOG = """x-y (2.3.4) unstable; urgency=medium

  * A release.

 -- X developers <x@example.org>  Fri, 02 Jan 2004 03:04:05 +0000
"""
OWN_COMMIT = "1500000000"
FOREIGN_COMMIT = "978307200"  # 2001-01-01, a packaging repository's last commit


class Project(Tree):
    def tree(self, where):
        """The tree at WHERE: packaging/project, a CMakeLists.txt and a changelog."""
        root = os.path.join(self.tmp, where)
        os.makedirs(os.path.join(root, "packaging", "deb"))
        shutil.copy(os.path.join(SOURCE, "packaging", "project"), os.path.join(root, "packaging"))
        self.write(os.path.join(where, "CMakeLists.txt"), CMAKELISTS)
        self.write(os.path.join(where, "packaging", "deb", "changelog"), CHANGELOG)
        return root

    def project(self, root, what, **env):
        environment = git_env(self.tmp, **env)
        environment.pop("SOURCE_DATE_EPOCH", None)
        environment.update(env)
        return run("bash", os.path.join(root, "packaging", "project"), what, env=environment, cwd=self.tmp)

    def test_the_time_is_the_trees_own_and_no_other_repositorys(self):
        env = git_env(self.tmp)

        def own_checkout():
            root = self.tree("own")
            commit_all(root, env, OWN_COMMIT)
            return root

        def own_through_a_link():
            root = own_checkout()
            os.symlink(root, os.path.join(self.tmp, "link"))
            return os.path.join(self.tmp, "link")

        def inside_a_foreign_repository():
            root = self.tree("packaging-repo/upstream/x-y-2.3.4")
            commit_all(os.path.join(self.tmp, "packaging-repo"), env, FOREIGN_COMMIT)
            return root

        cases = [
            ("SOURCE_DATE_EPOCH set, in its own checkout", own_checkout, {"SOURCE_DATE_EPOCH": "42"}, "42"),
            ("its own checkout", own_checkout, {}, OWN_COMMIT),
            ("its own checkout through a symbolic link", own_through_a_link, {}, OWN_COMMIT),
            ("inside a foreign repository", inside_a_foreign_repository, {}, CHANGELOG_TIME),
            ("no git repository at all", lambda: self.tree("plain"), {}, CHANGELOG_TIME),
        ]
        for case, make, extra, want in cases:
            with self.subTest(case):
                self.setUp()
                self.assertEqual(self.project(make(), "time", **extra), (0, want + "\n", ""))

    def test_a_time_that_is_no_number_is_refused_in_one_line(self):
        root = self.tree("plain")
        for given in ("yesterday", "1700000000x", "x1700000000", "17 00"):
            with self.subTest(given):
                status, out, err = self.project(root, "time", SOURCE_DATE_EPOCH=given)
                self.assertEqual((status, out), (1, ""))
                self.assertRegex(err, rf"^\S*packaging/project: the release's time is {given}, not a number of "
                                      r"seconds \(SOURCE_DATE_EPOCH\)\n$")

    def test_the_facts_are_read_from_cmakelists(self):
        root = self.tree("plain")
        for what, want in [("name", "x-y"), ("version", "2.3.4"), ("homepage", "https://example.org/x-y"),
                           ("contact", "X developers <x@example.org>")]:
            with self.subTest(what):
                self.assertEqual(self.project(root, what), (0, want + "\n", ""))
        for name, changed in (("none", CMAKELISTS.replace("        VERSION 2.3.4\n", "")),
                              ("two", CMAKELISTS.replace("        VERSION 2.3.4\n",
                                                         "        VERSION 2.3.4\n        VERSION 2.3.5\n"))):
            with self.subTest(versions=name):
                self.write("plain/CMakeLists.txt", changed)
                status, out, err = self.project(root, "version")
                self.assertEqual((status, out), (1, ""))
                self.assertIn("CMakeLists.txt gives no single project(VERSION)", err)

    def test_a_tree_without_its_cmakelists_is_refused_in_one_line_naming_it(self):
        root = self.tree("plain")
        os.remove(os.path.join(root, "CMakeLists.txt"))
        for what in "name", "version", "homepage", "contact":
            with self.subTest(what):
                status, out, err = self.project(root, what, LC_ALL="C")
                self.assertNotEqual(status, 0)
                self.assertEqual(out, "")
                self.assertRegex(err, r"^[^\n]*CMakeLists.txt: No such file or directory\n$")

    def test_a_tree_that_nothing_dates_is_refused_in_one_line(self):
        root = self.tree("plain")
        os.remove(os.path.join(root, "packaging", "deb", "changelog"))
        status, out, err = self.project(root, "time")
        self.assertEqual((status, out), (1, ""))
        self.assertRegex(err, r"^\S*packaging/project: no SOURCE_DATE_EPOCH, no commit of this tree and no date in "
                              r"packaging/deb/changelog\n$")

    def test_a_question_it_does_not_know_is_answered_with_its_usage(self):
        root = self.tree("plain")
        for arguments in [(), ("release",), ("",)]:
            with self.subTest(arguments):
                status, out, err = run("bash", os.path.join(root, "packaging", "project"), *arguments,
                                       env=git_env(self.tmp), cwd=self.tmp)
                self.assertEqual((status, out), (2, ""))
                self.assertRegex(err, r"^usage: \S*packaging/project name\|version\|homepage\|contact\|time\n$")


if __name__ == "__main__":
    unittest.main()
