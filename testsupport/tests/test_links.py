#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/links on small git trees of Markdown documents made here: what it passes, what it reports
broken, and that it names each broken link."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

from gittree import ENV, git_tree

LINKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "links")

GUIDE = textwrap.dedent("""\
    # The guide

    ## Build-time tools

    Text.

    ```sh
    # make it
    make
    ```

    ## Signing, sums & notices
    """)


class Links(unittest.TestCase):
    def check(self, documents):
        """Runs the checker on a git tree holding `documents` (path: text); gives its run."""
        tree = git_tree(self, documents)
        return subprocess.run([sys.executable, LINKS, tree], capture_output=True, text=True, timeout=60,
                              check=False, env=ENV)

    def test_valid_links_pass(self):
        run = self.check({
            "GUIDE.md": GUIDE,
            "README.md": textwrap.dedent("""\
                # Read me

                See [the tools](GUIDE.md#build-time-tools), [signing](GUIDE.md#signing-sums--notices),
                [the top](#read-me), [the guide](GUIDE.md), [back](docs/../README.md) and
                [the web](https://example.com/none.md).

                ```
                [not a link](nowhere.md)
                ```
                """),
            "docs/NOTES.md": "# Notes\n\n[Up](../GUIDE.md#the-guide)\n",
        })
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(run.stdout, "3 documents, no broken links\n")

    def test_missing_file_is_named(self):
        run = self.check({"README.md": "# Read me\n\n[gone](docs/GONE.md)\n"})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, "README.md: docs/GONE.md: no docs/GONE.md\n1 documents, 1 broken links\n")

    def test_missing_heading_is_named(self):
        run = self.check({"GUIDE.md": GUIDE, "README.md": "# Read me\n\n[tools](GUIDE.md#tools)\n[own](#none)\n"})
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines(), ["README.md: GUIDE.md#tools: no heading for #tools in GUIDE.md",
                                                   "README.md: #none: no heading for #none in README.md",
                                                   "2 documents, 2 broken links"])

    def test_a_comment_in_a_code_block_is_no_heading(self):
        run = self.check({"GUIDE.md": GUIDE, "README.md": "# Read me\n\n[make](GUIDE.md#make-it)\n"})
        self.assertEqual(run.returncode, 1)
        self.assertIn("README.md: GUIDE.md#make-it: no heading for #make-it in GUIDE.md\n", run.stdout)

    def test_each_kind_of_link_passes_and_its_broken_twin_is_named(self):
        release = "# Releases\n\n## Version 1.0.0 (2026-01-05)\n\n## What's new?\n"
        for good, broken, why in (
                ("mailto:dev@example.com", "mailto/dev@example.com", "no mailto/dev@example.com"),
                ("docs", "doc", "no doc"),
                ("docs/", "doc/", "no doc"),
                ("docs/../docs", "docs/../doc", "no doc"),
                # Dots and other punctuation are dropped from an anchor, as GitHub drops them.
                ("RELEASES.md#version-100-2026-01-05", "RELEASES.md#version-1.0.0-2026-01-05",
                 "no heading for #version-1.0.0-2026-01-05 in RELEASES.md"),
                ("RELEASES.md#whats-new", "RELEASES.md#what's-new", "no heading for #what's-new in RELEASES.md")):
            for target, report in ((good, None), (broken, f"README.md: {broken}: {why}")):
                with self.subTest(target=target):
                    run = self.check({"RELEASES.md": release, "docs/NOTES.md": "# Notes\n",
                                      "README.md": f"# Read me\n\n[it]({target})\n"})
                    want = [report, "3 documents, 1 broken links"] if report else ["3 documents, no broken links"]
                    self.assertEqual(run.stdout.splitlines(), want)
                    self.assertEqual(run.returncode, 1 if report else 0)

    def test_a_file_or_folder_that_git_does_not_track_is_named(self):
        tree = git_tree(self, {"README.md": "# Read me\n\n[a](NEW.md) [b](docs/NEW.md) [c](build) [d](build/)\n"
                                            "[e](docs/NOTES.md) [f](docs#notes)\n",
                               "docs/NOTES.md": "# Notes\n"})
        os.makedirs(os.path.join(tree, "build"))
        for path in ("NEW.md", "docs/NEW.md", "build/log.md"):
            with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
                out.write("# Notes\n")
        run = subprocess.run([sys.executable, LINKS, tree], capture_output=True, text=True, timeout=60,
                             check=False, env=ENV)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines(), ["README.md: NEW.md: no NEW.md", "README.md: docs/NEW.md: no docs/NEW.md",
                                                   "README.md: build: no build", "README.md: build/: no build",
                                                   "README.md: docs#notes: no heading for #notes in docs",
                                                   "2 documents, 5 broken links"])

    def test_usage_error(self):
        run = subprocess.run([sys.executable, LINKS, "a", "b"], capture_output=True, text=True, timeout=60,
                             check=False)
        self.assertEqual(run.returncode, 2)
        self.assertIn("usage: python3 .ci/links [FOLDER]", run.stderr)

    def test_a_folder_outside_git_is_named_in_one_line(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        run = subprocess.run([sys.executable, LINKS, folder], capture_output=True, text=True, timeout=60,
                             check=False, env={**ENV, "GIT_CEILING_DIRECTORIES": os.path.dirname(folder)})
        self.assertEqual(run.returncode, 2)
        self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
        self.assertIn(f"{folder} is not a git work tree", run.stderr)


if __name__ == "__main__":
    unittest.main()
