#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/dist in a git repository made of a copy of the source: its refusals before it builds
anything (a tracked file changed since the last commit, a signing key without gpg, and a signed
release that is not ready to publish), a checkout reached through a symbolic link, and a failing
build, which must stop the others, compilers and all, and be shown; then whole releases, whose
workflows fake ones stand for, to their end or ended from outside. Its tools must be here, as
they are where releases are made; without them the cases are skipped, with the line that names
what is missing. What it asks for of the machine, and where it runs, are tried on a machine of
the test's own, which needs none of them."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import time
import unittest

# The helper modules are imported from the source tree, which is left as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from checkout import commit_all, git, git_env  # noqa: E402
from machinery import ELF, SOURCE, Tree, run, tar_gz  # noqa: E402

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

# Stands for cmake in a whole release's cases: each workflow leaves in build/PRESET what the test
# made for it in MADE/PRESET, its artefacts and the records of its programs' links; where the
# test made nothing it fails, as a build does.
FAKE_WORKFLOW = """#!/usr/bin/env bash
preset=$3
echo "the workflow $preset"
if [ ! -d "$MADE/$preset" ]; then
  echo "ninja: build stopped: subcommand failed."
  exit 1
fi
mkdir -p "build/$preset"
cp -R "$MADE/$preset/." "build/$preset/"
"""

# Stands for cmake in the case of a release ended from outside: each workflow runs until it is
# ended, and then takes a moment to end, as ninja does while its compilers stop; it records its
# child, and that it ended.
FAKE_LONG_WORKFLOW = """#!/usr/bin/env bash
preset=$3
sleep 300 &
child=$!
trap 'kill $child; sleep 0.2; : >"$CHILDREN/$preset.ended"; exit 143' TERM
echo $child >"$CHILDREN/$preset"
wait
"""


def default_signals():
    for number in signal.SIGHUP, signal.SIGINT, signal.SIGTERM:
        signal.signal(number, signal.SIG_DFL)


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


# What a release's builds need, as packaging/debian-packages says it, of each kind: commands, and
# libraries (-) of this architecture and of others. Each command is named otherwise than its
# package, as ninja's is (ninja-build), so that the install line is seen to name the package.
NEEDS = """\
git          git        12+  dev release ci
pkg-a        tool-a     12+  package static
pkg-b        tool-b     12+  static
libx:arm64   -          12+  package
liby:arm64   -          12+  static
libz:armhf   -          12+  package
libw         -          12+  windows
wasm-kit     wasm-tool  12+  wasm
devtool      devtool    12+  dev
checker      checker    12+  ci
signer-pkg   signer     12+  sign
"""
# dpkg, as asked for what is installed (INSTALLED), for the machine's architecture (NATIVE) and for
# the architectures added (FOREIGN).
FAKE_DPKG_QUERY = """#!/bin/sh
for package in $INSTALLED; do
  if [ "$package" = "$3" ]; then printf 'install ok installed'; exit 0; fi
done
echo "dpkg-query: no packages found matching $3" >&2
exit 1
"""
FAKE_DPKG = """#!/bin/sh
case $1 in
  --print-architecture) [ -n "$NATIVE" ] || exit 2; echo "$NATIVE" ;;
  --print-foreign-architectures) for arch in $FOREIGN; do echo "$arch"; done ;;
  *) exit 2 ;;
esac
"""
LIBRARIES = ["libx:arm64", "liby:arm64", "libz:armhf", "libw"]
COMMANDS = ["tool-a", "tool-b", "wasm-tool", "devtool", "checker", "signer"]


class Needs(Tree):
    """packaging/dist's first steps, which need no build: the tools and libraries it asks for,
    named in one line with the command that installs them, on a machine of the test's own, whose
    PATH holds only what the case gives it and whose dpkg answers as the case says; then whether
    it runs in a git checkout of its own, whose tracked files git can tell are committed."""

    def setUp(self):
        super().setUp()
        self.bin = os.path.join(self.tmp, "bin")
        os.makedirs(self.bin)
        for tool in "bash", "dirname", "sed", "awk", "sort", "grep", "git", "realpath":
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        for name, script in [("dpkg-query", FAKE_DPKG_QUERY), ("dpkg", FAKE_DPKG)]:
            self.write(os.path.join("bin", name), script)
            os.chmod(os.path.join(self.bin, name), 0o755)
        self.write("os-release", 'VERSION_ID="12"\n')
        self.env = git_env(self.tmp, PATH=self.bin, OS_RELEASE=os.path.join(self.tmp, "os-release"),
                           INSTALLED=" ".join(LIBRARIES), NATIVE="amd64", FOREIGN="arm64 armhf")
        for variable in "RELEASE_SIGNING_KEY", "RELEASE_REHEARSAL":
            self.env.pop(variable, None)

    def tree(self, where="tree", needs=NEEDS):
        """packaging/dist at WHERE, with NEEDS as its packaging/debian-packages."""
        root = os.path.join(self.tmp, where)
        os.makedirs(os.path.join(root, "packaging"))
        for script in "dist", "debian-packages-for":
            shutil.copy(os.path.join(SOURCE, "packaging", script), os.path.join(root, "packaging"))
        self.write(os.path.join(where, "packaging", "debian-packages"), needs)
        return root

    def commands(self, *names):
        for name in names:
            self.write(os.path.join("bin", name), "#!/bin/sh\n")
            os.chmod(os.path.join(self.bin, name), 0o755)

    def dist(self, root, **env):
        return run("bash", "packaging/dist", cwd=root, env=dict(self.env, **env))

    def not_a_checkout(self, root):
        return (f"packaging/dist: {root} is not a git checkout; to make a release's files from its source archive, "
                "see \"From the source archive\" in RELEASING.md\n")

    def test_what_is_missing_is_named_in_one_line_with_how_to_install_it(self):
        install = "apt-get install --no-install-recommends"
        cases = [
            ("a command", ["tool-b", "wasm-tool", "devtool", "signer"], {},
             f"missing tool-a (pkg-a): install it with {install} pkg-a"),
            ("two commands", ["wasm-tool", "devtool", "signer"], {},
             f"missing tool-a (pkg-a), tool-b (pkg-b): install them with {install} pkg-a pkg-b"),
            ("a library of this machine's architecture", COMMANDS, {"INSTALLED": "libx:arm64 liby:arm64 libz:armhf"},
             f"missing libw: install it with {install} libw"),
            ("a library of an architecture that dpkg has", COMMANDS, {"INSTALLED": "libx:arm64 liby:arm64 libw"},
             f"missing libz:armhf: install it with {install} libz:armhf"),
            ("libraries of architectures that dpkg lacks", COMMANDS, {"INSTALLED": "libw", "FOREIGN": "i386"},
             "missing libx:arm64, liby:arm64, libz:armhf: install them with dpkg --add-architecture arm64 && "
             f"dpkg --add-architecture armhf && apt-get update && {install} libx:arm64 liby:arm64 libz:armhf"),
            ("a command and a library of an architecture that dpkg lacks", ["tool-b", "wasm-tool"],
             {"INSTALLED": "liby:arm64 libz:armhf libw", "FOREIGN": "armhf"},
             "missing tool-a (pkg-a), libx:arm64: install them with dpkg --add-architecture arm64 && "
             f"apt-get update && {install} pkg-a libx:arm64"),
            ("libraries of the machine's own architecture and of one that dpkg lacks", COMMANDS,
             {"INSTALLED": "libw", "NATIVE": "arm64", "FOREIGN": ""},
             "missing libx:arm64, liby:arm64, libz:armhf: install them with dpkg --add-architecture armhf && "
             f"apt-get update && {install} libx:arm64 liby:arm64 libz:armhf"),
            # Where dpkg cannot say, every architecture is added: adding one twice does no harm.
            ("libraries where dpkg cannot say its architectures", COMMANDS, {"INSTALLED": "libw", "NATIVE": ""},
             "missing libx:arm64, liby:arm64, libz:armhf: install them with dpkg --add-architecture arm64 && "
             f"dpkg --add-architecture armhf && apt-get update && {install} libx:arm64 liby:arm64 libz:armhf"),
            ("the signing command of a signed release", ["tool-a", "tool-b", "wasm-tool", "devtool"],
             {"RELEASE_SIGNING_KEY": "A" * 40}, f"missing signer (signer-pkg): install it with {install} signer-pkg"),
        ]
        for case, commands, env, line in cases:
            with self.subTest(case):
                self.setUp()
                root = self.tree()
                self.commands(*commands)
                self.assertEqual(self.dist(root, **env), (1, "", f"packaging/dist: {line}\n"))

    def test_what_the_release_does_not_need_is_not_asked_for(self):
        cases = [
            ("everything", NEEDS, COMMANDS, {}),
            ("everything but the developer build's and CI's tools", NEEDS, ["tool-a", "tool-b", "wasm-tool", "signer"], {}),
            ("everything but the signing command, unsigned", NEEDS, ["tool-a", "tool-b", "wasm-tool", "devtool"], {}),
            ("a list of one line", "git git 12+ release\n", [], {}),
        ]
        for case, needs, commands, env in cases:
            with self.subTest(case):
                self.setUp()
                root = self.tree(needs=needs)
                self.commands(*commands)
                self.assertEqual(self.dist(root, **env), (1, "", self.not_a_checkout(root)))

    def test_each_kind_of_build_that_a_release_makes_is_asked_for(self):
        """A row of each kind alone, its command missing: those of the release's builds are named,
        the developer build's and CI's are not."""
        signed = {"RELEASE_SIGNING_KEY": "A" * 40}
        cases = [("package", {}), ("static", {}), ("windows", {}), ("wasm", {}), ("release", {}),
                 ("sign", signed)]
        for kind, env in cases:
            with self.subTest(kind):
                self.setUp()
                root = self.tree(needs=f"git git 12+ release\nbrings-{kind} for-{kind} 12+ {kind}\n")
                self.assertEqual(self.dist(root, **env), (
                    1, "", f"packaging/dist: missing for-{kind} (brings-{kind}): install it with apt-get install "
                           f"--no-install-recommends brings-{kind}\n"))
        for kind, env in [("dev", {}), ("ci", {}), ("sign", {})]:
            with self.subTest(kind, asked=False):
                self.setUp()
                root = self.tree(needs=f"git git 12+ release\nbrings-{kind} for-{kind} 12+ {kind}\n")
                self.assertEqual(self.dist(root, **env), (1, "", self.not_a_checkout(root)))

    def test_a_list_that_names_nothing_for_a_release_is_refused(self):
        root = self.tree(needs="devtool devtool 12+ dev\n")
        self.assertEqual(self.dist(root), (1, "", "packaging/dist: packaging/debian-packages names no package\n"))

    def test_it_runs_only_in_a_checkout_of_its_own_whose_state_git_can_tell(self):
        env = git_env(self.tmp)

        # Each case makes the tree and gives what packaging/dist says of it, after what git says.
        def no_repository():
            root = self.tree()
            return root, "", self.not_a_checkout(root)

        def inside_another_repository():
            root = self.tree("outer/tree")
            commit_all(os.path.join(self.tmp, "outer"), env)
            return root, "", self.not_a_checkout(root)

        def unreadable_index():
            root = self.tree()
            commit_all(root, env)
            self.write("tree/.git/index", "not an index")
            # git's own line, in the user's language: only the file it names is the same in any.
            return (root, r"[^\n]*\.git/index[^\n]*\n",
                    "packaging/dist: git status failed, so whether the tracked files are committed is unknown\n")

        def changed():
            root = self.tree()
            commit_all(root, env)
            self.write("tree/packaging/debian-packages", NEEDS + "# changed\n")
            return root, "", "packaging/dist: the tracked files differ from the last commit: commit them first\n"

        cases = [
            ("no repository", no_repository),
            ("a folder inside another repository", inside_another_repository),
            ("a checkout whose index git cannot read", unreadable_index),
            ("a checkout with a tracked file changed", changed),
        ]
        for case, make in cases:
            with self.subTest(case):
                self.setUp()
                self.commands(*COMMANDS)
                root, git_says, line = make()
                status, out, err = self.dist(root)
                self.assertEqual((status, out), (1, ""))
                self.assertRegex(err, f"^{git_says}{re.escape(line)}$")


class Checkout(Tree):
    """A git repository made of a copy of the source, self.repo, in which packaging/dist runs."""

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


class Dist(Checkout):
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
            ("a tag that only begins with the version", lambda: retag(f"v{version}-rc1"),
             [r"the commit is tagged v{v}-rc1, not v{v}: "]),
            ("the version's section dated in words", change("CHANGELOG.md", r"^(## [0-9.]+) \(2027-01-02\)",
                                                            r"\1 (2 January 2027)"),
             [r"""CHANGELOG.md's newest section is "{v} \(2 January 2027\)", not "{v} \(YYYY-MM-DD\)": """]),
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
        # Only yes says so: any other word is a release to publish, held to all it must be.
        status, out, err = self.dist(dict(self.env, RELEASE_SIGNING_KEY=UNKNOWN_KEY, RELEASE_REHEARSAL="no"))
        self.assertEqual(status, 1)
        self.assertNotIn("a rehearsal", out)
        self.assertIn("has no tag: a signed release is of a commit tagged", err)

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


class Release(Checkout):
    """packaging/dist through to its end, on a table of artefacts of the test's own, each of one
    program, which fake workflows leave where the real ones would; nothing is fetched."""

    def setUp(self):
        super().setUp()
        self.name = run("bash", "packaging/project", "name", cwd=self.repo)[1].strip()
        self.version = run("bash", "packaging/project", "version", cwd=self.repo)[1].strip()
        with open(os.path.join(self.repo, "cmake", "unpack-debian-package"), "w", encoding="utf-8") as fetch:
            fetch.write("exit 0\n")
        self.made = os.path.join(self.tmp, "made")
        self.write("bin/cmake", FAKE_WORKFLOW)
        os.chmod(os.path.join(self.tmp, "bin", "cmake"), 0o755)
        self.release_env = dict(self.env, PATH=os.path.join(self.tmp, "bin") + os.pathsep + self.env["PATH"],
                                MADE=self.made)

    def artefacts(self, *rows):
        """ROWS, "PRESET FILE", as the copy's packaging/artefacts, committed; returns the files."""
        self.write("repo/packaging/artefacts", "# The test's own.\n\n" +
                   "".join(f"{row}  static  X86-64  -\n" for row in rows))
        commit_all(self.repo, self.env)
        return [row.split()[1].replace("NAME", self.name).replace("VERSION", self.version) for row in rows]

    def make(self, preset, *files):
        """What the workflow PRESET leaves: FILES, each an archive of the program prog, and the
        record of prog's link."""
        for file in files:
            tar_gz(self.write(f"made/{preset}/{file}", ""), {"x/bin/prog": ELF + preset.encode()})
        self.write(f"made/{preset}/notices/prog.libraries", json.dumps({"program": "prog", "libraries": []}))

    def test_a_release_is_its_artefacts_with_their_bills_the_vex_the_source_and_the_sums(self):
        one, two, twin = self.artefacts("one NAME-VERSION-one.tar.gz", "two NAME-VERSION-two.tar.gz",
                                        "two NAME-VERSION-twin.tar.gz")
        self.make("one", one)
        self.make("two", two, twin)
        # What an earlier run left, and a file that is not the commit's.
        self.write("repo/build/dist/old-1.0.tar.gz", "old")
        self.write("repo/build/logs/old.log", "old")
        self.write("repo/notes.txt", "not committed")
        # The names of its own lists, which a shell's user may have set, change nothing.
        status, out, err = self.dist(dict(self.release_env, artefacts="one old-1.0.tar.gz", presets="old"))
        self.skip_without_tools(err)
        self.assertEqual((status, err), (0, ""))
        source = f"{self.name}-{self.version}.tar.gz"
        vex = run("/usr/bin/python3", "packaging/vex", "name", cwd=self.repo)[1].strip()
        files = sorted([one, two, twin, source, vex, "SHA256SUMS"] + [f"{f}.cdx.json" for f in (one, two, twin)])
        lines = out.splitlines()
        self.assertEqual(lines[:7], [f"building {one}", f"building {two} {twin}", "packing the source",
                                     "writing the bills of materials", "writing the VEX document",
                                     "the release is unsigned: set RELEASE_SIGNING_KEY to a key of your keyring to "
                                     "sign SHA256SUMS", "build/dist:"])
        # ls -l's total, in the user's language.
        self.assertRegex(lines[7], r"^\S+ \d+$")
        self.assertEqual(sorted(line.rsplit(" ", 1)[1] for line in lines[8:]), files)
        dist = os.path.join(self.repo, "build", "dist")
        self.assertEqual(sorted(os.listdir(dist)), files)
        self.assertEqual(sorted(os.listdir(os.path.join(self.repo, "build", "logs"))), ["one.log", "two.log"])
        self.assertEqual(run("sha256sum", "--strict", "-c", "SHA256SUMS", cwd=dist)[0], 0)
        for preset, file in [("one", one), ("two", two), ("two", twin)]:
            with open(os.path.join(dist, file), "rb") as shipped, open(os.path.join(self.made, preset, file), "rb") as built:
                self.assertEqual(shipped.read(), built.read(), file)
        with tarfile.open(os.path.join(dist, source)) as archive:
            members = archive.getnames()
        top = f"{self.name}-{self.version}"
        self.assertEqual([m for m in members if m != top and not m.startswith(top + "/")], [])
        self.assertIn(f"{top}/packaging/artefacts", members)
        self.assertNotIn(f"{top}/notes.txt", members)

    def test_the_only_build_failing_is_shown(self):
        self.artefacts("one NAME-VERSION-one.tar.gz")
        status, out, err = self.dist(self.release_env)
        self.skip_without_tools(err)
        self.assertEqual(status, 1)
        self.assertIn("the workflow one\nninja: build stopped: subcommand failed.\n", out)
        self.assertEqual(err, "packaging/dist: workflow one failed (1); its output is above, and in build/logs/one.log\n")

    @property
    def musl_pin(self):
        """SUITE, ARCH and VERSION of the musl that cmake/musl-riscv64.cmake pins."""
        with open(os.path.join(self.repo, "cmake", "musl-riscv64.cmake"), encoding="utf-8") as text:
            return re.search(r'^set\(STATIC_CROSS_MUSL_FROM "(\S+) (\S+) (\S+)"\)$', text.read(), re.M).groups()

    def test_what_the_release_reads_before_building_is_refused_in_one_line_each(self):
        def append(path, text):
            with open(os.path.join(self.repo, path), "a", encoding="utf-8") as out:
                out.write(text)
            commit_all(self.repo, self.env)

        cases = [
            ("an advisory without its source package",
             lambda: append("packaging/advisories", "\nVulnerability: CVE-2026-0002\nTitle: t\nDescription: d\n"
                                                    "Reference: https://example.org/\nPackage: musl-dev\nVersions: any\n"),
             r"\S*packaging/vex: \S*packaging/advisories:\d+: the package musl-dev gives no Source"),
            ("no musl pinned for riscv64",
             lambda: (self.edit("cmake/musl-riscv64.cmake", r"^set\(STATIC_CROSS_MUSL_FROM .*\n", ""),
                      commit_all(self.repo, self.env)),
             re.escape("packaging/dist: cmake/musl-riscv64.cmake pins no musl (STATIC_CROSS_MUSL_FROM)")),
            ("no artefact", lambda: self.artefacts(), re.escape("packaging/dist: packaging/artefacts names no artefact")),
            # The fetcher's own line, which names what it was asked for: the pin, into the folder
            # that the static-riscv64 build takes it from.
            ("riscv64's musl not fetched",
             lambda: (self.write("repo/cmake/unpack-debian-package", 'echo "fetcher: $*" >&2\nexit 3\n'),
                      commit_all(self.repo, self.env)),
             re.escape(f"fetcher: {self.musl_pin[0]} musl-dev {self.musl_pin[1]} {self.musl_pin[2]} "
                       f"build/static-riscv64/{self.musl_pin[0]}/musl-dev cmake/musl-riscv64.cmake")),
        ]
        for case, plant, line in cases:
            with self.subTest(case):
                self.setUp()
                self.artefacts("one NAME-VERSION-one.tar.gz")
                self.make("one", f"{self.name}-{self.version}-one.tar.gz")
                plant()
                status, out, err = self.dist(self.release_env)
                self.skip_without_tools(err)
                self.assertEqual(status, 1)
                self.assertRegex(err, f"^{line}\n$")
                self.assertNotIn("building", out)

    def test_a_release_ended_from_outside_stops_its_builds_with_the_status_of_the_signal(self):
        # A closed terminal, ^C and kill: each ends it as it would end a shell, 128 and its number.
        self.artefacts("one NAME-VERSION-one.tar.gz", "two NAME-VERSION-two.tar.gz")
        self.write("bin/cmake", FAKE_LONG_WORKFLOW)
        for number in signal.SIGHUP, signal.SIGINT, signal.SIGTERM:
            with self.subTest(number.name):
                children = os.path.join(self.tmp, "children", number.name)
                os.makedirs(children)
                # As a terminal starts it: a shell cannot trap a signal ignored when it starts, as
                # one started in the background is.
                dist = subprocess.Popen(["bash", "packaging/dist"], cwd=self.repo, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, preexec_fn=default_signals,
                                        env=dict(self.release_env, CHILDREN=children))
                # Both builds have started once each has recorded its child.
                deadline = time.monotonic() + 30
                while len(os.listdir(children)) < 2 and dist.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.02)
                dist.send_signal(number)
                try:
                    _, err = dist.communicate(timeout=60)
                except subprocess.TimeoutExpired:
                    dist.kill()
                    dist.communicate()
                    self.fail(f"packaging/dist still runs 60 s after {number.name}")
                finally:
                    pids = []
                    for preset in [p for p in os.listdir(children) if not p.endswith(".ended")]:
                        with open(os.path.join(children, preset), encoding="utf-8") as pid:
                            pids.append(int(pid.read()))
                    stragglers = [pid for pid in pids if alive(pid)]
                    deadline = time.monotonic() + 10
                    while stragglers and time.monotonic() < deadline:
                        time.sleep(0.1)
                        stragglers = [pid for pid in stragglers if alive(pid)]
                    for pid in stragglers:
                        os.kill(pid, signal.SIGKILL)
                self.skip_without_tools(err)
                self.assertEqual(len(pids), 2, err)
                self.assertEqual(dist.returncode, 128 + number, err)
                # Each build has ended by the time packaging/dist has.
                self.assertEqual(sorted(os.listdir(children)), ["one", "one.ended", "two", "two.ended"])
                self.assertEqual(stragglers, [])

    def test_a_signal_to_the_releases_process_group_ends_what_it_runs_after_the_builds(self):
        # As timeout(1) or a CI runner ends a job, by its process group, while the source is
        # packed: by a packaging/archive that would run for minutes.
        self.artefacts("one NAME-VERSION-one.tar.gz")
        self.make("one", f"{self.name}-{self.version}-one.tar.gz")
        children = os.path.join(self.tmp, "children")
        os.makedirs(children)
        with open(os.path.join(self.repo, "packaging", "archive"), "w", encoding="utf-8") as archive:
            archive.write('sleep 300 &\necho $! >"$CHILDREN/archive.new"\nmv "$CHILDREN/archive.new" "$CHILDREN/archive"\n'
                          'wait\n')
        commit_all(self.repo, self.env)
        dist = subprocess.Popen(["bash", "packaging/dist"], cwd=self.repo, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, preexec_fn=default_signals, start_new_session=True,
                                env=dict(self.release_env, CHILDREN=children))
        deadline = time.monotonic() + 30
        record = os.path.join(children, "archive")
        while not os.path.exists(record) and dist.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        if dist.poll() is None:
            os.killpg(dist.pid, signal.SIGTERM)

        def stop_archive():
            if os.path.exists(record):
                with open(record, encoding="utf-8") as text:
                    pid = int(text.read())
                if alive(pid):
                    os.kill(pid, signal.SIGKILL)

        try:
            out, err = dist.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            stop_archive()
            dist.kill()
            out, err = dist.communicate()
        stop_archive()
        self.skip_without_tools(err)
        self.assertIn("packing the source", out)
        self.assertEqual(dist.returncode, 128 + signal.SIGTERM, err)


if __name__ == "__main__":
    unittest.main()
