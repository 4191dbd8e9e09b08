# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""What the tests of the documents' checks share: a git tree of files made for one test."""

import os
import shutil
import subprocess
import tempfile

# git's own variables, set when the suite runs from a git hook, would point the tree's git at ours.
ENV = {name: value for name, value in os.environ.items() if not name.startswith("GIT_")}


def git_tree(test, files):
    """A git work tree holding FILES (path: text), its files added, removed when TEST ends."""
    tree = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, tree)
    for path, text in files.items():
        os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
            out.write(text)
    subprocess.run(["git", "init", "-q", tree], check=True, env=ENV)
    subprocess.run(["git", "-C", tree, "add", "."], check=True, env=ENV)
    return tree
