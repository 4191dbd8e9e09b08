# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""git repositories that a test makes for itself, apart from whatever repository or hook runs the
tests: git's own variables (GIT_DIR, GIT_WORK_TREE, GIT_INDEX_FILE, ..., which a hook sets) are
cleared, the user's and the system's configuration ignored, and no repository above CEILING is
looked for."""

import os
import subprocess


def git_env(ceiling, **extra):
    """The environment of this process without git's variables, for repositories under CEILING."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
    env.update(GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1", GIT_CEILING_DIRECTORIES=ceiling,
               GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@invalid", GIT_COMMITTER_NAME="t",
               GIT_COMMITTER_EMAIL="t@invalid")
    env.update(extra)
    return env


def git(repo, env, *arguments):
    """Runs git ARGUMENTS in REPO, which must succeed; returns its output."""
    return subprocess.run(["git", *arguments], cwd=repo, env=env, check=True, capture_output=True,
                          text=True).stdout


def commit_all(repo, env, date=None):
    """Makes REPO a repository, if it is not one, and commits every file in it, at DATE (seconds
    since 1970) if given."""
    if not os.path.isdir(os.path.join(repo, ".git")):
        git(repo, env, "init", "-q")
    git(repo, env, "add", "-A")
    dated = dict(env, GIT_AUTHOR_DATE=f"@{date} +0000", GIT_COMMITTER_DATE=f"@{date} +0000") if date else env
    git(repo, dated, "commit", "-qm", "x")
