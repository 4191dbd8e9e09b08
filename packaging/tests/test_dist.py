#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/dist's refusals before it builds anything, in a git repository made of a copy of the
source: a tracked file changed since the last commit, and a signing key asked for on a machine
without gpg. Its tools must be here, as they are where releases are made; without them the cases
are skipped, with the line that names what is missing."""

import os
import shutil
import subprocess
import sys
import unittest

# The helper module is imported from the source tree, which is left as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from machinery import SOURCE, Tree, run  # noqa: E402


class Dist(Tree):
    def setUp(self):
        super().setUp()
        self.repo = os.path.join(self.tmp, "repo")
        shutil.copytree(SOURCE, self.repo, symlinks=True,
                        ignore=shutil.ignore_patterns(".git", "build", "node_modules", "__pycache__"))
        env = dict(os.environ, GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1",
                   GIT_CEILING_DIRECTORIES=self.tmp)
        env.pop("RELEASE_SIGNING_KEY", None)
        self.env = env
        for command in (["git", "init", "-q"], ["git", "add", "-A"],
                        ["git", "-c", "user.name=t", "-c", "user.email=t@invalid", "commit", "-qm", "x"]):
            subprocess.run(command, cwd=self.repo, env=env, check=True)

    def dist(self, env):
        return run("bash", "packaging/dist", cwd=self.repo, env=env)

    def skip_without_tools(self, err):
        if "packaging/dist: missing " in err and "gpg (gnupg)" not in err:
            self.skipTest(err.strip())

    def test_a_tracked_file_changed_since_the_commit_is_refused_before_building(self):
        with open(os.path.join(self.repo, "CHANGELOG.md"), "a", encoding="utf-8") as changelog:
            changelog.write("changed\n")
        status, out, err = self.dist(self.env)
        self.skip_without_tools(err)
        self.assertEqual(status, 1)
        self.assertIn("the tracked files differ from the last commit: commit them first", err)
        self.assertNotIn("building", out)

    def test_a_signing_key_without_gpg_is_refused_before_building(self):
        # Every command of PATH but gpg.
        bin_dir = os.path.join(self.tmp, "bin")
        os.makedirs(bin_dir)
        for folder in os.environ.get("PATH", "").split(os.pathsep):
            if not os.path.isdir(folder):
                continue
            for name in os.listdir(folder):
                target = os.path.join(bin_dir, name)
                if name != "gpg" and not os.path.lexists(target):
                    os.symlink(os.path.join(folder, name), target)
        status, out, err = self.dist(dict(self.env, PATH=bin_dir, RELEASE_SIGNING_KEY="A" * 40))
        self.skip_without_tools(err)
        self.assertEqual(status, 1)
        self.assertIn("gpg (gnupg)", err)
        self.assertNotIn("building", out)


if __name__ == "__main__":
    unittest.main()
