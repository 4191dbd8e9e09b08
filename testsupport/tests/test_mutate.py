#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/mutate on a tree of its own: a small shell script and a Python one, each with a check. The
faults it plants must be those of its operators, a check that catches them all must kill them all,
and a check that misses one must leave it standing, named, and fail the run."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

MUTATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "mutate")

SHELL = """#!/usr/bin/env bash
set -euo pipefail
# A comparison in a comment: [ 1 -eq 1 ] is no code.
test "$1" != fail
if [ "$1" -gt 2 ]; then
  echo "big: $1 -gt 2"
  exit 1
fi
echo small
"""
# Every fault of the script above changes what it prints or its status for 1, 3 or fail.
SHELL_CHECK = ('[ "$(bash small.sh 1)" = small ] && { out=$(bash small.sh 3); [ $? -eq 1 ]; } && '
               '[ "$out" = "big: 3 -gt 2" ] && { bash small.sh fail; [ $? -eq 1 ]; }')
# It leaves standing only the faults in the status of a big one.
SHELL_MISSES = "bash small.sh 1 | grep -qx small && ! bash small.sh fail && bash small.sh 3 | grep -q big"

PYTHON = """#!/usr/bin/env python3
import sys

if int(sys.argv[1]) == 2:
    print("two")
    sys.exit(1)
print("not " + "two")
"""
PYTHON_CHECK = 'python3 two.py 1 | grep -qx "not two" && { python3 two.py 2; [ $? -eq 1 ]; } && [ "$(python3 two.py 2)" = two ]'


# Scripts whose faults are only listed, for what each operator plants and what it must not.
OPS_SHELL = """#!/usr/bin/env bash
set -euo pipefail
names=("$@")
cp "$1" "$2"
echo "${#names[@]}"
for name in "${names[@]}"; do
  [[ $name =~ ^[a-z]+$ ]] || continue
  echo "name: $name"

  echo 'done'
done
grep -q '^x+$' "$1"
go() {
  echo "go $1"
  echo "^a+" >&2
}
"""
OPS_PYTHON = '''#!/usr/bin/env python3
"""A docstring "quoted"."""
import re
import sys


def pick(names, pattern):
    """Picks."""
    picked = [n for n in names if re.fullmatch(r"^[a-z]+$", n)]
    words = pattern.split("[a-z]+")
    for name in names:
        print(name, pattern)

        print(format(name, ">3"))
    return picked


table = {"a": 1}
print(table["a"], sys.argv[1], sep=", ")
pick(sys.argv[1:], "^a+$")
with open(sys.argv[0], encoding="utf-8") as text:
    text.read()
'''
# (operator, the line as changed, whether it is planted)
OPS_CASES = [
    ("swap", 'cp "$2" "$1"', True),
    ("swap", """grep '^x+$' -q "$1\"""", False),
    ("swap", "[[ ^[a-z]+$ =~ $name ]] || continue", False),
    ("swap", "print(pattern, name)", True),
    ("swap", 'print(format(">3", name))', True),
    ("swap", 'print(sys.argv[1], table["a"], sep=", ")', True),
    ("swap", 'pick("^a+$", sys.argv[1:])', True),
    ("first", 'for name in "${names[0]}"; do', True),
    ("first", 'names=("$1")', True),
    ("first", 'echo "${names[0]}"', False),
    ("first", "for name in list(names)[:1]:", True),
    ("first", 'picked = [n for n in list(names)[:1] if re.fullmatch(r"^[a-z]+$", n)]', True),
    ("regex", "[[ $name =~ [a-z]+$ ]] || continue", True),
    ("regex", "[[ $name =~ ^[a-z]+ ]] || continue", True),
    ("regex", "[[ $name =~ ^[a-z]*$ ]] || continue", True),
    ("regex", "[[ $name =~ ^.+$ ]] || continue", True),
    ("regex", """grep -q 'x+$' "$1\"""", True),
    ("regex", """grep -q '^x*$' "$1\"""", True),
    ("regex", 'echo "^a*" >&2', False),
    ("regex", 'picked = [n for n in names if re.fullmatch(r"[a-z]+$", n)]', True),
    ("regex", 'picked = [n for n in names if re.fullmatch(r"^[a-z]+", n)]', True),
    ("regex", 'picked = [n for n in names if re.fullmatch(r"^[a-z]*$", n)]', True),
    ("regex", 'picked = [n for n in names if re.fullmatch(r"^.+$", n)]', True),
    ("regex", 'pick(sys.argv[1:], "^a*$")', False),
    ("regex", 'words = pattern.split("[a-z]*")', False),
    ("string", "echo ''", True),
    ("string", 'echo ""', False),
    ("string", "print(table[\"a\"], sys.argv[1], sep='')", True),
    ("string", "pick(sys.argv[1:], '')", True),
    ("string", "print(table[''], sys.argv[1], sep=\", \")", False),
    ("string", "with open(sys.argv[0], encoding='') as text:", False),
    ("string", "''", False),
    ("exit", "continue; [[ $name =~ ^[a-z]+$ ]] || continue", True),
    ("exit", "continue; echo 'done'", True),
    ("exit", 'continue; echo "name: $name"', False),
    ("exit", 'return; echo "go $1"', True),
    ("exit", 'exit 0; echo "go $1"', False),
    ("exit", 'return; picked = [n for n in names if re.fullmatch(r"^[a-z]+$", n)]', True),
    ("exit", "continue; print(name, pattern)", True),
    ("exit", "return; print(name, pattern)", False),
    ("exit", "return; return picked", False),
    ("exit", 'continue; print(format(name, ">3"))', True),
    ("exit", 'raise SystemExit; table = {"a": 1}', True),
    ("exit", 'return; """Picks."""', False),
]

class Mutate(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="mutate-test-")
        self.addCleanup(shutil.rmtree, self.tree, True)
        os.makedirs(os.path.join(self.tree, ".ci"))
        shutil.copy(MUTATE, os.path.join(self.tree, ".ci", "mutate"))
        self.put("small.sh", SHELL)
        self.put("two.py", PYTHON)
        self.put(".ci/mutants-equivalent", "# none\n")
        env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
        self.env = env
        subprocess.run(["git", "init", "-q", self.tree], check=True, env=env)

    def put(self, name, text):
        with open(os.path.join(self.tree, name), "w", encoding="utf-8") as out:
            out.write(text)

    def mutate(self, table, *args):
        self.put(".ci/mutants", table)
        subprocess.run(["git", "-C", self.tree, "add", "-A"], check=True, env=self.env)
        done = subprocess.run(["python3", ".ci/mutate", "--jobs", "2", *args], cwd=self.tree, env=self.env,
                              capture_output=True, text=True, check=False)
        return done.returncode, done.stdout + done.stderr

    def test_each_operator_is_planted_outside_comments_and_strings(self):
        status, out = self.mutate(f"shell | small.sh | {SHELL_CHECK}\npython | two.py | {PYTHON_CHECK}\n", "--list")
        self.assertEqual(status, 0, out)
        for planted in ['[ "$1" -le 2 ]', 'if ! [ "$1" -gt 2 ]', '-gt 3 ]', "exit 0", "small.sh:6 drop",
                        "== 2:  ->  if int(sys.argv[1]) != 2:", "if not (int(sys.argv[1]) == 2):", "== 3",
                        "sys.exit(0)", "two.py:5 drop"]:
            self.assertIn(planted, out)
        # Neither the comment nor the messages' texts are code.
        self.assertNotIn(":3 ", out)
        self.assertNotIn("big: $1 -le 2", out)
        self.assertNotIn('"not " or', out)
        # set -euo pipefail dropped, and the shebang, are not planted either.
        self.assertNotIn("small.sh:1 ", out)

    def test_the_operators_plant_what_they_say_and_nothing_else(self):
        self.put("ops.sh", OPS_SHELL)
        self.put("ops.py", OPS_PYTHON)
        status, out = self.mutate("ops | ops.sh ops.py | true\n", "--list")
        self.assertEqual(status, 0, out)
        planted = set(re.findall(r"(?m)^ops \S+:\d+ (\w+): .*  ->  (.*)$", out))
        for op, changed, wanted in OPS_CASES:
            with self.subTest(op=op, changed=changed):
                self.assertEqual((op, changed) in planted, wanted, out)

    def test_a_check_that_catches_every_fault_kills_them_all(self):
        status, out = self.mutate(f"shell | small.sh | {SHELL_CHECK}\npython | two.py | {PYTHON_CHECK}\n")
        self.assertEqual(status, 0, out)
        self.assertNotIn("survived small", out)
        self.assertNotIn("survived two", out)
        self.assertRegex(out, r"\nall +(\d+) +\1 +0 +0 +100\.0%")

    def test_a_check_that_misses_a_fault_names_it_and_fails(self):
        status, out = self.mutate(f"shell | small.sh | {SHELL_MISSES}\n")
        self.assertEqual(status, 1, out)
        self.assertIn("survived small.sh:7 status: exit 1  ->  exit 0", out)
        self.assertRegex(out, r"\nshell +(\d+) +\d+ +0 +3 ")
        # Scored by kind too: only the status's fault of its kind stands.
        self.assertRegex(out, r"\nstatus +1 +0 +0 +1 +0\.0%\n")

    def test_a_survivor_judged_equivalent_is_not_counted(self):
        judged = [("exit 1", "exit 0"), ("exit 1", "exit 2"), ("exit 1", ":")]
        self.put(".ci/mutants-equivalent", "".join(
            f"file: small.sh\nline: {line}\nchanged: {changed}\nwhy: the check never asks a big one for its status\n\n"
            for line, changed in judged))
        status, out = self.mutate(f"shell | small.sh | {SHELL_MISSES}\n")
        self.assertEqual(status, 0, out)
        self.assertRegex(out, r"\nshell +\d+ +\d+ +3 +0 +100\.0%")

    def faults(self, *blocks):
        """A file of faults written by hand, with the header the tree's tables carry."""
        self.put(".ci/faults", "# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers\n#\n"
                 "# SPDX-License-Identifier: MIT\n\n" + "".join(
                     f"file: {path}\nline: {line}\nchanged: {changed}\nkind: {kind}\n\n"
                     for path, line, changed, kind in blocks))

    def test_faults_written_by_hand_are_run_and_scored_by_kind(self):
        self.faults(("small.sh", 'echo small', 'echo large', "text"),
                    ("small.sh", 'exit 1', 'exit 0', "status"),
                    ("small.sh", 'echo gone', 'echo here', "text"),
                    # Indented in its file: planted as written, it would not parse.
                    ("two.py", 'print("two")', 'print("three")', "text"),
                    ("two.py", 'sys.exit(1)', 'sys.exit(0)', "status"))
        status, out = self.mutate(f"shell | small.sh | {SHELL_MISSES}\npython | two.py | {PYTHON_CHECK}\n",
                                  "--faults", ".ci/faults")
        self.assertEqual(status, 1, out)
        self.assertIn("survived small.sh:7 status: exit 1  ->  exit 0", out)
        self.assertIn("stale    small.sh text: echo gone  ->  echo here", out)
        self.assertEqual(len(re.findall(r"(?m)^survived ", out)), 1, out)
        for row in [r"shell +2 +1 +0 +1 +50\.0% +1", r"python +2 +2 +0 +0 +100\.0% +0",
                    r"all +4 +3 +0 +1 +75\.0% +1", r"status +2 +1 +0 +1 +50\.0% +0",
                    r"text +2 +2 +0 +0 +100\.0% +1"]:
            self.assertRegex(out, "\n" + row + "\n")
        # The operators' own faults are not planted with them.
        self.assertNotRegex(out, r"\n(drop|compare|negate) ")

    def test_faults_written_by_hand_that_cannot_be_run_are_refused(self):
        cases = [
            ("elsewhere.sh", "exit 1", "exit 0", "status", "no component of .ci/mutants run here holds elsewhere.sh"),
            ("two.py", 'sys.exit(1)', 'sys.exit(0', "status", "two.py does not parse with 'sys.exit(1)' made 'sys.exit(0'"),
            ("small.sh", "exit 1", "exit 0", "", "want a block of file:, line:, changed: and kind:"),
        ]
        for path, line, changed, kind, refusal in cases:
            with self.subTest(refusal=refusal):
                self.faults(("small.sh", "echo small", "echo large", "text"), (path, line, changed, kind))
                status, out = self.mutate(f"shell | small.sh | {SHELL_CHECK}\npython | two.py | {PYTHON_CHECK}\n",
                                          "--faults", ".ci/faults")
                self.assertNotEqual(status, 0, out)
                self.assertIn(refusal, out)
                self.assertNotRegex(out, r"(?m)^survived ")

    def test_a_check_that_fails_with_no_fault_planted_stops_the_run(self):
        status, out = self.mutate("shell | small.sh | bash small.sh 3\n")
        self.assertEqual(status, 1, out)
        self.assertIn("shell: its check fails with no fault planted (1): bash small.sh 3", out)
        self.assertNotIn("component", out)

    def test_an_equivalent_without_a_reason_is_refused(self):
        self.put(".ci/mutants-equivalent", "file: small.sh\nline: exit 1\nchanged: exit 0\n")
        status, out = self.mutate("shell | small.sh | true\n")
        self.assertNotEqual(status, 0)
        self.assertIn("want a block of file:, line:, changed: and why:", out)


if __name__ == "__main__":
    unittest.main()
