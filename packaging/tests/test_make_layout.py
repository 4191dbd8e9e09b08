#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/make-layout against a Debian mirror of its own: a folder served by file:, whose
release, signed with a throwaway key, serves one source package. The layout holds the files of
its upstream tarball that musl's build, or MinGW-w64's import libraries, are made from, and only
those; what cannot be fetched or checked is refused in one line, and nothing is written."""

import hashlib
import io
import os
import shutil
import tarfile
import unittest

from machinery import SOURCE, Signer, clean_env, run

SCRIPT = os.path.join(SOURCE, "packaging", "make-layout")
SUITE = "testsuite"
# A layout's copyright and licence lines, as the project's own layouts have them.
with open(os.path.join(SOURCE, "packaging", "layouts", "musl-1.2.3"), encoding="utf-8") as text:
    HEAD = "".join(text.readlines()[:4])

# Each tarball's files, and those of them that its layout names.
MUSL = ["Makefile", "arch/x86_64/bits/alltypes.h.in", "arch/mips/bits/alltypes.h.in", "include/stdio.h",
        "ldso/dynlink.c", "crt/crt1.c", "crt/x86_64/crti.s", "crt/mips/crti.s", "compat/time32/time32.c",
        "src/internal/syscall.h", "src/string/memcpy.c", "src/string/x86_64/memcpy.s",
        "src/string/mips/memcpy.S", "src/string/riscv64/memset.S", "src/malloc/mallocng/malloc.c",
        "src/malloc/oldmalloc/malloc.c", "src/malloc/free.c"]
MUSL_LAYOUT = ["compat/time32/time32.c", "crt/crt1.c", "crt/x86_64/crti.s", "src/malloc/free.c",
               "src/malloc/mallocng/malloc.c", "src/string/memcpy.c", "src/string/riscv64/memset.S",
               "src/string/x86_64/memcpy.s"]
MINGW = ["mingw-w64-crt/lib-common/kernel32.def.in", "mingw-w64-crt/lib-common/ws2_32.def",
         "mingw-w64-crt/lib-common/readme.txt", "mingw-w64-crt/lib-common/more/deep.def",
         "mingw-w64-crt/lib64/msvcrt.def", "mingw-w64-crt/lib32/kernel32.def", "mingw-w64-headers/x.def"]
MINGW_LAYOUT = ["mingw-w64-crt/lib-common/kernel32.def.in", "mingw-w64-crt/lib-common/ws2_32.def",
                "mingw-w64-crt/lib64/msvcrt.def"]


@unittest.skipUnless(shutil.which("gpg") and shutil.which("apt-get"), "no gpg or apt-get")
class MakeLayout(Signer):
    def setUp(self):
        super().setUp()
        # A copy of the script, so that it writes into a layouts folder of the test's own.
        self.script = os.path.join(self.tmp, "src", "packaging", "make-layout")
        os.makedirs(os.path.join(self.tmp, "src", "packaging", "layouts"))
        shutil.copy(SCRIPT, self.script)

    def publish(self, name, version, files, top, tarball=True, release="13.8"):
        """The mirror, serving the source package NAME at VERSION, whose upstream tarball holds
        FILES under the folder TOP (TARBALL False: it has none; bytes: those are its tarball), in
        a suite of Debian RELEASE (None: its Release file gives no version)."""
        upstream = version.rsplit("-", 1)[0]
        mirror = os.path.join(self.tmp, "mirror")
        shutil.rmtree(mirror, True)
        pool = os.path.join(mirror, "pool")
        os.makedirs(pool)
        buffer = io.BytesIO()
        with tarfile.open(fileobj=buffer, mode="w:gz") as tar:
            for path in [top + "/"] + [f"{top}/{f}" for f in files]:
                info = tarfile.TarInfo(path.rstrip("/"))
                info.type = tarfile.DIRTYPE if path.endswith("/") else tarfile.REGTYPE
                tar.addfile(info, None if path.endswith("/") else io.BytesIO(b""))
        parts = {f"{name}_{version}.debian.tar.xz": b"debian\n"}
        if tarball:
            parts[f"{name}_{upstream}.orig.tar.gz"] = buffer.getvalue() if tarball is True else tarball
            # Upstream's signature of it, which sorts after it.
            parts[f"{name}_{upstream}.orig.tar.gz.asc"] = b"-----BEGIN PGP SIGNATURE-----\n"
        parts[f"{name}_{version}.dsc"] = (f"Format: 3.0 (quilt)\nSource: {name}\nVersion: {version}\n").encode()
        for file_name, data in parts.items():
            with open(os.path.join(pool, file_name), "wb") as out:
                out.write(data)
        listed = "".join(f" {hashlib.sha256(d).hexdigest()} {len(d)} {n}\n" for n, d in sorted(parts.items()))
        md5 = "".join(f" {hashlib.md5(d).hexdigest()} {len(d)} {n}\n" for n, d in sorted(parts.items()))
        sources = (f"Package: {name}\nBinary: {name}-dev\nVersion: {version}\nMaintainer: nobody <nobody@example.invalid>\n"
                   f"Architecture: any\nFormat: 3.0 (quilt)\nDirectory: pool\nFiles:\n{md5}Checksums-Sha256:\n{listed}").encode()
        dists = os.path.join(mirror, "dists", SUITE)
        os.makedirs(os.path.join(dists, "main", "source"))
        with open(os.path.join(dists, "main", "source", "Sources"), "wb") as out:
            out.write(sources)
        release = (f"Origin: Debian\nLabel: Debian\nSuite: {SUITE}\n{'Version: ' + release + chr(10) if release else ''}Codename: {SUITE}\n"
                   f"Date: Sat, 01 Jan 2000 00:00:00 UTC\nArchitectures: amd64 source\nComponents: main\n"
                   f"SHA256:\n {hashlib.sha256(sources).hexdigest()} {len(sources)} main/source/Sources\n")
        with open(os.path.join(dists, "Release"), "w", encoding="utf-8") as out:
            out.write(release)
        with open(os.path.join(dists, "InRelease"), "wb") as out:
            out.write(self.gpg("--local-user", "signer", "--clearsign", "--output", "-", os.path.join(dists, "Release")))
        return "file://" + mirror

    def make(self, mirror, *args, keyring=None, **env):
        """Runs the script, its temporary files in a folder of the test's own, self.tmp/work."""
        os.makedirs(os.path.join(self.tmp, "work"), exist_ok=True)
        return run("bash", self.script, *args,
                   env=clean_env(DEBIAN_MIRROR=mirror, DEBIAN_ARCHIVE_KEYRING=keyring or self.keyring,
                                 TMPDIR=os.path.join(self.tmp, "work"), **env))

    def layout(self, name):
        path = os.path.join(self.tmp, "src", "packaging", "layouts", name)
        with open(path, encoding="utf-8") as text:
            return text.read()

    def test_a_layout_lists_what_the_build_of_each_library_is_made_from(self):
        cases = [
            ("musl", "1.2.9-1", MUSL, "musl-1.2.9", "musl-1.2.9",
             "# The C and assembly sources of musl 1.2.9-1 (Debian 13) under src/, crt/ and compat/, the generic ones and\n"
             "# those of the architectures that the project builds for, as its source package holds them\n"
             "# (apt-get source --download-only musl=VERSION; tar tzf musl_1.2.9.orig.tar.gz). packaging/notices\n"
             "# finds here, by musl's own build rules, the source file of each object that a link takes.\n",
             MUSL_LAYOUT),
            ("mingw-w64", "13.0.0-1", MINGW, "mingw-w64-v13.0.0", "mingw-w64-13.0.0",
             "# The module definitions of mingw-w64 13.0.0-1 (Debian 13) for 64-bit Windows, from which its\n"
             "# import libraries (libkernel32.a, libmsvcrt.a, ...) are made, as its source package holds them\n"
             "# (apt-get source --download-only mingw-w64=13.0.0-1; tar tzf mingw-w64_13.0.0.orig.tar.gz).\n"
             "# An import library's stubs carry no debugging information: packaging/notices finds their\n"
             "# source here by the library's name, lib64/ before lib-common/, as the runtime's build does.\n",
             MINGW_LAYOUT),
        ]
        for name, version, files, top, layout, head, listed in cases:
            with self.subTest(name):
                mirror = self.publish(name, version, files, top)
                status, out, err = self.make(mirror, SUITE, name, version)
                self.assertEqual((status, err), (0, ""))
                path = os.path.join(self.tmp, "src", "packaging", "layouts", layout)
                self.assertEqual(out, path + "\n")
                self.assertEqual(self.layout(layout), HEAD + head + "".join(f + "\n" for f in listed))
                self.assertEqual(os.listdir(os.path.join(self.tmp, "work")), [], "what it fetched is left")

    def test_what_cannot_be_fetched_or_checked_is_refused_in_one_line_and_nothing_is_written(self):
        mirror = self.publish("musl", "1.2.9-1", MUSL, "musl-1.2.9")
        cases = [
            ("a version the suite does not serve", (SUITE, "musl", "1.2.8-1"), None,
             f"apt could not fetch the source package musl 1.2.8-1 of {SUITE}: E: "),
            ("lists signed by a key not in the keyring", (SUITE, "musl", "1.2.9-1"), self.key("stranger"),
             f"apt could not fetch and check {SUITE}'s source lists from {mirror}"),
            ("a library of no layout", (SUITE, "glibc", "2.41-12"), None,
             "no layout is made for glibc: only musl and mingw-w64 have one"),
        ]
        for case, args, keyring, message in cases:
            with self.subTest(case):
                status, out, err = self.make(mirror, *args, keyring=keyring)
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn(message, err)
                self.assertEqual(os.listdir(os.path.join(self.tmp, "src", "packaging", "layouts")), [])
        etc = self.write("etc/apt.conf", f'Dir::Etc::sourcelist "{self.tmp}/etc/none";\n'
                                         f'Dir::Etc::sourceparts "{self.tmp}/etc/none.d";\n')
        published = [
            ("a source package without its upstream tarball", {"tarball": False}, {},
             f"the source package musl 1.2.9-1 of {SUITE} holds no musl_1.2.9.orig.tar.*"),
            ("a suite whose Release file gives no version", {"release": None}, {},
             f"{SUITE}'s Release file gives no version, to name the Debian release by"),
            ("no mirror in apt's sources", {}, {"APT_CONFIG": etc, "mirror": ""},
             "no Debian mirror in apt's sources to fetch musl 1.2.9-1 from: name one in DEBIAN_MIRROR"),
            ("a tarball that tar cannot read", {"tarball": b"no tarball\n"}, {}, None),
        ]
        for case, spoil, env, message in published:
            with self.subTest(case):
                mirror = self.publish("musl", "1.2.9-1", MUSL, "musl-1.2.9", **spoil)
                status, out, err = self.make(env.pop("mirror", mirror), SUITE, "musl", "1.2.9-1", **env)
                self.assertNotEqual(status, 0)
                self.assertEqual(out, "")
                if message:
                    self.assertEqual((status, len(err.splitlines())), (1, 1), err)
                    self.assertIn(message, err)
                self.assertEqual(os.listdir(os.path.join(self.tmp, "src", "packaging", "layouts")), [])

    def test_a_layout_is_the_same_in_any_locale(self):
        # The maintainer's own locale, en_US, compiled here: it sorts a.def before B.def, and the C
        # locale, whose order packaging/notices and the layouts keep, after it.
        locales = os.path.join(self.tmp, "locales")
        os.makedirs(locales)
        made = run("localedef", "-i", "en_US", "-f", "UTF-8", os.path.join(locales, "en_US.UTF-8"))
        english = {"LOCPATH": locales, "LC_ALL": "en_US.UTF-8"}
        if made[0] != 0 or run("sort", env=dict(os.environ, **english), input="B\na\n")[1] != "a\nB\n":
            self.skipTest(f"no en_US locale here: localedef {made[2].strip()}")
        files = ["mingw-w64-crt/lib-common/a.def", "mingw-w64-crt/lib-common/B.def"]
        mirror = self.publish("mingw-w64", "13.0.0-1", files, "mingw-w64-v13.0.0")
        status, _, err = self.make(mirror, SUITE, "mingw-w64", "13.0.0-1", **english)
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(self.layout("mingw-w64-13.0.0").endswith("".join(f + "\n" for f in sorted(files))))

    def test_usage(self):
        for args, status, stream in (((), 2, 2), (("--help",), 0, 1)):
            with self.subTest(args=args):
                done = run("bash", self.script, *args)
                self.assertEqual(done[0], status)
                self.assertIn("packaging/make-layout SUITE NAME VERSION", done[stream])


if __name__ == "__main__":
    unittest.main()
