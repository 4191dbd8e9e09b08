#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/fresh on small git trees made here, with stand-ins for what makes and enters a chroot
(mmdebstrap, unshare, chroot, mount, useradd), which note how they were called and run the
chroot's commands on this machine, with its home folders under the made root (FAKE_ROOT names it
to them): that it passes the README's lines and a CI that pass, as a user would type them and in a
clean environment, and refuses each way they can fail, saying which with the end of what failed;
that the whole of CI is told it is the trial, with the machine's trust for npm; that the day's
minbase and provisioned chroot are made once, older days' removed, and every mount undone."""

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
    # mmdebstrap [OPTION...] SUITE TARBALL MIRROR: a root of a few folders, in a tarball; slow
    # enough that two trials side by side would both make it, but for the lock.
    "mmdebstrap": """\
        [ -z "${MMDEBSTRAP_FAILS:-}" ] || exit 1
        out=${@: -2:1}
        made=$(mktemp -d)
        mkdir -p "$made/etc/apt/apt.conf.d" "$made/home" "$made/root" "$made/var/cache/apt" "$made/dev/shm"
        echo 13.8 >"$made/etc/debian_version"
        echo "root:x:0:0::/root:/bin/bash" >"$made/etc/passwd"
        echo "$*" >>"$STANDIN_LOG.mmdebstrap"
        sleep 1
        tar -C "$made" -cf "$out" .
        rm -rf "$made"
        """,
    "apt-get": """\
        [ "$1" = indextargets ] || exit 1
        [ -n "${APT_HAS_NO_INDEX:-}" ] || printf '%s\\n' 'http://mirror.invalid/debian/ bookworm' 'http://mirror.invalid/debian/ trixie'
        """,
    "npm": '[ -z "${NPM_FAILS:-}" ] && [ "$*" = "config get cafile" ] && echo "${NPM_CAFILE:-null}"\n',
    "unshare": """\
        echo "$*" >>"$STANDIN_LOG.unshare"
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
          [ "$arg" != -i ] || args+=("FAKE_ROOT=$root")
        done
        exec "${args[@]}"
        """,
    # The user is another than this one where this one may give files away.
    "useradd": """\
        echo "$*" >>"$STANDIN_LOG.useradd"
        root=$2
        mkdir -p "$root/home/user"
        uid=$(/usr/bin/id -u) gid=$(/usr/bin/id -g)
        [ "$uid" -ne 0 ] || uid=4242 gid=4242
        echo "user:x:$uid:$gid::/home/user:/bin/bash" >>"$root/etc/passwd"
        """,
    "id": '[ "$*" = -u ] && echo "${STANDIN_UID:-0}" || exec /usr/bin/id "$@"\n',
    "mount": """\
        [ -d "${@: -1}" ] || { echo "mount: no folder ${@: -1}" >&2; exit 32; }
        echo "$*" >>"$STANDIN_LOG.mount"
        """,
    "mountpoint": 'grep -q " $2$" "$STANDIN_LOG.mount" 2>/dev/null\n',
    "umount": 'echo "${@: -1}" >>"$STANDIN_LOG.umount"\n',
}

# What each line checks of where a user's lines run: as root with the answer to apt's question,
# the tests as the user in their clone, each in a clean environment.
SETUP = ('grep -qx \'APT::Get::Assume-Yes "true";\' "$FAKE_ROOT/etc/apt/apt.conf.d/90fresh-yes" && '
         '[ "$HOME" = "$FAKE_ROOT/root" ] && [ "$DEBIAN_FRONTEND" = noninteractive ] && '
         '[ -z "${LEAKED:-}" ] && cmp -s /etc/resolv.conf "$FAKE_ROOT/etc/resolv.conf" && echo set up')
RUN = ('[ "$PWD" = "$FAKE_ROOT/home/user/src" ] && [ "$USER" = user ] && [ -z "${LEAKED:-}" ] && '
       'echo "owner $(stat -c %u .)" >&2 && printf 67; echo')
TEST = "echo '100% tests passed'; echo 'skipped packaging.dist: missing zip'"
GOOD = [SETUP, RUN, TEST]


def readme(lines):
    block = "\n".join(lines)
    return f"# demo\n\n## Build and test\n\n```sh\n{block}\n```\n\nMore.\n\n## Licence\n\n```sh\nnot this\n```\n"


def numbered(count, then, to=""):
    """A line that prints COUNT numbered lines (TO: >&2 to standard error), then does THEN."""
    return f"for i in $(seq {count}); do echo line $i {to}; done; {then}"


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
        self.log = os.path.join(self.tmp, "log")
        self.ca = os.path.join(self.tmp, "ca.crt")
        with open(self.ca, "w", encoding="utf-8") as out:
            out.write("the machine's trust\n")

    def tree(self, lines=GOOD, run="exit 0\n", install="[ -z \"${LEAKED:-}\" ] && echo 'installing: a b c'\n"):
        tree = git_tree(self, {
            "README.md": readme(lines),
            ".ci/fresh": FRESH,
            ".ci/install": install,
            ".ci/run": run,
            "packaging/debian-packages": "a a 12+ dev\n",
            "packaging/debian-packages-for": "cat packaging/debian-packages\n",
        })
        subprocess.run(["git", "-C", tree, "-c", "user.name=t", "-c", "user.email=t@t.invalid", "commit", "-qm", "t"],
                       check=True, env=ENV)
        return tree

    def environment(self, **changes):
        env = dict(ENV, PATH=f"{self.bin}:{os.environ['PATH']}", CI_CACHE=self.cache, TMPDIR=self.tmp,
                   STANDIN_LOG=self.log, LEAKED="yes")
        for name in ("NODE_EXTRA_CA_CERTS", "FRESH_NAMESPACE", "CI_FRESH"):
            env.pop(name, None)
        env.update(changes)
        return env

    def fresh(self, tree, trial, suite="trixie", args=None, **changes):
        return subprocess.run(["bash", os.path.join(tree, ".ci", "fresh"), *(args or [trial, suite])],
                              capture_output=True, text=True, timeout=60, check=False,
                              env=self.environment(**changes))

    def noted(self, standin):
        try:
            with open(f"{self.log}.{standin}", encoding="utf-8") as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def test_the_readmes_lines_that_pass_pass_as_typed_in_a_clean_environment(self):
        tree = self.tree()
        done = self.fresh(tree, "readme")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(done.stdout, "a fresh trixie minbase (Debian 13.8) from http://mirror.invalid/debian/\n"
                         f"$ {SETUP}\n$ {RUN}\n67\n$ {TEST}\n100% tests passed\nskipped packaging.dist: missing zip\n")
        self.assertEqual(self.noted("mmdebstrap"),
                         [f"--quiet --format=tar --variant=minbase --components=main trixie "
                          f"{self.cache}/trixie-{self.today()}.tar.new http://mirror.invalid/debian/"])
        self.assertEqual(self.noted("unshare"),
                         [f"--mount --propagation private -- env FRESH_NAMESPACE=1 bash {tree}/.ci/fresh readme trixie"])
        root = self.noted("useradd")[0].split()[1]
        self.assertEqual(self.noted("useradd"), [f"--root {root} --create-home --shell /bin/bash user"])

    def test_the_users_lines_run_in_a_clone_the_user_owns(self):
        uid = 4242 if os.geteuid() == 0 else os.geteuid()
        tree = self.tree([SETUP, 'echo "owner $(stat -c %u .)" >&2; exit 1', TEST])
        done = self.fresh(tree, "readme")
        self.assertIn(f"owner {uid}\n", done.stdout + done.stderr)

    def test_a_test_command_that_prints_no_summary_passes(self):
        done = self.fresh(self.tree([SETUP, RUN, "true"]), "readme")
        self.assertEqual((done.returncode, done.stderr), (0, ""))

    def test_each_way_the_readmes_lines_fail_is_refused_saying_which(self):
        cases = (
            ("two lines", GOOD[:2], "holds 2 lines in its sh block"),
            ("a set-up that fails", ["false", *GOOD[1:]], "the README's set-up line failed on trixie"),
            ("a run that fails", [SETUP, "exit 3", TEST], "the README's build-and-run line failed on trixie"),
            ("a run that prints another answer", [SETUP, "printf 960; echo", TEST], "printed no 67 on trixie"),
            ("a run whose answer only begins with 67", [SETUP, "printf 670; echo", TEST], "printed no 67 on trixie"),
            ("tests that fail", [SETUP, RUN, "echo '99% tests passed'; exit 8"],
             "the README's test command failed on trixie (8)"),
            ("a skip without its reason", [SETUP, RUN, "echo 'skipped 1 test, such as x: no reason given'"],
             "tests skipped on trixie without saying why"),
        )
        for name, lines, said in cases:
            with self.subTest(name):
                done = self.fresh(self.tree(lines), "readme")
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(said, done.stderr)

    def test_a_failure_shows_the_end_of_what_failed(self):
        cases = (
            ("the set-up", [numbered(40, "false", ">&2"), RUN, TEST], 11),
            ("the run", [SETUP, numbered(40, "false", ">&2"), TEST], 11),
            ("the run's answer", [SETUP, numbered(40, "true"), TEST], 36),
            ("the tests", [SETUP, RUN, numbered(80, "false", ">&2")], 21),
        )
        for name, lines, first in cases:
            with self.subTest(name):
                done = self.fresh(self.tree(lines), "readme")
                said = done.stdout + done.stderr
                self.assertIn(f"line {first}\n", said)
                self.assertNotIn(f"line {first - 1}\n", said)
        done = self.fresh(self.tree(install=numbered(40, "false", ">&2")), "ci")
        self.assertIn("CI's install step failed on a fresh trixie", done.stderr)
        self.assertIn("line 11\n", done.stdout)
        self.assertNotIn("line 10\n", done.stdout)

    def test_what_a_trial_cannot_start_without_is_refused_saying_so(self):
        tree = self.tree()
        blocker = os.path.join(self.tmp, "a-file")
        with open(blocker, "w", encoding="utf-8"):
            pass
        cases = (
            ("no arguments", {"args": ["readme"]}, 2, "usage: "),
            ("an unknown trial", {"args": ["other", "trixie"]}, 2, "usage: "),
            ("a suite that is no codename", {"args": ["readme", "../x"]}, 2, "usage: "),
            ("a suite that only begins as a codename", {"args": ["readme", "trixie/x"]}, 2, "usage: "),
            ("an empty suite", {"args": ["readme", ""]}, 2, "usage: "),
            ("a trial that only ends as one", {"args": ["xci", "trixie"]}, 2, "usage: "),
            ("a trial that only begins as one", {"args": ["readmex", "trixie"]}, 2, "usage: "),
            ("three arguments", {"args": ["readme", "trixie", "more"]}, 2, "usage: "),
            ("no mmdebstrap", {"PATH": self.without_mmdebstrap()}, 1, "no mmdebstrap: install it"),
            ("not root", {"STANDIN_UID": "1000"}, 1, "a chroot takes root"),
            ("no index of the machine's Debian", {"APT_HAS_NO_INDEX": "1"}, 1, "has no index of"),
            ("mmdebstrap failing", {"MMDEBSTRAP_FAILS": "1"}, 1,
             "mmdebstrap could not make a trixie minbase from http://mirror.invalid/debian/"),
            ("a cache that cannot be made", {"CI_CACHE": os.path.join(blocker, "cache")}, 1, "mkdir"),
        )
        for name, changes, status, said in cases:
            with self.subTest(name):
                done = self.fresh(tree, "readme", **changes)
                self.assertEqual(done.returncode, status, done.stdout)
                self.assertIn(said, done.stderr)
                self.assertNotIn("a fresh trixie", done.stdout)

    def test_the_whole_of_ci_runs_as_the_trial_and_its_status_is_ci(self):
        tree = self.tree(run='[ "$CI" = true ] && [ "$CI_FRESH" = trixie ] && [ -z "${LEAKED:-}" ] && echo "inner run"\n')
        done = self.fresh(tree, "ci")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertIn("CI's install step installed 3 packages\ninner run\n", done.stdout)
        failing = self.fresh(self.tree(run="exit 4\n"), "ci")
        self.assertEqual(failing.returncode, 1, failing.stdout)
        self.assertIn("CI failed on a fresh trixie", failing.stderr)

    def test_the_machines_trust_for_npm_is_carried_in(self):
        run = ('echo "trust: ${NODE_EXTRA_CA_CERTS:-none} ${LEAKED:-}"; '
               '[ -z "${NODE_EXTRA_CA_CERTS:-}" ] || cat "$FAKE_ROOT$NODE_EXTRA_CA_CERTS"\n')
        cases = (
            ("NODE_EXTRA_CA_CERTS", {"NODE_EXTRA_CA_CERTS": self.ca}, True),
            ("npm's cafile", {"NPM_CAFILE": self.ca}, True),
            ("neither", {"carried": "LEAKED=yes"}, False),
            ("npm failing", {"NPM_FAILS": "1"}, False),
            ("a file that is not there", {"NODE_EXTRA_CA_CERTS": self.ca + ".gone"}, False),
        )
        for name, changes, carried in cases:
            with self.subTest(name):
                done = self.fresh(self.tree(run=run), "ci", **changes)
                self.assertEqual(done.returncode, 0, done.stderr)
                if carried:
                    self.assertIn("trust: /usr/local/share/fresh/ca.crt \nthe machine's trust\n", done.stdout)
                else:
                    self.assertIn("trust: none \n", done.stdout)

    def test_the_days_minbase_and_provisioned_chroot_are_made_once_and_older_days_removed(self):
        os.makedirs(self.cache)
        self.touch("trixie-20000101.tar", "bookworm-20000101.tar")
        tree = self.tree()
        self.assertEqual(self.fresh(tree, "readme").returncode, 0)
        self.assertFalse(os.path.exists(os.path.join(self.cache, "trixie-20000101.tar")))
        # The day's minbase is there: an older day's provisioned chroot goes when today's is made.
        self.touch("trixie-20000101-ci-0123456789abcdef.tar")
        said = [self.fresh(tree, "ci").stdout for _ in range(2)]
        self.assertEqual(self.fresh(tree, "readme").returncode, 0)
        self.assertEqual(len(self.noted("mmdebstrap")), 1)
        self.assertIn("CI's install step installed 3 packages\n", said[0])
        self.assertNotIn("install step", said[1])
        kept = sorted(name for name in os.listdir(self.cache) if name.endswith(".tar"))
        self.assertEqual([name for name in kept if "2000" in name], ["bookworm-20000101.tar"])
        self.assertEqual(len(kept), 3, kept)

    def touch(self, *names):
        for name in names:
            with open(os.path.join(self.cache, name), "w", encoding="utf-8"):
                pass

    def test_trials_side_by_side_make_the_days_minbase_once(self):
        tree = self.tree()
        trials = [subprocess.Popen(["bash", os.path.join(tree, ".ci", "fresh"), "readme", "trixie"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.environment())
                  for _ in range(2)]
        self.assertEqual([trial.wait(timeout=60) for trial in trials], [0, 0])
        self.assertEqual(len(self.noted("mmdebstrap")), 1)

    def test_each_mount_is_made_where_it_belongs_and_undone(self):
        self.assertEqual(self.fresh(self.tree(), "readme").returncode, 0)
        mounts = self.noted("mount")
        root = mounts[0].split()[-1][: -len("/proc")]
        self.assertEqual(mounts, [f"-t proc proc {root}/proc", f"--rbind /sys {root}/sys", f"--rbind /dev {root}/dev",
                                  f"-t tmpfs -o mode=1777 tmpfs {root}/dev/shm",
                                  f"--bind {self.cache}/apt-trixie-readme {root}/var/cache/apt/archives"])
        self.assertEqual(sorted(self.noted("umount")), sorted(mount.split()[-1] for mount in mounts))
        self.assertFalse(os.path.exists(root))

    def test_inside_its_namespace_a_trial_makes_no_other(self):
        done = self.fresh(self.tree(), "readme", FRESH_NAMESPACE="1")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.noted("unshare"), [])

    def test_a_trial_leaves_no_folder_behind(self):
        self.fresh(self.tree(), "readme")
        self.assertEqual([name for name in os.listdir(self.tmp) if name.startswith("fresh-")], [])

    def without_mmdebstrap(self):
        """A PATH of what the script needs before it asks for mmdebstrap."""
        folder = os.path.join(self.tmp, "without")
        os.makedirs(folder, exist_ok=True)
        for tool in ("dirname", "bash", "env"):
            if not os.path.exists(os.path.join(folder, tool)):
                os.symlink(shutil.which(tool), os.path.join(folder, tool))
        return folder

    @staticmethod
    def today():
        return subprocess.run(["date", "-u", "+%Y%m%d"], capture_output=True, text=True, check=True).stdout.strip()


if __name__ == "__main__":
    unittest.main()
