#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/dist in a git repository made of a copy of the source: its refusals before it builds
anything (a tracked file changed since the last commit, a signing key without gpg, and a signed
release that is not ready to publish), a checkout reached through a symbolic link, and a failing
build, which must stop the others, compilers and all, and be shown. Its tools must be here, as
they are where releases are made; without them the cases are skipped, with the line that names
what is missing."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

# The helper modules are imported from the source tree, which is left as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from checkout import commit_all, git, git_env  # noqa: E402
from machinery import SOURCE, Tree, run  # noqa: E402

# A key that no keyring holds: a release that gets as far as signing stops there, at its trial
# signature, before it fetches or builds anything.
UNKNOWN_KEY = "A" * 40
CANNOT_SIGN = f"packaging/dist: RELEASE_SIGNING_KEY={UNKNOWN_KEY} cannot sign"
PLACEHOLDERS = "a signed release ships no placeholder, and this one would: "

# Stands for cmake in the failing build's case: each workflow starts a child that would run for
# minutes, as a compiler would, and records its process id; one workflow fails soon, as a build
# whose compiler stops does, printing what ninja prints.
FAKE_CMAKE = """#!/usr/bin/env bash
preset=$3
if [ "$preset" = static-i686 ]; then
  sleep 1
  echo "FAILED: parkfee/CMakeFiles/parkfee.dir/parkfee.cpp.o"
  echo "ninja: build stopped: subcommand failed."
  exit 1
fi
sleep 300 &
echo $! >"$CHILDREN/$preset"
wait
"""


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class Dist(Tree):
    def setUp(self):
        super().setUp()
        self.repo = os.path.join(self.tmp, "repo")
        shutil.copytree(SOURCE, self.repo, symlinks=True,
                        ignore=shutil.ignore_patterns(".git", "build", "node_modules", "__pycache__"))
        self.env = git_env(self.tmp)
        for variable in "RELEASE_SIGNING_KEY", "RELEASE_REHEARSAL":
            self.env.pop(variable, None)
        commit_all(self.repo, self.env)

    def dist(self, env=None, cwd=None):
        return run("bash", "packaging/dist", cwd=cwd or self.repo, env=env or self.env)

    def skip_without_tools(self, err):
        if "packaging/dist: missing " in err and "gpg (gnupg)" not in err:
            self.skipTest(err.strip())

    def edit(self, path, pattern, replacement):
        path = os.path.join(self.repo, path)
        with open(path, encoding="utf-8") as text:
            content = text.read()
        changed = re.sub(pattern, replacement, content, count=1, flags=re.M)
        self.assertNotEqual(changed, content, f"{pattern} is not in {path}")
        with open(path, "w", encoding="utf-8") as text:
            text.write(changed)

    def test_a_tracked_file_changed_since_the_commit_is_refused_before_building(self):
        with open(os.path.join(self.repo, "CHANGELOG.md"), "a", encoding="utf-8") as changelog:
            changelog.write("changed\n")
        status, out, err = self.dist()
        self.skip_without_tools(err)
        self.assertEqual(status, 1)
        self.assertIn("the tracked files differ from the last commit: commit them first", err)
        self.assertNotIn("building", out)

    def test_a_checkout_reached_through_a_symbolic_link_is_the_checkout(self):
        link = os.path.join(self.tmp, "link")
        os.symlink(self.repo, link)
        with open(os.path.join(self.repo, "CHANGELOG.md"), "a", encoding="utf-8") as changelog:
            changelog.write("changed\n")
        for case, cwd, command in [("by the link's path", link, "packaging/dist"),
                                   ("from elsewhere", self.tmp, "link/packaging/dist")]:
            with self.subTest(case):
                status, out, err = run("bash", command, cwd=cwd, env=self.env)
                self.skip_without_tools(err)
                self.assertEqual(status, 1, err)
                self.assertNotIn("is not a git checkout", err)
                self.assertIn("the tracked files differ from the last commit", err)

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
        status, out, err = self.dist(dict(self.env, PATH=bin_dir, RELEASE_SIGNING_KEY=UNKNOWN_KEY))
        self.skip_without_tools(err)
        self.assertEqual(status, 1)
        self.assertIn("gpg (gnupg)", err)
        self.assertNotIn("building", out)

    def make_ready(self):
        """The copy as a release to publish: its version's CHANGELOG.md section dated, real
        addresses, no placeholder in the documents, the commit tagged vVERSION. Returns VERSION."""
        version = run("bash", "packaging/project", "version", cwd=self.repo)[1].strip()
        self.edit("CHANGELOG.md", r"^## .*\n", f"## {version} (2027-01-02)\n\n- A change.\n\n## 0.9.0 (2026-01-01)\n")
        self.edit("CMakeLists.txt", r'^(set\(CPACK_PACKAGE_CONTACT ")[^"]*', r"\1X developers <x@example.org>")
        self.edit("CMakeLists.txt", r'^( *HOMEPAGE_URL ")[^"]*', r"\1https://example.org/x")
        for document in "README.md", "INSTALL.md":
            with open(os.path.join(self.repo, document), encoding="utf-8") as text:
                content = text.read()
            content = content.replace("URL-OF-THE-REPOSITORY", "https://example.org/x")
            content = content.replace("FINGERPRINT", "0123456789ABCDEF0123456789ABCDEF01234567")
            with open(os.path.join(self.repo, document), "w", encoding="utf-8") as text:
                text.write(content)
        commit_all(self.repo, self.env)
        git(self.repo, self.env, "tag", f"v{version}")
        return version

    def test_a_signed_release_not_ready_to_publish_is_refused_in_one_line_each(self):
        def retag(tag):
            git(self.repo, self.env, "tag", "-d", f"v{version}")
            if tag:
                git(self.repo, self.env, "tag", tag)

        def change(path, pattern, replacement):
            def plant():
                self.edit(path, pattern, replacement)
                commit_all(self.repo, self.env)
                retag(f"v{version}")
            return plant

        def append(document, text):
            def plant():
                with open(os.path.join(self.repo, document), "a", encoding="utf-8") as out:
                    out.write(text)
                commit_all(self.repo, self.env)
                retag(f"v{version}")
            return plant

        cases = [
            ("an untagged commit", lambda: retag(None),
             [r"the commit [0-9a-f]+ has no tag: a signed release is of a commit tagged v{v} \(RELEASING.md\)"]),
            ("a tag that is not the version", lambda: retag("v0.0.1"),
             [r"the commit is tagged v0.0.1, not v{v}: a signed release is of a commit tagged with the version "
              r"CMakeLists.txt gives"]),
            ("an Unreleased section on top", change("CHANGELOG.md", r"^## ", "## Unreleased\n\n- More.\n\n## "),
             [r"""CHANGELOG.md's newest section is "Unreleased", not "{v} \(YYYY-MM-DD\)": date the version's """
              r"section \(RELEASING.md\)"]),
            ("the version's section undated", change("CHANGELOG.md", r"^(## [0-9.]+) \(2027-01-02\)", r"\1"),
             [r"""CHANGELOG.md's newest section is "{v}", not "{v} \(YYYY-MM-DD\)": """]),
            ("a placeholder contact", change("CMakeLists.txt", r"x@example\.org", "x@example.invalid"),
             [PLACEHOLDERS + r"contact X developers <x@example.invalid> \(CMakeLists.txt\): set the real ones"]),
            ("a placeholder address in a document", append("README.md", "git clone URL-OF-THE-REPOSITORY\n"),
             [PLACEHOLDERS + r"URL-OF-THE-REPOSITORY \(README.md\): set the real ones"]),
            ("a key's placeholder", append("INSTALL.md", "Its fingerprint is FINGERPRINT.\n"),
             [PLACEHOLDERS + r"FINGERPRINT \(INSTALL.md\): set the real ones"]),
            ("all at once", lambda: (change("CHANGELOG.md", r"^## ", "## Unreleased\n\n## ")(),
                                     change("CMakeLists.txt", r"https://example\.org/x", "https://URL-OF-THE-REPOSITORY")(),
                                     retag(None)),
             [r"the commit [0-9a-f]+ has no tag: ", r"""CHANGELOG.md's newest section is "Unreleased", """,
              PLACEHOLDERS + r"homepage https://URL-OF-THE-REPOSITORY \(CMakeLists.txt\): set the real ones"]),
            ("ready to publish", lambda: None, []),
        ]
        for case, plant, refusals in cases:
            with self.subTest(case):
                self.setUp()
                version = self.make_ready()
                plant()
                status, out, err = self.dist(dict(self.env, RELEASE_SIGNING_KEY=UNKNOWN_KEY))
                self.skip_without_tools(err)
                self.assertEqual(status, 1)
                self.assertNotIn("building", out)
                lines = err.splitlines()
                if refusals:
                    self.assertEqual(len(lines), len(refusals), err)
                    for line, refusal in zip(lines, refusals):
                        self.assertRegex(line, "^packaging/dist: " + refusal.replace("{v}", re.escape(version)))
                else:
                    self.assertTrue(err.startswith(CANNOT_SIGN), err)

    def test_a_rehearsal_is_signed_without_being_held_to_a_published_release(self):
        status, out, err = self.dist(dict(self.env, RELEASE_SIGNING_KEY=UNKNOWN_KEY, RELEASE_REHEARSAL="yes"))
        self.skip_without_tools(err)
        self.assertEqual(status, 1)
        self.assertIn("a rehearsal: signed, but neither its tag, its CHANGELOG.md nor its addresses are checked", out)
        self.assertTrue(err.startswith(CANNOT_SIGN), err)

    def test_a_failing_build_stops_the_others_with_their_children_and_is_shown(self):
        # Nothing is fetched: riscv64's musl is taken to be there already.
        with open(os.path.join(self.repo, "cmake", "unpack-debian-package"), "w", encoding="utf-8") as fetch:
            fetch.write("exit 0\n")
        commit_all(self.repo, self.env)
        bin_dir = os.path.join(self.tmp, "bin")
        children = os.path.join(self.tmp, "children")
        os.makedirs(bin_dir)
        os.makedirs(children)
        self.write("bin/cmake", FAKE_CMAKE)
        os.chmod(os.path.join(bin_dir, "cmake"), 0o755)
        try:
            done = subprocess.run(["bash", "packaging/dist"], cwd=self.repo, capture_output=True, text=True,
                                  env=dict(self.env, PATH=bin_dir + os.pathsep + self.env["PATH"], CHILDREN=children),
                                  timeout=60, check=False)
        except subprocess.TimeoutExpired as expired:
            for preset in os.listdir(children):
                with open(os.path.join(children, preset), encoding="utf-8") as pid:
                    os.kill(int(pid.read()), signal.SIGTERM)
            self.fail(f"packaging/dist still waits 60 s after a build failed: {expired.stdout!r} {expired.stderr!r}")
        status, out, err = done.returncode, done.stdout, done.stderr
        self.skip_without_tools(err)
        self.assertEqual(status, 1)
        self.assertIn("ninja: build stopped: subcommand failed.", out)
        self.assertEqual(err, "packaging/dist: workflow static-i686 failed (1); its output is above, and in "
                              "build/logs/static-i686.log\n")
        with open(os.path.join(self.repo, "build", "logs", "static-i686.log"), encoding="utf-8") as log:
            self.assertIn("FAILED: parkfee/CMakeFiles/parkfee.dir/parkfee.cpp.o", log.read())
        started = sorted(os.listdir(children))
        self.assertIn("package", started)
        pids = {}
        for preset in started:
            with open(os.path.join(children, preset), encoding="utf-8") as pid:
                pids[preset] = int(pid.read())
        deadline = time.monotonic() + 10
        while any(alive(pid) for pid in pids.values()) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual([preset for preset, pid in pids.items() if alive(pid)], [])


if __name__ == "__main__":
    unittest.main()
