#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/fresh on small git trees made here, with stand-ins for what makes and enters a chroot
(mmdebstrap, unshare, chroot, mount, useradd), which run its commands on this machine with the
chroot's home folders under the made root: that it passes the README's lines and a CI that pass,
and refuses each way they can fail, saying which; that the whole of CI is told it is the trial, and
starts the next day's trial from the chroot its install step provisioned."""

import os
import shutil
import stat
import subprocess
import tempfile
import textwrap
import unittest

from gittree import ENV, git_tree

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
with open(os.path.join(TOP, ".ci", "fresh"), encoding="utf-8") as script:
    FRESH = script.read()

STANDINS = {
    # mmdebstrap [OPTION...] SUITE TARBALL MIRROR: a root of a few folders, in a tarball.
    "mmdebstrap": """\
        out=${@: -2:1}
        made=$(mktemp -d)
        mkdir -p "$made/etc/apt/apt.conf.d" "$made/home" "$made/root" "$made/var/cache/apt/archives"
        echo 13.8 >"$made/etc/debian_version"
        echo "root:x:0:0::/root:/bin/bash" >"$made/etc/passwd"
        echo made >>"$CI_CACHE/../mmdebstrap.runs"
        tar -C "$made" -cf "$out" .
        rm -rf "$made"
        """,
    "apt-get": """\
        [ "$1" = indextargets ] || exit 1
        printf '%s\\n' 'http://mirror.invalid/debian/ bookworm' 'http://mirror.invalid/debian/ trixie'
        """,
    "unshare": """\
        while [ "$1" != -- ]; do shift; done
        shift
        exec "$@"
        """,
    # chroot ROOT COMMAND...: COMMAND here, HOME under ROOT, runuser's user being this one.
    "chroot": """\
        root=$1
        shift
        [ "$1" != /usr/sbin/runuser ] || shift 4
        [ "$*" != "cat /etc/debian_version" ] || exec cat "$root/etc/debian_version"
        args=()
        for arg in "$@"; do
          case $arg in HOME=/*) arg=HOME=$root${arg#HOME=} ;; esac
          args+=("$arg")
        done
        exec "${args[@]}"
        """,
    "useradd": """\
        root=$2
        mkdir -p "$root/home/user"
        echo "user:x:$(/usr/bin/id -u):$(/usr/bin/id -g)::/home/user:/bin/bash" >>"$root/etc/passwd"
        """,
    # A chroot takes root; these stand-ins do not.
    "id": '[ "$*" = -u ] && echo 0 || exec /usr/bin/id "$@"\n',
    "mount": "exit 0\n",
    "umount": "exit 0\n",
    "mountpoint": "exit 1\n",
}

GOOD = ["echo set up", "printf 67; echo", "echo '100% tests passed'; echo 'skipped packaging.dist: missing zip'"]


def readme(lines):
    block = "\n".join(lines)
    return f"# demo\n\n## Build and test\n\n```sh\n{block}\n```\n\nMore.\n\n## Licence\n\n```sh\nnot this\n```\n"


class Fresh(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        for name, body in STANDINS.items():
            path = os.path.join(self.bin, name)
            with open(path, "w", encoding="utf-8") as out:
                out.write("#!/bin/bash\nset -e\n" + textwrap.dedent(body))
            os.chmod(path, stat.S_IRWXU)
        self.cache = os.path.join(self.tmp, "cache")

    def tree(self, lines=GOOD, run="exit 0\n"):
        tree = git_tree(self, {
            "README.md": readme(lines),
            ".ci/fresh": FRESH,
            ".ci/install": "echo 'installing: a b c'\n",
            ".ci/run": run,
            "packaging/debian-packages": "a a 12+ dev\n",
            "packaging/debian-packages-for": "cat packaging/debian-packages\n",
        })
        subprocess.run(["git", "-C", tree, "-c", "user.name=t", "-c", "user.email=t@t.invalid", "commit", "-qm", "t"],
                       check=True, env=ENV)
        return tree

    def fresh(self, tree, trial, suite="trixie"):
        env = dict(ENV, PATH=f"{self.bin}:{os.environ['PATH']}", CI_CACHE=self.cache, TMPDIR=self.tmp)
        env.pop("NODE_EXTRA_CA_CERTS", None)
        env.pop("FRESH_NAMESPACE", None)
        return subprocess.run(["bash", os.path.join(tree, ".ci", "fresh"), trial, suite], capture_output=True,
                              text=True, timeout=60, check=False, env=env)

    def test_the_readmes_lines_that_pass_pass_and_are_shown_as_typed(self):
        done = self.fresh(self.tree(), "readme")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertIn("a fresh trixie minbase (Debian 13.8) from http://mirror.invalid/debian/\n", done.stdout)
        for line in GOOD:
            self.assertIn(f"$ {line}\n", done.stdout)
        self.assertIn("100% tests passed\n", done.stdout)

    def test_each_way_the_readmes_lines_fail_is_refused_saying_which(self):
        cases = (
            ("two lines", GOOD[:2], "holds 2 lines in its sh block"),
            ("a set-up that fails", ["false", *GOOD[1:]], "the README's set-up line failed on trixie"),
            ("a run that fails", [GOOD[0], "exit 3", GOOD[2]], "the README's build-and-run line failed on trixie"),
            ("a run that prints another answer", [GOOD[0], "printf 960; echo", GOOD[2]], "printed no 67 on trixie"),
            ("a run whose answer only begins with 67", [GOOD[0], "printf 670; echo", GOOD[2]],
             "printed no 67 on trixie"),
            ("tests that fail", [*GOOD[:2], "echo '99% tests passed'; exit 8"],
             "the README's test command failed on trixie (8)"),
            ("a skip without its reason", [*GOOD[:2], "echo 'skipped 1 test, such as x: no reason given'"],
             "tests skipped on trixie without saying why"),
        )
        for name, lines, said in cases:
            with self.subTest(name):
                done = self.fresh(self.tree(lines), "readme")
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(said, done.stderr)

    def test_the_whole_of_ci_runs_as_the_trial_and_its_status_is_ci(self):
        tree = self.tree(run='[ "$CI" = true ] && [ "$CI_FRESH" = trixie ] && echo "inner run"\n')
        done = self.fresh(tree, "ci")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertIn("CI's install step installed 3 packages\ninner run\n", done.stdout)
        failing = self.fresh(self.tree(run="exit 4\n"), "ci")
        self.assertEqual(failing.returncode, 1, failing.stdout)
        self.assertIn("CI failed on a fresh trixie", failing.stderr)

    def test_the_days_minbase_and_provisioned_chroot_are_made_once(self):
        tree = self.tree()
        said = []
        for _ in range(2):
            said.append(self.fresh(tree, "ci").stdout)
            self.assertEqual(self.fresh(tree, "readme").returncode, 0)
        self.assertIn("CI's install step installed 3 packages\n", said[0])
        self.assertNotIn("install step", said[1])
        with open(os.path.join(self.tmp, "mmdebstrap.runs"), encoding="utf-8") as runs:
            self.assertEqual(runs.read(), "made\n")
        installs = [name for name in os.listdir(self.cache) if "-ci-" in name]
        self.assertEqual(len(installs), 1, os.listdir(self.cache))

    def test_a_trial_leaves_no_folder_behind(self):
        self.fresh(self.tree(), "readme")
        self.assertEqual([name for name in os.listdir(self.tmp) if name.startswith("fresh-")], [])


if __name__ == "__main__":
    unittest.main()
