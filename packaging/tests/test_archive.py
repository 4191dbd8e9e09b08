#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/release-archive.cmake, which CPack runs to pack the static, Windows and WASI
programs, run as CPack runs it on a staged install of two small programs: each archive holds one
folder with the programs, their manual pages in both languages as each platform reads them, the
README with its pictures, the project's own licence and the notices. The notices themselves are
packaging/notices' (its own tests): here a stand-in writes them."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

# The helper module is imported from the source tree, which is left as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from machinery import ELF, PE, SOURCE, WASM, Tree, run  # noqa: E402

PROGRAMS = ("parkfee", "tempclass")
NOTICES = """#!/usr/bin/env python3
import os, sys
folder = sys.argv[2]
os.makedirs(os.path.join(folder, "LICENSES"), exist_ok=True)
with open(os.path.join(folder, "THIRD-PARTY-NOTICES.txt"), "w") as out:
    out.write("notices of " + " ".join(sorted(os.path.basename(p) for p in sys.argv[3:])) + "\\n")
with open(os.path.join(folder, "LICENSES", "X-library.txt"), "w") as out:
    out.write("a library's licence\\n")
"""


def members(path):
    """{name: bytes} of the archive at PATH, folders left out."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()}
    with tarfile.open(path) as archive:
        return {i.name: archive.extractfile(i).read() for i in archive.getmembers() if i.isfile()}


# Named as each is missing, by the command and the Debian package that brings it.
MISSING = [f"{command} ({package})" for command, package in (("cmake", "cmake"), ("groff", "groff-base"), ("zip", "zip"))
           if not shutil.which(command)]


@unittest.skipIf(MISSING, f"not installed: {', '.join(MISSING)}")
class ReleaseArchive(Tree):
    def setUp(self):
        super().setUp()
        self.source_copy()
        src = os.path.join(self.tmp, "src")
        for folder in ("docs", "testsupport"):
            os.makedirs(os.path.join(src, folder))
        for path in ("README.md", "testsupport/wasi-run.mjs", *glob.glob("docs/*", root_dir=SOURCE)):
            shutil.copy(os.path.join(SOURCE, path), os.path.join(src, path))
        self.write("src/packaging/notices", NOTICES)

    def pack(self, kind, program_bytes, suffix=""):
        """Runs the script as CPack would for RELEASE_ARCHIVE=KIND; returns the archive's path."""
        stage = os.path.join(self.tmp, "stage", kind)
        for program in PROGRAMS:
            self.write(f"stage/{kind}/usr/bin/{program}{suffix}", program_bytes, "wb")
            # The English page stands for the Portuguese one too: what is checked is where each goes.
            for folder in ("man1", "pt/man1"):
                pages = os.path.join(stage, "usr", "share", "man", folder)
                os.makedirs(pages, exist_ok=True)
                shutil.copy(os.path.join(SOURCE, program, f"{program}.1"), pages)
            self.write(f"out/{kind}/notices/{program}.libraries", "{}")
        out = os.path.join(self.tmp, "out", kind)
        status, stdout, stderr = run(
            "cmake", "-DCPACK_PACKAGE_NAME=x", "-DCPACK_PACKAGE_VERSION=1.2.3", f"-DRELEASE_ARCHIVE={kind}",
            f"-DCPACK_ARTEFACT_DIRECTORY={out}", f"-DCPACK_TOPLEVEL_DIRECTORY={self.tmp}/top/{kind}",
            f"-DCPACK_TEMPORARY_DIRECTORY={stage}", "-DCPACK_PACKAGING_INSTALL_PREFIX=/usr",
            "-P", os.path.join(self.tmp, "src", "packaging", "release-archive.cmake"),
            env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"))
        self.assertEqual(status, 0, stdout + stderr)
        return os.path.join(out, f"x-1.2.3-{kind}")

    def test_each_archive_holds_the_programs_their_pages_the_readme_and_the_licences(self):
        with open(os.path.join(SOURCE, "LICENSES", "MIT.txt"), "rb") as licence:
            mit = licence.read()
        pages = [f"share/man/{folder}/{p}.1" for p in PROGRAMS for folder in ("man1", "pt/man1")]
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as readme:
            pictures = [p for p in re.findall(r"!\[[^]]*\]\(([^) ]+)", readme.read()) if ":" not in p]
        cases = [
            ("linux-x86_64.tar.gz", ELF, "", [f"bin/{p}" for p in PROGRAMS] + pages),
            ("wasm32-wasi.tar.gz", WASM, ".wasm", [f"{p}.wasm" for p in PROGRAMS] + pages + ["wasi-run.mjs"]),
            ("windows-x86_64.zip", PE, ".exe", [f"{p}{s}" for p in PROGRAMS for s in (".exe", ".txt", ".pt.txt")]),
        ]
        for kind, program_bytes, suffix, own in cases:
            with self.subTest(kind):
                path = self.pack(kind, program_bytes, suffix)
                folder = os.path.basename(path).rsplit(".", 2 if path.endswith(".gz") else 1)[0] + "/"
                held = members(path)
                self.assertTrue(all(name.startswith(folder) for name in held), sorted(held))
                held = {name[len(folder):]: data for name, data in held.items()}
                want = own + pictures + ["README.md", "LICENSES/MIT.txt", "LICENSES/X-library.txt",
                                         "THIRD-PARTY-NOTICES.txt"]
                self.assertEqual(sorted(name for name in want if name not in held), [], sorted(held))
                # The project's own licence, as the source holds it (in the zip, with CR LF).
                self.assertEqual(held["LICENSES/MIT.txt"].replace(b"\r\n", b"\n"), mit)
                self.assertIn(b"notices of parkfee.libraries tempclass.libraries", held["THIRD-PARTY-NOTICES.txt"])
                for page in (name for name in own if name.startswith("share/man/")):
                    program = os.path.basename(page)[:-2]
                    with open(os.path.join(SOURCE, program, f"{program}.1"), "rb") as source_page:
                        self.assertEqual(held[page], source_page.read(), page)
                for text in (name for name in own if name.endswith(".txt")):
                    self.assertIn(b"\r\n", held[text])
                    self.assertIn(os.path.basename(text).split(".")[0].upper().encode(), held[text])


@unittest.skipUnless(shutil.which("zip"), "not installed: zip (zip)")
class Archive(unittest.TestCase):
    """packaging/archive alone: the archive's bytes depend on its files' contents alone, whatever
    the modes, times and order the files were made with; every member, folders too, takes the
    release's time, and the zip's names go in sorted."""

    EPOCH = 1700000000

    def stage(self, folder, umask, when, order):
        for name in order:
            path = os.path.join(folder, "x-1.0", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(name + "\n")
            os.chmod(path, 0o777 & ~umask if name.endswith(".sh") else 0o666 & ~umask)
        for top, folders, files in os.walk(os.path.join(folder, "x-1.0")):
            for name in folders + files:
                os.utime(os.path.join(top, name), (when, when))
        return os.path.join(folder, "x-1.0")

    def pack(self, kind, umask, when, order):
        tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tmp)
        staged = self.stage(tmp, umask, when, order)
        out = os.path.join(tmp, f"x-1.0.{kind}")
        # The packer's umask is the user's, as the staged files' modes are.
        done = subprocess.run(["bash", os.path.join(SOURCE, "packaging", "archive"), out, staged],
                              capture_output=True, text=True, check=False, preexec_fn=lambda: os.umask(umask),
                              env=dict(os.environ, SOURCE_DATE_EPOCH=str(self.EPOCH)))
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        with open(out, "rb") as archive:
            return out, archive.read()

    def test_the_bytes_depend_on_the_contents_alone(self):
        names = ["b/two.txt", "a/one.txt", "run.sh", "c.txt"]
        for kind in ("tar.gz", "zip"):
            with self.subTest(kind):
                _, first = self.pack(kind, 0o022, 1600000000, names)
                _, second = self.pack(kind, 0o002, 1650000000, list(reversed(names)))
                self.assertEqual(first, second)

    def test_members_are_the_releases_time_and_755_or_644(self):
        path, _ = self.pack("tar.gz", 0o000, 1600000000, ["b/two.txt", "run.sh"])
        with tarfile.open(path) as archive:
            for member in archive.getmembers():
                with self.subTest(member.name):
                    self.assertEqual(member.mtime, self.EPOCH)
                    self.assertEqual(member.mode & 0o777, 0o755 if member.isdir() or member.name.endswith(".sh") else 0o644)
        path, _ = self.pack("zip", 0o000, 1600000000, ["c/z.txt", "b/two.txt", "a.txt", "run.sh"])
        with zipfile.ZipFile(path) as archive:
            infos = archive.infolist()
            self.assertEqual([info.filename for info in infos], sorted(info.filename for info in infos))
            for info in infos:
                with self.subTest(info.filename):
                    self.assertEqual(info.date_time[:5], (2023, 11, 14, 22, 13))
                    mode = info.external_attr >> 16 & 0o777
                    self.assertEqual(mode, 0o755 if info.is_dir() or info.filename.endswith(".sh") else 0o644)


if __name__ == "__main__":
    unittest.main()
