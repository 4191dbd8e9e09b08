#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""Says why tests were skipped, which ctest does not: it shows a skipped test's output nowhere but
in its log. Run by ctest after the tests (CTEST_CUSTOM_POST_TEST, written by
testsupport/CMakeLists.txt), on the log of that run; prints one line per reason, with how many
tests it skipped and the first of them, and nothing when none was skipped. The reason that skipped
the most tests comes first; reasons that skipped as many come in the order the log first gives
them.

    python3 testsupport/skip-reasons.py LASTTEST.LOG

The log is LASTTEST.LOG.tmp where that exists, as it does while ctest is running.

A reason is the line after GoogleTest's "FILE:LINE: Skipped", or what unittest's verbose output
gives after "skipped": the text that Python's repr quotes there, in either quotes, its newlines
read as spaces."""

import ast
import os
import re
import sys

TEST = re.compile(r"^\d+/\d+ Test: (.*)$")
UNITTEST = re.compile(r""" \.\.\. skipped ('.*'|".*")$""")


def unquoted(text):
    """The string that repr wrote as `text`, on one line; what lies between its quotes if it is no such string."""
    try:
        said = ast.literal_eval(text)
    except (SyntaxError, ValueError):
        return text[1:-1]
    return said.replace("\n", " ") if isinstance(said, str) else text[1:-1]


def reasons(lines):
    """{reason: [names of the tests it skipped]} for the tests of the log `lines` that ctest
    skipped for their output."""
    found, name, why = {}, None, []
    for i, line in enumerate(lines):
        if test := TEST.match(line):
            name, why = test.group(1), []
        elif line.endswith(": Skipped") and i + 1 < len(lines):
            why.append(lines[i + 1])
        elif unittest := UNITTEST.search(line):
            why.append(unquoted(unittest.group(1)))
        elif line.startswith("Skip regular expression found in output") and name is not None:
            for reason in dict.fromkeys(why or ["no reason given"]):
                found.setdefault(reason, []).append(name)
    return found


def main(args):
    if len(args) != 1:
        print("usage: python3 testsupport/skip-reasons.py LASTTEST.LOG", file=sys.stderr)
        return 2
    # While ctest runs, and so when it runs this, the log of the run is still its .tmp file.
    path = args[0] + ".tmp" if os.path.exists(args[0] + ".tmp") else args[0]
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            lines = log.read().splitlines()
    except FileNotFoundError:
        return 0
    for reason, names in sorted(reasons(lines).items(), key=lambda item: -len(item[1])):
        tests = names[0] if len(names) == 1 else f"{len(names)} tests, such as {names[0]}"
        print(f"skipped {tests}: {reason}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
