#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/notices: the record read from a linker map, the notice and the bill of materials
written from it, on small fixtures: two packages unpacked into folders of their own (as riscv64's
musl is), a table of two libraries, and a few lines of map."""

import base64
import glob
import hashlib
import shutil
import io
import json
import os
import struct
import subprocess
import sys
import tarfile
import unittest
import zipfile

# The helper module is imported from the source tree, which is left as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from machinery import ELF, PE, SOURCE, WASM, Tree, run, tar_gz  # noqa: E402

TABLE = """\
# A table as packaging/libraries writes one.
libalpha-dev libalpha-dev-*-cross | alpha | under:src/ | dep5:MIT=MIT,BSD-2-clause=BSD-2-Clause | dep5 | MIT=project;BSD-2-Clause=dep5:BSD-2-clause
libbeta-*-dev | beta | under:libbeta/ | free:*=GPL-3.0-or-later WITH GCC-exception-3.1 | lines:^Beta is Copyright:^$ | GPL-3.0-or-later=lines:^GPL TEXT$:^END OF GPL( =+)?$;GCC-exception-3.1=lines:^RUNTIME EXCEPTION$:of Beta\\.$
"""

# Debian's packaging under the same licence, a stanza under another, and the stand-alone text.
ALPHA_COPYRIGHT = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2020 Alpha Author <alpha@example.org>
           2021 Alpha Author <alpha@example.org>
           public-domain
License: MIT

Files: src/other.c
Copyright: 2019 Someone Else
License: BSD-2-clause

Files: debian/*
Copyright: 2022 A Debian Packager
License: MIT

License: MIT
 Alpha's MIT text.
 .
 Its second paragraph.
"""

# Free form: the copyright lines end at the first empty line, and more follows.
BETA_COPYRIGHT = """\
This is Debian's beta.

Beta is Copyright (C) 2001, 2002
Free Software Foundation, Inc.

Packaged for Debian by A Debian Packager, who holds no copyright in Beta.

GPL TEXT
the GPL's words
END OF GPL

RUNTIME EXCEPTION
the exception's words, for the runtime of Beta.
Words after the exception.
"""


# The script runs itself by the system's Python, which the tests start it with, sparing each run the
# start of another Python first; one test starts it as its first line has it.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

# Users' locales, whose languages binutils translates into: pt_BR's by ld's own and bfd's pt.
USERS_LOCALES = ("fr_FR.UTF-8", "es_ES.UTF-8", "pt_BR.UTF-8", "ja_JP.UTF-8")

# What begins a GNU ld map's memory map; the fixtures' lines follow it.
MAP_HEAD = "Linker script and memory map\n\n"


def ar_archive(members):
    """The bytes of an ar archive holding MEMBERS, {name: bytes} or [(name, bytes)], as GNU ar
    writes one: a symbol table first, names too long for their header in a table of their own."""
    pairs = list(members.items()) if isinstance(members, dict) else list(members)
    names, headed = b"", []
    for name, content in pairs:
        if len(name) + 1 > 16:
            headed.append((f"/{len(names)}", content))
            names += name.encode() + b"/\n"
        else:
            headed.append((name + "/", content))
    out = b"!<arch>\n"
    for name, content in [("/", b"\0\0\0\0")] + ([("//", names)] if names else []) + headed:
        out += f"{name:<16}{0:<12}{0:<6}{0:<6}{100644:<8}{len(content):<10}`\n".encode()
        out += content + (b"\n" if len(content) % 2 else b"")
    return out


def member_lines(archive, members):
    return "".join(f"{archive}({member})\n                              x.o (symbol)\n" for member in members)


class Fixture(Tree):
    def setUp(self):
        super().setUp()
        self.notices = self.source_copy(TABLE)
        self.alpha = self.package("alpha", "libalpha-dev", "1.0-1", "alpha", ALPHA_COPYRIGHT, "12.4")
        self.beta = self.package("beta", "libbeta-12-dev", "12.2-3", "libbeta-12-dev", BETA_COPYRIGHT, "13.1")
        members = ["one.o", "fputs.lo", "b.lo"] + [f"m{n}.o" for n in range(10)]
        # The last member empty, so that the archive ends with its header.
        self.write("alpha/root/usr/lib/libalpha.a", ar_archive([(m, ELF + m.encode()) for m in members] + [("empty.o", b"")]),
                   "wb")
        for name in ("gcc/crtbegin.o", "gcc/crtend.o", "crt1.o", "crti.o"):
            self.write(f"beta/root/usr/lib/{name}", ELF + name.encode(), "wb")
        os.symlink(os.path.join(self.alpha, "usr", "lib"), os.path.join(self.tmp, "through-a-link"))
        self.env = dict(os.environ, SOURCE_DATE_EPOCH="1800000000")

    def package(self, folder, name, version, source, copyright_text, release, more="", architecture="amd64"):
        """A package unpacked into self.tmp/FOLDER/root, fetched with a Debian RELEASE's lists."""
        root = os.path.join(self.tmp, folder, "root")
        self.write(f"{folder}/root/DEBIAN/control",
                   f"Package: {name}\nSource: {source}\nVersion: {version}\nArchitecture: {architecture}\n"
                   f"Description: {name}: a package of the tests\n{more}")
        if copyright_text is not None:
            self.write(f"{folder}/root/usr/share/doc/{name}/copyright", copyright_text)
        self.write(f"{folder}/apt/lists/deb.debian.org_debian_dists_x_InRelease",
                   f"-----BEGIN PGP SIGNED MESSAGE-----\n\nOrigin: Debian\nVersion: {release}\n")
        return root

    def link(self, program, map_text, *roots):
        """Runs `notices link`; returns (status, stderr, the record or None)."""
        map_path = self.write(f"{program}.map", MAP_HEAD + map_text if map_text else "")
        record = os.path.join(self.tmp, f"{program}.libraries")
        if os.path.exists(record):
            os.remove(record)
        status, _, err = run(PYTHON, self.notices, "link", program, map_path, record,
                             *(roots or (self.alpha, self.beta)), env=self.env)
        if not os.path.exists(record):
            return status, err, None
        with open(record, encoding="utf-8") as text:
            return status, err, json.load(text)

    def two_programs(self):
        """Records of two programs: one member of alpha in the first, ten in the second, and
        beta's start-up files in both, given whole."""
        lib = f"{self.alpha}/usr/lib/libalpha.a"
        beta = f"{self.beta}/usr/lib/gcc"
        first = member_lines(lib, ["one.o"]) + f"LOAD {beta}/crtbegin.o\nLOAD first/first.cpp.o\n"
        second = (member_lines(lib, [f"m{n}.o" for n in range(10)]) + f"LOAD {beta}/crtbegin.o\n"
                  + f"LOAD {beta}/../gcc/crtend.o\nLOAD second/second.cpp.o\n")
        for program, text in (("first", first), ("second", second)):
            status, err, _ = self.link(program, text)
            self.assertEqual((status, err), (0, ""))
        return [os.path.join(self.tmp, f"{p}.libraries") for p in ("first", "second")]


class Link(Fixture):
    def test_the_record_names_each_package_and_what_was_taken_as_the_map_writes_it(self):
        lib = f"{self.tmp}/through-a-link/libalpha.a"
        map_text = (member_lines(lib, ["fputs.lo", "b.lo", "empty.o"]) + f"LOAD {self.beta}/usr/lib/crt1.o\n"
                    + "LOAD prog/prog.cpp.o\n" + f"LOAD {self.tmp}/src/build/own.o\n"
                    + f"   0 0 0   {self.beta}/usr/lib/crti.o:(.text)\n")
        # The folders a package was unpacked into, as given, by a symbolic link.
        os.symlink(self.alpha, os.path.join(self.tmp, "alpha-root"))
        status, err, record = self.link("prog", map_text, os.path.join(self.tmp, "alpha-root"), self.beta)
        self.assertEqual((status, err), (0, ""))
        got = [(e["library"], e["package"], e["version"], e["architecture"], e["source"], e["distro"],
                e["loaded"], e["members"]) for e in record["libraries"]]
        # Written alike by every link of the same inputs, to be compared line by line.
        with open(os.path.join(self.tmp, "prog.libraries"), encoding="utf-8") as text:
            self.assertEqual(text.read(), json.dumps(record, indent=1, sort_keys=True) + "\n")
        self.assertEqual(list(record), ["libraries", "program", "tools"])
        self.assertEqual(got, [
            ("alpha", "libalpha-dev", "1.0-1", "amd64", "alpha", "debian-12", False,
             ["libalpha.a(b.lo)", "libalpha.a(empty.o)", "libalpha.a(fputs.lo)"]),
            ("beta", "libbeta-12-dev", "12.2-3", "amd64", "libbeta-12-dev", "debian-13", False, ["crt1.o", "crti.o"]),
        ])

    def test_dpkg_is_asked_once_for_the_files_a_link_took_and_once_for_its_tools(self):
        # Each dpkg-query -S reads dpkg's whole list of files: asked path by path, that was most
        # of a link's cost.
        taken = [os.path.normpath(run("gcc", f"-print-file-name={name}")[1].strip())
                 for name in ("crt1.o", "crti.o", "crtbegin.o")]
        compiler = shutil.which("g++")
        if not compiler or not all(os.path.isabs(path) and run("dpkg-query", "-S", path)[0] == 0 for path in taken):
            self.skipTest("no gcc whose start files dpkg knows")
        with open(os.path.join(SOURCE, "packaging", "libraries"), encoding="utf-8") as table:
            self.write("src/packaging/libraries", table.read())
        log = os.path.join(self.tmp, "dpkg-query.log")
        fake = self.write("bin/dpkg-query", f'#!/bin/sh\nprintf "%s\\n" "$*" >>{log}\nexec /usr/bin/dpkg-query "$@"\n')
        os.chmod(fake, 0o755)
        self.write("build/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake", f'set(CMAKE_CXX_COMPILER "{compiler}")\n')
        self.write("build/CMakeCache.txt", f"CMAKE_COMMAND:INTERNAL={shutil.which('cmake') or '/nonexistent'}\n")
        map_path = self.write("build/prog/prog.map", MAP_HEAD + "".join(f"LOAD {path}\n" for path in taken))
        record = os.path.join(self.tmp, "prog.libraries")
        env = dict(self.env, PATH=os.path.dirname(fake) + os.pathsep + os.environ["PATH"])
        self.assertEqual(run(PYTHON, self.notices, "link", "prog", map_path, record, self.alpha, env=env), (0, "", ""))
        with open(log, encoding="utf-8") as text:
            asked = [line.split()[1:] for line in text.read().splitlines() if line.startswith("-S ")]
        self.assertEqual(len(asked), 2, asked)
        self.assertLessEqual(set(taken), set(asked[0]))
        self.assertIn(compiler, asked[1])
        with open(record, encoding="utf-8") as text:
            libraries = {e["library"] for e in json.load(text)["libraries"]}
        self.assertLessEqual({"glibc", "libgcc"}, libraries)

    def test_a_shared_library_that_the_program_loads_is_named_as_loaded(self):
        map_text = ("As-needed library included to satisfy reference by file (symbol)\n\n"
                    "libalpha.so.1                 prog/prog.cpp.o (f@@ALPHA_1)\n"
                    "libalpha-with-a-long-name.so.2\n"
                    "                              prog/prog.cpp.o (g@@ALPHA_2)\n\n"
                    f"LOAD {self.beta}/usr/lib/libbeta.so.1\n"
                    f"LOAD {self.alpha}/usr/lib/libalpha-with-a-long-name.so.2\n"
                    f"LOAD {self.alpha}/usr/lib/libalpha.so.1\nLOAD {self.alpha}/usr/lib/libalpha.so\n")
        status, err, record = self.link("prog", map_text)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([(e["package"], e["loaded"], e["members"]) for e in record["libraries"]],
                         [("libalpha-dev", True, ["libalpha-with-a-long-name.so.2", "libalpha.so.1"])])

    def test_a_library_loaded_from_a_cross_toolchains_package_is_that_of_its_architecture(self):
        # The machine that runs the program loads it from NAME for ARCH, as installed here.
        installed = run("dpkg-query", "-W", "-f=${Version}\t${db:Status-Abbrev}", "musl:arm64")
        if installed[0] != 0 or not installed[1].endswith("ii "):
            self.skipTest("musl is not installed for arm64")
        self.write("src/packaging/libraries", TABLE + MUSL_ROW.replace("musl-dev |", "musl-dev musl-*-cross |"))
        cross = self.package("cross", "musl-arm64-cross", "1.2.3-1cross1", "musl-cross", MUSL_COPYRIGHT, "12")
        status, err, record = self.link("prog", "As-needed library included to satisfy reference by file (symbol)\n\n"
                                        f"libc.so  a.o (f)\n\nLOAD {cross}/usr/lib/libc.so\n", cross)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([(e["library"], e["package"], e["version"], e["architecture"], e["loaded"], e["members"],
                           e["copyright"]) for e in record["libraries"]],
                         [("musl", "musl", installed[1].split("\t")[0], "arm64", True, ["libc.so"],
                           "/usr/share/doc/musl/copyright")])
        # An installed package is of the release that /etc/os-release names, as each system writes it: the
        # script run with that file's path read as another's.
        shim = ("import builtins, runpy, sys\nreal, release = builtins.open, sys.argv.pop(2)\n"
                "builtins.open = lambda path, *a, **k: real(release if path == '/etc/os-release' else path, *a, **k)\n"
                "sys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')\n")
        map_path = os.path.join(self.tmp, "prog.map")
        no_number = "/etc/os-release names no Debian release by number, which the packages' purls need"
        cases = [
            ("Debian 12", 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nNAME=x=y\nVERSION_ID="12"\nID=debian\n', "debian-12"),
            ("Debian 13.1", 'ID=debian\nVERSION_ID=13.1\n', "debian-13"),
            ("Debian's testing", 'PRETTY_NAME="Debian GNU/Linux trixie/sid"\nID=debian\n', no_number),
            ("Debian's testing, by an empty number", 'ID=debian\nVERSION_ID=""\n', no_number),
            ("Ubuntu", 'ID=ubuntu\nVERSION_ID="24.04"\n', no_number),
            ("no such file", None, no_number),
        ]
        for case, text, answer in cases:
            with self.subTest(case):
                release = self.write("os-release", text) if text is not None else os.path.join(self.tmp, "none")
                status, _, err = run(PYTHON, "-c", shim, self.notices, release, "link", "prog", map_path,
                                     os.path.join(self.tmp, "prog.libraries"), cross, env=self.env)
                if answer.startswith("debian-"):
                    self.assertEqual((status, err), (0, ""))
                    with open(os.path.join(self.tmp, "prog.libraries"), encoding="utf-8") as text:
                        self.assertEqual([e["distro"] for e in json.load(text)["libraries"]], [answer])
                else:
                    self.assertEqual((status, err), (1, f"{self.notices}: {answer}\n"))

    def test_an_installed_packages_object_is_named_with_the_source_that_dpkg_knows(self):
        # A cross toolchain's package, whose source and its version are not the package's own;
        # its folder is named after the Debian's GCC (12, 14, ...).
        found = sorted(glob.glob("/usr/lib/gcc-cross/aarch64-linux-gnu/*/crtbegin.o"))
        if not found:
            self.skipTest("no aarch64 cross toolchain (g++-aarch64-linux-gnu) holds a crtbegin.o")
        path = found[0]
        owner = run("dpkg-query", "-S", path)
        if owner[0] != 0:
            self.skipTest(f"no package holds {path}")
        package = owner[1].split(":")[0]
        facts = run("dpkg-query", "-W", "-f=${Version}\t${source:Package}\t${source:Version}", package)[1].split("\t")
        with open(os.path.join(SOURCE, "packaging", "libraries"), encoding="utf-8") as table:
            self.write("src/packaging/libraries", table.read())
        status, err, record = self.link("prog", f"LOAD {path}\n", self.alpha)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([(e["library"], e["package"], e["version"], e["source"], e["source_version"], e["members"])
                          for e in record["libraries"]], [("libgcc", package, *facts, ["crtbegin.o"])])

    def test_what_cannot_be_named_stops_the_link_with_one_line(self):
        unknown = self.package("gamma", "libgamma-dev", "3", "gamma", "Copyright: nobody\n", "12")
        uncopyrighted = self.package("delta", "libalpha-dev", "4", "alpha", None, "12")
        unstanzaed = self.package("eps", "libalpha-dev", "5", "alpha", "Format: x\n\nFiles: lib/*\nCopyright: x\nLicense: MIT\n", "12")
        self.write("eps/root/usr/lib/crt0.o", ELF, "wb")
        misused = self.package("zeta", "libalpha-dev", "6", "alpha", ALPHA_COPYRIGHT, "12", "Built-Using: alpha 1.0\n")
        uncontrolled = os.path.join(self.tmp, "eta", "root")
        os.makedirs(uncontrolled)
        unversioned = self.write("theta/root/DEBIAN/control", "Package: libalpha-dev\nArchitecture: amd64\n")
        unversioned = os.path.dirname(os.path.dirname(unversioned))
        unreleased = self.package("iota", "libalpha-dev", "7", "alpha", ALPHA_COPYRIGHT, "12")
        self.write("iota/apt/lists/deb.debian.org_debian_dists_x_InRelease", "Origin: Debian\n")
        cross = self.package("kappa", "libalpha-dev-arm64-cross", "8", "alpha", ALPHA_COPYRIGHT, "12")
        as_needed = "As-needed library included to satisfy reference by file (symbol)\n\nlibalpha.so.1  a.o (f)\n\n"
        cases = [
            ("a source that no stanza gives a licence", f"LOAD {unstanzaed}/usr/lib/crt0.o\n", (unstanzaed,),
             f"{unstanzaed}/usr/share/doc/libalpha-dev/copyright gives src/ (crt0.o of libalpha-dev) no licence"),
            ("a Built-Using field of no version", f"LOAD {misused}/usr/lib/crt0.o\n", (misused,),
             "a Built-Using field names alpha 1.0, which is no SOURCE (= VERSION)"),
            ("a package unpacked without its control files", f"LOAD {uncontrolled}/usr/lib/crt0.o\n", (uncontrolled,),
             f"no {uncontrolled}/DEBIAN/control (No such file or directory): unpack the control files of the "
             f"package into {uncontrolled}/DEBIAN"),
            ("a control file without a version", f"LOAD {unversioned}/usr/lib/crt0.o\n", (unversioned,),
             f"{unversioned}/DEBIAN/control lacks a Package, Version or Architecture field"),
            ("a package fetched with lists of no release", f"LOAD {unreleased}/usr/lib/crt0.o\n", (unreleased,),
             f"no Release file with a Version in {os.path.dirname(unreleased)}/apt/lists, so the Debian release of "
             f"the package unpacked into {unreleased} is unknown"),
            ("an object file the package does not hold", f"LOAD {self.alpha}/usr/lib/gone.o\n", (),
             f"cannot read {self.alpha}/usr/lib/gone.o, which the map names (No such file or directory)"),
            ("an object file of no package", "LOAD /nonexistent/lib/../lib/crt0.o\n", (),
             "prog links /nonexistent/lib/crt0.o, which no Debian package holds: build it in the project, "
             "or take it from a package named in "),
            ("a cross package whose library is not installed for its architecture",
             as_needed + f"LOAD {cross}/usr/lib/libalpha.so.1\n", (cross,),
             "dpkg-query knows no installed libalpha-dev:arm64"),
            ("a package of no library of the table", f"LOAD {unknown}/usr/lib/crt0.o\n", (unknown,),
             "prog links crt0.o of libgamma-dev 3, which has no notice: add its library to "),
            ("a package without its copyright file", f"LOAD {uncopyrighted}/usr/lib/crt0.o\n", (uncopyrighted,),
             f"no {uncopyrighted}/usr/share/doc/libalpha-dev/copyright, the copyright file of libalpha-dev"),
            ("a shared library named but not loaded",
             "As-needed library included to satisfy reference by file (symbol)\n\nlibz.so.1  a.o (f)\n\n", (),
             "the map names libz.so.1 as needed but loads no file of that name"),
            ("an empty map", "", (), f"no linker map {self.tmp}/prog.map for prog: link it with -Wl,-Map={self.tmp}/prog.map"),
            ("no map", False, (), f"no linker map {self.tmp}/gone.map for prog: link it with -Wl,-Map={self.tmp}/gone.map"),
            ("a file that is no linker map", None, (), "is no linker map of GNU ld or lld"),
        ]
        # An object file that dpkg knows, of a package of no library of the table.
        owner = run("dpkg-query", "-S", "/usr/lib/x86_64-linux-gnu/crt1.o")
        if owner[0] == 0:
            package = owner[1].split(":")[0]
            version = run("dpkg-query", "-W", "-f=${Version}", package)[1]
            cases.append(("an installed package of no library of the table",
                          "LOAD /usr/lib/x86_64-linux-gnu/crt1.o\n", (),
                          f"prog links crt1.o of {package} {version}, which has no notice: add its library to "))
        for case, map_text, roots, message in cases:
            with self.subTest(case):
                if map_text is None or map_text is False:
                    map_path = (self.write("prog.map", "garbage\0\xff(((\n/usr/lib/libc.a(\n") if map_text is None
                                else os.path.join(self.tmp, "gone.map"))
                    status, _, err = run(PYTHON, self.notices, "link", "prog", map_path,
                                         os.path.join(self.tmp, "prog.libraries"), self.alpha, env=self.env)
                    record = None
                else:
                    status, err, record = self.link("prog", map_text, *(roots or (self.alpha,)))
                self.assertEqual(status, 1)
                self.assertIn(message, err)
                self.assertEqual(len(err.strip().split("\n")), 1, err)
                self.assertIsNone(record)


    def test_a_file_whose_source_or_licence_cannot_be_told_stops_the_link_with_one_line(self):
        lib = f"{self.alpha}/usr/lib/libalpha.a"
        self.write("alpha/root/usr/lib/libjunk.a", b"junk\n", "wb")
        self.write("alpha/root/usr/lib/libbad.a", b"!<arch>\n" + f"{'one.o/':<16}{0:<12}{0:<6}{0:<6}{100644:<8}{'many':<10}`\n".encode() + ELF, "wb")
        beta = f"LOAD {self.beta}/usr/lib/gcc/crtbegin.o\n"
        cases = [
            ("a licence that the table names by no SPDX licence", TABLE.replace("dep5:MIT=MIT,", "dep5:"),
             member_lines(lib, ["one.o"]), "libalpha.a(one.o) of libalpha-dev 1.0-1 is from src/, under MIT in "),
            ("a member the archive does not hold", TABLE, member_lines(lib, ["gone.o"]),
             "the map names libalpha.a(gone.o), which "),
            ("an archive that is none", TABLE, member_lines(f"{self.alpha}/usr/lib/libjunk.a", ["one.o"]),
             "not an ar archive"),
            ("an archive of a malformed header", TABLE, member_lines(f"{self.alpha}/usr/lib/libbad.a", ["one.o"]),
             "an ar archive with a malformed member header"),
            # Of several faults, the first by name, whatever the order of the map.
            ("members the archive does not hold", TABLE, member_lines(lib, [f"gone{n}.o" for n in range(9, -1, -1)]),
             "the map names libalpha.a(gone0.o), which "),
            ("copyright lines that never end", TABLE.replace("lines:^Beta is Copyright:^$", "lines:^Beta is Copyright:^NEVER$"),
             beta, "matches ^NEVER$"),
            ("a file the free-form rules give no licence", TABLE.replace("free:*=", "free:crt1.o="), beta,
             "the table gives crtbegin.o of libbeta-12-dev no licence"),
            ("a row of five fields", TABLE.replace(" | under:libbeta/", ""), beta, "a row has 6 fields"),
            ("a rule of no kind", TABLE.replace("under:libbeta/", "guess"), beta, "no rule guess to find a source file"),
            ("a licence of no kind", TABLE.replace("free:*=", "spdx:*="), beta, "the licences are dep5:... or free:..."),
            ("a library of two rows", TABLE + "libx | alpha | under:x/ | dep5:MIT=MIT | dep5 | MIT=project\n", beta,
             "libraries:4: alpha has a row already"),
            ("a Debian licence without its SPDX name", TABLE.replace("dep5:MIT=MIT,", "dep5:MIT,"), beta,
             "libraries:2: dep5 licences are DEBIAN=SPDX,..., not MIT,BSD-2-clause=BSD-2-Clause"),
            ("a licence of no file", TABLE.replace("free:*=", "free:="), beta,
             "libraries:3: free licences are FILE...=EXPRESSION;..., not =GPL-3.0-or-later WITH GCC-exception-3.1"),
            ("a text without its source", TABLE.replace("MIT=project;", "MIT;"), beta,
             "libraries:2: a licence text is ID=SOURCE, not MIT"),
            ("a free-form file's lines taken per stanza", TABLE.replace("lines:^Beta is Copyright:^$", "dep5"), beta,
             "libraries:3: a machine-readable copyright file (dep5) gives its copyright lines per stanza"),
            ("copyright lines that never begin", TABLE.replace("lines:^Beta is Copyright:^$", "lines:^Nowhere:^$"),
             beta, "/usr/share/doc/libbeta-12-dev/copyright matches ^Nowhere"),
            ("copyright lines from no known source", TABLE.replace("lines:^Beta is Copyright:^$", "guess:x"), beta,
             "the table names an unknown source: guess:x"),
            ("no table", None, beta, "no table of libraries "),
        ]
        for case, table, map_text, message in cases:
            with self.subTest(case):
                if table is None:
                    os.remove(os.path.join(self.tmp, "src", "packaging", "libraries"))
                else:
                    self.write("src/packaging/libraries", table)
                status, err, record = self.link("prog", map_text)
                self.assertEqual(status, 1, err)
                self.assertIn(message, err)
                self.assertEqual(len(err.strip().split("\n")), 1, err)
                self.assertIsNone(record)


MUSL_COPYRIGHT = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2005-2020 Rich Felker
License: MIT

Files: crt/*
Copyright: 2005-2014 Rich Felker
License: public-domain
 The start files' own words.

Files: src/string/x86_64/*
Copyright: 2011 Someone Else
License: BSD-2-clause
 The words of a stanza, which the stand-alone paragraph's text stands before.

Files: src/string/x86_64/memcpy.s
Copyright: 2012 The Last Match
License: ISC

License: BSD-2-clause
 The BSD words.
 .
   An indented line, of a paragraph of its own.
 .
 The last paragraph.

License: ISC
 The ISC words."""
# The file ends without an empty line, or a line's end.

MUSL_ROW = ("musl-dev | musl | musl:musl | dep5:MIT=MIT,public-domain=LicenseRef-musl-public-domain,"
            "BSD-2-clause=BSD-2-Clause,ISC=ISC | dep5 | MIT=project;LicenseRef-musl-public-domain=dep5:public-domain;"
            "BSD-2-Clause=dep5:BSD-2-clause;ISC=dep5:ISC\n")


class PerFile(Fixture):
    """The licence of each file that a link took, read from the copyright stanza that gives its
    source path, the source found by musl's build rules over the source package's layout."""

    def setUp(self):
        super().setUp()
        self.write("src/packaging/libraries", TABLE + MUSL_ROW)
        self.musl = self.package("musl", "musl-dev", "1.2.3-1", "musl", MUSL_COPYRIGHT, "12")
        members = ["memcpy.lo", "memset.lo", "fputs.lo", "nosuch.lo"]
        self.write("musl/root/usr/lib/libc.a", ar_archive({m: ELF + m.encode() for m in members}), "wb")
        self.write("musl/root/usr/lib/crti.o", ELF + b"crti", "wb")

    def test_each_member_gets_the_licence_and_holders_of_the_last_stanza_matching_its_source(self):
        lib = f"{self.musl}/usr/lib/libc.a"
        map_text = member_lines(lib, ["memcpy.lo", "memset.lo", "fputs.lo"]) + f"LOAD {self.musl}/usr/lib/crti.o\n"
        status, err, record = self.link("prog", map_text, self.musl)
        self.assertEqual((status, err), (0, ""))
        [entry] = record["libraries"]
        self.assertEqual([(f["member"], f["sources"], f["licence"], f["copyright"]) for f in entry["files"]], [
            ("crti.o", ["crt/x86_64/crti.s"], "LicenseRef-musl-public-domain", ["2005-2014 Rich Felker"]),
            ("libc.a(fputs.lo)", ["src/stdio/fputs.c"], "MIT", ["2005-2020 Rich Felker"]),
            ("libc.a(memcpy.lo)", ["src/string/x86_64/memcpy.s"], "ISC", ["2012 The Last Match"]),
            ("libc.a(memset.lo)", ["src/string/x86_64/memset.s"], "BSD-2-Clause", ["2011 Someone Else"]),
        ])
        self.assertEqual(entry["licence"], "BSD-2-Clause AND ISC AND LicenseRef-musl-public-domain AND MIT")
        self.assertEqual(entry["members"], ["crti.o", "libc.a(fputs.lo)", "libc.a(memcpy.lo)", "libc.a(memset.lo)"])
        folder = os.path.join(self.tmp, "archive")
        self.assertEqual(run(PYTHON, self.notices, "archive", folder,
                             os.path.join(self.tmp, "prog.libraries"))[0], 0)
        self.assertIn("Under ISC, the code built from:\n  src/string/x86_64/memcpy.s\nCopyright:\n  2012 The Last Match\n",
                      self.read("archive/THIRD-PARTY-NOTICES.txt"))
        self.assertEqual(self.read("archive/LICENSES/LicenseRef-musl-public-domain.txt"), "The start files' own words.\n")
        # Debian's " ." lines are the text's empty lines.
        self.assertEqual(self.read("archive/LICENSES/BSD-2-Clause.txt"),
                         "The BSD words.\n\n  An indented line, of a paragraph of its own.\n\nThe last paragraph.\n")
        self.assertEqual(self.read("archive/LICENSES/ISC.txt"), "The ISC words.\n")
        self.assertEqual(sorted(os.listdir(os.path.join(folder, "LICENSES"))),
                         ["BSD-2-Clause.txt", "ISC.txt", "LicenseRef-musl-public-domain.txt", "MIT.txt"])

    def test_a_member_whose_licence_cannot_be_told_stops_the_link(self):
        lib = f"{self.musl}/usr/lib/libc.a"
        cases = [
            ("a licence the row names by no SPDX identifier", MUSL_ROW.replace(",ISC=ISC", ""),
             member_lines(lib, ["memcpy.lo"]), "is from src/string/x86_64/memcpy.s, under ISC in "),
            ("a member of no source", MUSL_ROW, member_lines(lib, ["nosuch.lo"]),
             "prog links libc.a(nosuch.lo) of musl-dev 1.2.3-1, whose source file cannot be told (musl's build "
             "rules find no source of it in packaging/layouts/musl-1.2.3), so neither can its licence"),
        ]
        for case, row, map_text, message in cases:
            with self.subTest(case):
                self.write("src/packaging/libraries", TABLE + row)
                status, err, record = self.link("prog", map_text, self.musl)
                self.assertEqual(status, 1, err)
                self.assertIn(message, err)
                self.assertEqual(len(err.strip().split("\n")), 1, err)

    def test_musls_build_rules_follow_the_architecture_and_the_layout_of_the_upstream_version(self):
        # The upstream part of an epoch's version may hold colons and hyphens.
        self.write("src/packaging/layouts/musl-9.9:x-rc", "# musl's files\n\ncrt/crt1.c\ncrt/i386/crti.s\ncrt/x86_64/crti.s\n"
                   "src/time/clock_gettime.c\ncompat/time32/clock_gettime32.c\nsrc/malloc/mallocng/malloc.c\n"
                   "src/malloc/lite_malloc.c\n")
        members = {m: ELF + m.encode() for m in ("clock_gettime.lo", "clock_gettime32.lo", "malloc.lo")}
        cases = [("i386", ["crt/i386/crti.s", "crt/crt1.c", "compat/time32/clock_gettime32.c", "src/malloc/mallocng/malloc.c"]),
                 # No 32-bit time on a 64-bit architecture.
                 ("amd64", ["crt/x86_64/crti.s", "crt/crt1.c", None, "src/malloc/mallocng/malloc.c"]),
                 # One that musl has no name for.
                 ("s390x", [None])]
        for architecture, sources in cases:
            with self.subTest(architecture):
                root = self.package(architecture, "musl-dev", "1:9.9:x-rc-3", "musl", MUSL_COPYRIGHT, "12",
                                    architecture=architecture)
                self.write(f"{architecture}/root/usr/lib/libc.a", ar_archive(members), "wb")
                for name in ("crti.o", "crt1.o"):
                    self.write(f"{architecture}/root/usr/lib/{name}", ELF, "wb")
                taken = [f"LOAD {root}/usr/lib/crti.o\n", f"LOAD {root}/usr/lib/crt1.o\n",
                         member_lines(f"{root}/usr/lib/libc.a", ["clock_gettime32.lo"]),
                         member_lines(f"{root}/usr/lib/libc.a", ["malloc.lo"])]
                for map_text, source in zip(taken, sources):
                    status, err, record = self.link("prog", map_text, root)
                    if source is None:
                        self.assertEqual(status, 1, err)
                        self.assertIn("whose source file cannot be told (musl's build rules find no source of it in "
                                      "packaging/layouts/musl-9.9:x-rc)", err)
                    else:
                        self.assertEqual((status, err), (0, ""))
                        self.assertEqual([f["sources"] for e in record["libraries"] for f in e["files"]], [[source]])
        with self.subTest("a version of no layout"):
            root = self.package("old", "musl-dev", "1.0-1", "musl", MUSL_COPYRIGHT, "12")
            self.write("old/root/usr/lib/crt1.o", ELF, "wb")
            status, err, record = self.link("prog", f"LOAD {root}/usr/lib/crt1.o\n", root)
            self.assertEqual((status, err.count("\n"), record), (1, 1, None), err)
            self.assertIn(f"whose source file cannot be told (there is no {self.tmp}/src/packaging/layouts/musl-1.0)", err)

    def test_the_sources_are_wrapped_at_a_hundred_columns_without_breaking_a_path(self):
        sources = ["src/a/x.c", "src/b/" + "b" * 79 + ".c", "src/c/" + "c" * 32 + ".c",
                   "src/h/" + "h" * 30 + "-" + "i" * 30 + ".c", "src/z/" + "z" * 100 + ".c"]
        self.write("src/packaging/layouts/musl-7.7", "".join(f"{source}\n" for source in sources))
        root = self.package("seven", "musl-dev", "7.7-1", "musl", MUSL_COPYRIGHT, "12")
        members = [os.path.basename(source)[:-2] + ".lo" for source in sources]
        self.write("seven/root/usr/lib/libc.a", ar_archive({m: ELF for m in members}), "wb")
        status, err, _ = self.link("prog", member_lines(f"{root}/usr/lib/libc.a", members), root)
        self.assertEqual((status, err), (0, ""))
        folder = os.path.join(self.tmp, "archive")
        self.assertEqual(run(PYTHON, self.notices, "archive", folder, os.path.join(self.tmp, "prog.libraries")), (0, "", ""))
        self.assertIn("\nUnder MIT, the code built from:\n"
                      f"  {sources[0]},\n  {sources[1]},\n  {sources[2]},\n  {sources[3]},\n  {sources[4]}\n"
                      "Copyright:\n  2005-2020 Rich Felker\n", self.read("archive/THIRD-PARTY-NOTICES.txt"))


DELTA_COPYRIGHT = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2020 Delta Author
           public-domain
License: MIT

Files: lib/x.c
 lib/y.c
Copyright:
 2020 Delta Author
 2019 Someone Else
License: BSD-2-clause

Files: lib/gpl.c
Copyright: 2018 Not Taken
License: GPL-2

Files: lib/bare.c
License: MIT

Files: debian/*
Copyright: 2022 A Debian Packager
License: MIT

License: MIT
 Delta's words.
"""


class Holders(Fixture):
    def test_a_free_form_row_reads_its_packages_copyright_file_in_either_form(self):
        """glibc's copyright file, free-form in Debian 12, is machine-readable in Debian 13: the
        row's "SOURCE or dep5:NAMES" takes the holders from whichever form the package ships."""
        row = "libdelta-dev | delta | under:lib/ | free:*=MIT | lines:^Beta is Copyright:^$ or dep5:BSD-2-clause | MIT=project\n"
        cases = [
            ("free-form", BETA_COPYRIGHT, row, 0, [["Beta is Copyright (C) 2001, 2002", "Free Software Foundation, Inc."]]),
            ("machine-readable", DELTA_COPYRIGHT, row, 0, [["2020 Delta Author", "2019 Someone Else"]]),
            ("machine-readable, and the row names no dep5 source", DELTA_COPYRIGHT,
             row.replace("or dep5:BSD-2-clause", "or lines:^Nowhere:^$"), 1, None),
        ]
        for case, text, table_row, status, holders in cases:
            with self.subTest(case):
                self.write("src/packaging/libraries", TABLE + table_row)
                delta = self.package(f"delta-{status}-{len(table_row)}-{len(text)}", "libdelta-dev", "2", "delta", text, "13")
                self.write(f"{os.path.basename(os.path.dirname(delta))}/root/usr/lib/crt0.o", ELF, "wb")
                got, err, record = self.link("prog", f"LOAD {delta}/usr/lib/crt0.o\n", delta)
                self.assertEqual(got, status, err)
                if status == 0:
                    self.assertEqual(err, "")
                    self.assertEqual([f["copyright"] for e in record["libraries"] for f in e["files"]], holders)
                else:
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertIn(f"{delta}/usr/share/doc/libdelta-dev/copyright is machine-readable, and "
                                  f"{self.tmp}/src/packaging/libraries names no source of its copyright lines "
                                  "for that form: lines:^Beta is Copyright:^$ or lines:^Nowhere:^$", err)

    def test_a_free_form_row_may_take_its_holders_from_the_stanzas_of_the_licences_it_names(self):
        self.write("src/packaging/libraries", TABLE + "libdelta-dev | delta | under:lib/ | free:*=MIT | dep5:MIT,BSD-2-clause | MIT=dep5:MIT\n")
        delta = self.package("delta", "libdelta-dev", "2", "delta", DELTA_COPYRIGHT, "12")
        self.write("delta/root/usr/lib/crt0.o", ELF, "wb")
        status, err, record = self.link("prog", f"LOAD {delta}/usr/lib/crt0.o\n", delta)
        self.assertEqual((status, err), (0, ""))
        # Each holder once, in the file's order, neither Debian's packager nor the public domain.
        self.assertEqual([f["copyright"] for e in record["libraries"] for f in e["files"]],
                         [["2020 Delta Author", "2019 Someone Else"]])
        # A licence that two libraries give a text of: the first library's, by name, is written.
        status, err, _ = self.link("first", member_lines(f"{self.alpha}/usr/lib/libalpha.a", ["one.o"]))
        self.assertEqual((status, err), (0, ""))
        folder = os.path.join(self.tmp, "archive")
        self.assertEqual(run(PYTHON, self.notices, "archive", folder, os.path.join(self.tmp, "prog.libraries"),
                             os.path.join(self.tmp, "first.libraries")), (0, "", ""))
        with open(os.path.join(self.tmp, "src", "LICENSES", "MIT.txt"), encoding="utf-8") as mit:
            self.assertEqual(self.read("archive/LICENSES/MIT.txt"), mit.read())


GAMMA_ROW = ("libgamma-dev | gamma | debug-info import-stub:mingw-w64 | dep5:MIT=MIT,BSD-2-clause=BSD-2-Clause | dep5 "
             "| MIT=project;BSD-2-Clause=dep5:BSD-2-clause\n")

# An lld map's head: its columns.
LLD_HEAD = "             VMA              LMA     Size Align Out     In      Symbol\n"


class Objects(Fixture):
    """The source of each object as the toolchain's own tools read it from the object: the compile
    unit its debugging information names, or the module definitions an import stub was made from.
    The objects are built here, by the tools a build of the project has."""

    def setUp(self):
        super().setUp()
        for tool in ("gcc", "objdump", "nm"):
            if not shutil.which(tool):
                self.skipTest(f"no {tool} to build and read the objects with")
        self.write("src/packaging/libraries", TABLE + GAMMA_ROW)
        self.gamma = self.package("gamma", "libgamma-dev", "10.0.0-3", "gamma", ALPHA_COPYRIGHT, "12")

    def compiled(self, source, text, *command):
        """The bytes of SOURCE, of TEXT, compiled with debugging information (by COMMAND)."""
        self.write(os.path.join("build", source), text)
        out = os.path.join(self.tmp, "build", "out.o")
        compiler, *flags = command or ["gcc"]
        subprocess.run([compiler, "-g", *flags, "-c", "-ffunction-sections", "-fdata-sections", "-o", out, source],
                       cwd=os.path.join(self.tmp, "build"), check=True)
        with open(out, "rb") as data:
            return data.read()

    def files(self, record):
        return [(f["member"], f["sources"], f["how"], f["licence"]) for e in record["libraries"] for f in e["files"]]

    def test_each_member_is_from_the_compile_unit_that_its_debugging_information_names(self):
        members = [("one.o", self.compiled("src/one.c", "int one(void) { return 1; }\n")),
                   # Two members of one name: the map's sections tell which of them the link took.
                   ("dup.o", self.compiled("src/dup.c", "int dup_one;\n")),
                   ("dup.o", self.compiled("./src/other.c", "int dup_two;\n")),
                   ("a-member-of-a-long-name.o", self.compiled("src/long.c", "int f(void) { return 2; }\n"))]
        lib = f"{self.gamma}/usr/lib/libgamma.a"
        self.write("gamma/root/usr/lib/libgamma.a", ar_archive(members), "wb")
        record = self.linked_by_lld(lib, (("dup.o", "bss.dup_two"), ("one.o", "text.one"),
                                          ("a-member-of-a-long-name.o", "text.f")))
        how = "the compile unit that its debugging information names"
        self.assertEqual(self.files(record), [
            ("libgamma.a(a-member-of-a-long-name.o)", ["src/long.c"], how, "MIT"),
            ("libgamma.a(dup.o)", ["src/other.c"], how, "BSD-2-Clause"),
            ("libgamma.a(one.o)", ["src/one.c"], how, "MIT"),
        ])
        # A GNU ld map does not say which of the two was taken: both sources, of two licences.
        status, err, record = self.link("prog", member_lines(lib, ["dup.o"]), self.gamma)
        self.assertEqual((status, err.count("\n"), record), (1, 1, None), err)
        self.assertIn("libgamma.a(dup.o) of libgamma-dev may be from any of src/dup.c, src/other.c, which are under "
                      "different licences or holders: which one cannot be told", err)

    @unittest.skipUnless(shutil.which("clang") and shutil.which("llvm-dwarfdump"),
                         "no clang and llvm-dwarfdump to build and read a WebAssembly object with")
    def test_a_webassembly_member_is_from_the_compile_unit_that_its_debugging_information_names(self):
        members = [("one.o", self.compiled("src/one.c", "int one(void) { return 1; }\n")),
                   ("w.o", self.compiled("src/w.c", "int w(void) { return 3; }\n", "clang", "--target=wasm32"))]
        lib = f"{self.gamma}/usr/lib/libgamma.a"
        self.write("gamma/root/usr/lib/libgamma.a", ar_archive(members), "wb")
        record = self.linked_by_lld(lib, (("one.o", "text.one"), ("w.o", "text.w")))
        how = "the compile unit that its debugging information names"
        self.assertEqual(self.files(record), [("libgamma.a(one.o)", ["src/one.c"], how, "MIT"),
                                              ("libgamma.a(w.o)", ["src/w.c"], how, "MIT")])

    def linked_by_lld(self, lib, taken):
        """The record of a link whose lld map shows it taking each (member, section) of TAKEN from LIB."""
        map_text = LLD_HEAD + "".join(f"       0        0        4     4         {lib}({member}):(.{section})\n"
                                      for member, section in taken)
        map_path = self.write("prog.map", map_text)
        record_path = os.path.join(self.tmp, "prog.libraries")
        status, _, err = run(PYTHON, self.notices, "link", "prog", map_path, record_path, self.gamma, env=self.env)
        self.assertEqual((status, err), (0, ""))
        with open(record_path, encoding="utf-8") as text:
            return json.load(text)

    def test_an_import_stub_is_from_the_module_definitions_of_its_library(self):
        for tool in ("x86_64-w64-mingw32-dlltool", "x86_64-w64-mingw32-gcc"):
            if not shutil.which(tool):
                self.skipTest(f"no {tool} to build the objects with")
        older = self.package("older", "libgamma-dev", "9.0.0-1", "gamma", ALPHA_COPYRIGHT, "12")
        for root in (self.gamma, older):
            os.makedirs(os.path.join(root, "usr", "lib"))
        for library in ("kernel32", "nosuch"):
            definitions = self.write(f"{library}.def", f"LIBRARY {library.upper()}.dll\nEXPORTS\nExitProcess\n")
            subprocess.run(["x86_64-w64-mingw32-dlltool", "-d", definitions, "-l", f"lib{library}.a"],
                           cwd=f"{self.gamma}/usr/lib", check=True)
        plain = self.write("gamma/root/usr/lib/plain.a", ar_archive({"plain.o": self.compiled(
            "plain.c", "int plain(void) { return 0; }\n", "x86_64-w64-mingw32-gcc", "-g0")}), "wb")
        subprocess.run(["x86_64-w64-mingw32-dlltool", "-d", os.path.join(self.tmp, "kernel32.def"), "-l",
                        "libkernel32.a"], cwd=f"{older}/usr/lib", check=True)
        status, err, record = self.link("prog", member_lines(f"{self.gamma}/usr/lib/libkernel32.a",
                                                             ["libkernel32_a_s00000.o", "libkernel32_a_h.o"]), self.gamma)
        self.assertEqual((status, err), (0, ""))
        how = ("an import stub of libkernel32.a, made from the definitions of that name in "
               "packaging/layouts/mingw-w64-10.0.0")
        self.assertEqual(self.files(record), [
            (f"libkernel32.a({member})", ["mingw-w64-crt/lib-common/kernel32.def.in"], how, "MIT")
            for member in ("libkernel32_a_h.o", "libkernel32_a_s00000.o")])
        no_debugging = "it has no debugging information"
        cases = [
            ("a library of no definitions", f"{self.gamma}/usr/lib/libnosuch.a", "libnosuch_a_s00000.o", self.gamma,
             f"{no_debugging}; packaging/layouts/mingw-w64-10.0.0 has no definitions for libnosuch.a"),
            ("an object that is no stub", plain, "plain.o", self.gamma, f"{no_debugging}; it is no import stub"),
            ("a version of no layout", f"{older}/usr/lib/libkernel32.a", "libkernel32_a_s00000.o", older,
             f"{no_debugging}; there is no {self.tmp}/src/packaging/layouts/mingw-w64-9.0.0"),
        ]
        for case, archive, member, root, message in cases:
            with self.subTest(case):
                status, err, record = self.link("prog", member_lines(archive, [member]), root)
                self.assertEqual((status, err.count("\n"), record), (1, 1, None), err)
                self.assertIn(f"whose source file cannot be told ({message}), so neither can its licence", err)


class Archive(Fixture):
    def notice(self, *records):
        folder = os.path.join(self.tmp, "archive")
        status, _, err = run(PYTHON, self.notices, "archive", folder, *records)
        return status, err, folder

    def test_the_notice_names_each_library_its_version_what_each_program_took_and_its_holders(self):
        records = self.two_programs()
        status, err, folder = self.notice(*records)
        self.assertEqual((status, err), (0, ""))
        # Written again over what a step before wrote.
        self.assertEqual(self.notice(*records), (0, "", folder))
        with open(os.path.join(folder, "THIRD-PARTY-NOTICES.txt"), encoding="utf-8") as text:
            notice = text.read()
        self.assertEqual(notice, """\
Third-party code in these programs

The programs are the work of the parkfee and tempclass developers, under the MIT licence
(LICENSES/MIT.txt). Each is linked statically, so it also holds the parts of the libraries
below that its link took, which are listed with each library. Each licence named is in
LICENSES/, under its SPDX name. The versions are those of the Debian packages linked; the
source of each is the Debian source package that built it (apt-get source PACKAGE).


alpha

Debian package: libalpha-dev 1.0-1
Licence:        MIT
In:             first: libalpha.a (1 member)
                second: libalpha.a (10 members)

Under MIT, the code built from:
  src/
Copyright:
  2020 Alpha Author <alpha@example.org>
  2021 Alpha Author <alpha@example.org>


beta

Debian package: libbeta-12-dev 12.2-3
Licence:        GPL-3.0-or-later WITH GCC-exception-3.1
In:             first: crtbegin.o
                second: crtbegin.o, crtend.o

Under GPL-3.0-or-later WITH GCC-exception-3.1, the code built from:
  libbeta/
Copyright:
  Beta is Copyright (C) 2001, 2002
  Free Software Foundation, Inc.
""")
        texts = {name: self.read(os.path.join(folder, "LICENSES", name))
                 for name in sorted(os.listdir(os.path.join(folder, "LICENSES")))}
        with open(os.path.join(os.path.dirname(self.notices), "..", "LICENSES", "MIT.txt"), encoding="utf-8") as mit:
            self.assertEqual(texts, {
                "GCC-exception-3.1.txt": "RUNTIME EXCEPTION\nthe exception's words, for the runtime of Beta.\n",
                "GPL-3.0-or-later.txt": "GPL TEXT\nthe GPL's words\nEND OF GPL\n",
                "MIT.txt": mit.read(),
            })

    def test_what_the_table_cannot_say_stops_the_notice(self):
        records = self.two_programs()
        cases = [
            # A record left from before a row went: no other row's licence may stand in for it.
            ("a library without a row", TABLE.replace("-cross | alpha |", "-cross | alpha2 |"),
             "alpha has no row in "),
            ("a licence without its text", TABLE.replace("GPL-3.0-or-later=lines:^GPL TEXT$:^END OF GPL( =+)?$", "GPL-3.0-or-later=dep5:GPL-3"),
             "no text for GPL-3.0-or-later of beta"),
            ("a licence the table gives no text", TABLE.replace("MIT=project;", ""),
             "libraries gives no text for MIT, which files of alpha are under"),
            ("a text the script does not hold", TABLE.replace("MIT=project;", "MIT=notices:MIT;"),
             "the table names an unknown source: notices:MIT"),
        ]
        status, err, _ = self.link("loader", "As-needed library included to satisfy reference by file (symbol)\n\n"
                                   f"libalpha.so.1  a.o (f)\n\nLOAD {self.alpha}/usr/lib/libalpha.so.1\n")
        self.assertEqual((status, err), (0, ""))
        with open(records[0], encoding="utf-8") as text:
            fileless = json.load(text)
        for entry in fileless["libraries"]:
            entry["files"] = []
        fileless = self.write("fileless.libraries", json.dumps(fileless))
        record_cases = [
            ("a program's record given twice", [records[0], records[1], records[0]],
             f"the records {records[0]} {records[1]} {records[0]} name a program twice"),
            ("programs that only load libraries", [os.path.join(self.tmp, "loader.libraries")],
             f"the records {self.tmp}/loader.libraries name no library"),
            ("a record of no file", [fileless], "the records name no file of alpha, nor its licence"),
        ]
        for case, given, message in record_cases:
            with self.subTest(case):
                status, err, folder = self.notice(*given)
                self.assertEqual((status, err.count("\n")), (1, 1), err)
                self.assertIn(message, err)
                self.assertFalse(os.path.exists(os.path.join(folder, "THIRD-PARTY-NOTICES.txt")))
        with open(records[0], encoding="utf-8") as text:
            whole = json.load(text)
        broken_files = []
        for field, value in (("licence", 1), ("copyright", "2020 Alpha Author"), ("sources", "src/")):
            record = json.loads(json.dumps(whole))
            record["libraries"][0]["files"][0][field] = value
            broken_files.append((f"a file whose {field} is {type(value).__name__}", json.dumps(record)))
        for case, text in [("not JSON", "{"), ("a list", "[1]"), ("a library without its files",
                                                                  json.dumps({"program": "p", "libraries": [{"library": "alpha"}]}))
                           ] + broken_files:
            with self.subTest(case):
                broken = self.write("broken.libraries", text)
                for command in (("archive", os.path.join(self.tmp, "archive")), ("sbom", broken, "A <a@b.c>")):
                    status, _, err = run(PYTHON, self.notices, *command, broken, env=self.env)
                    self.assertEqual(status, 1, err)
                    self.assertEqual(len(err.strip().split("\n")), 1, err)
                    self.assertIn("is no record of a link", err)
        for case, table, message in cases:
            with self.subTest(case):
                self.write("src/packaging/libraries", table)
                shutil.rmtree(os.path.join(self.tmp, "archive"), True)
                status, err, folder = self.notice(*records)
                self.assertEqual(status, 1, err)
                self.assertIn(message, err)
                self.assertFalse(os.path.exists(os.path.join(folder, "THIRD-PARTY-NOTICES.txt")))
                self.write("src/packaging/libraries", TABLE)


def deb(path, files, depends=b"libalpha1 (>= 1.0), libc6 (>= 2.34)"):
    """A .deb at PATH whose data.tar.xz holds FILES, {name: bytes}, and whose control file
    names DEPENDS."""
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w:xz") as archive:
        for name, content in sorted(files.items()):
            info = tarfile.TarInfo("./" + name)
            info.size = len(content)
            archive.addfile(info, io.BytesIO(content))
    control = io.BytesIO()
    with tarfile.open(fileobj=control, mode="w:xz") as archive:
        text = b"Package: x\nDepends: " + depends + b"\nDescription: x\n"
        info = tarfile.TarInfo("./control")
        info.size = len(text)
        archive.addfile(info, io.BytesIO(text))
    members = [("debian-binary", b"2.0\n"), ("control.tar.xz", control.getvalue()), ("data.tar.xz", data.getvalue())]
    with open(path, "wb") as out:
        out.write(b"!<arch>\n")
        for name, content in members:
            out.write(f"{name:<16}{0:<12}{0:<6}{0:<6}{100644:<8}{len(content):<10}`\n".encode())
            out.write(content + (b"\n" if len(content) % 2 else b""))


def zip_file(path, files):
    with zipfile.ZipFile(path, "w") as archive:
        for name, content in sorted(files.items()):
            archive.writestr(name, content)


def page(path, files):
    embedded = ", ".join(f"{name.split('.')[0]}: '{base64.b64encode(content).decode()}'"
                         for name, content in sorted(files.items()))
    with open(path, "w", encoding="utf-8") as out:
        out.write(f"<html><script>const embedded = {{ {embedded} }};</script></html>\n")


def elf_program(wide, interpreter):
    """An ELF program (64-bit little-endian, or 32-bit big-endian) whose second program header
    names INTERPRETER, after a PT_LOAD."""
    named = interpreter.encode() + b"\0"
    if wide:
        header = b"\x7fELF\x02\x01\x01" + b"\0" * 25 + struct.pack("<Q", 64) + b"\0" * 14 + struct.pack("<HH", 56, 2)
        header += b"\0" * (64 - len(header))
        load = struct.pack("<I", 1) + b"\0" * 52
        interp = struct.pack("<IIQQQQQQ", 3, 4, 176, 0, 0, len(named), len(named), 1)
    else:
        header = b"\x7fELF\x01\x02\x01" + b"\0" * 21 + struct.pack(">I", 52) + b"\0" * 10 + struct.pack(">HH", 32, 2)
        header += b"\0" * (52 - len(header))
        load = struct.pack(">I", 1) + b"\0" * 28
        interp = struct.pack(">IIIIIIII", 3, 116, 0, 0, len(named), len(named), 4, 1)
    return header + load + interp + named + b"the program"


def leb(value):
    out = b""
    while True:
        byte, value = value & 0x7F, value >> 7
        out += bytes([byte | (0x80 if value else 0)])
        if not value:
            return out


def wasm_module(imports):
    """A WebAssembly module of two types, the IMPORTS [(module, name, kind, description)] and a
    custom section long enough that its size takes two bytes."""
    def section(number, content):
        return bytes([number]) + leb(len(content)) + content

    def name(text):
        return leb(len(text)) + text.encode()
    entries = leb(len(imports)) + b"".join(name(m) + name(n) + bytes([k]) + d for m, n, k, d in imports)
    return (b"\0asm\x01\0\0\0" + section(1, b"\x02\x60\x01\x7f\x00\x60\x00\x00") + section(2, entries)
            + section(0, name("notes") + b"x" * 200))


class Sbom(Fixture):
    ARTEFACTS = [
        # (name, how it is made, its programs as it holds them, other files)
        ("x-linux.tar.gz", tar_gz, {"x/bin/first": ELF + b"1", "x/bin/second": ELF + b"2"}, {"x/README.md": b"#"}),
        ("x_amd64.deb", deb, {"usr/bin/first": ELF + b"1", "usr/bin/second": ELF + b"2"},
         {"usr/share/doc/x/copyright": b"c"}),
        ("x-web.html", page, {"first.wasm": WASM + b"1", "second.wasm": WASM + b"2"}, {}),
    ]
    MAINTAINER = "The x developers <x@example.invalid>"

    def sbom(self, artefact, *records):
        return run(PYTHON, self.notices, "sbom", artefact, self.MAINTAINER, *records, env=self.env)

    def check(self, artefact):
        return run(PYTHON, self.notices, "check-sbom", artefact, artefact + ".cdx.json")

    def test_each_artefact_names_itself_its_programs_as_shipped_and_what_their_links_took(self):
        records = self.two_programs()
        for name, make, programs, others in self.ARTEFACTS:
            with self.subTest(name):
                artefact = os.path.join(self.tmp, name)
                make(artefact, dict(programs, **others))
                self.assertEqual(self.sbom(artefact, *records), (0, "", ""))
                with open(artefact + ".cdx.json", "rb") as text:
                    first_bytes = text.read()
                bom = json.loads(first_bytes)
                with open(artefact, "rb") as data:
                    data = data.read()
                sums = [{"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()},
                        {"alg": "SHA-512", "content": hashlib.sha512(data).hexdigest()}]
                self.assertEqual((bom["bomFormat"], bom["specVersion"], bom["version"]), ("CycloneDX", "1.6", 1))
                # Written as JSON is commonly laid out, its text as it is, ending with a line's end.
                self.assertEqual(first_bytes.decode(), json.dumps(bom, indent=2, ensure_ascii=False) + "\n")
                self.assertEqual(bom["metadata"]["timestamp"], "2027-01-15T08:00:00Z")
                # Written by the system's own Python.
                [script] = [t for t in bom["metadata"]["tools"]["components"] if t["name"] == "packaging/notices"]
                self.assertIn(f"run by {os.path.realpath('/usr/bin/python3')} ", script["description"])
                # And by its Debian package, where dpkg knows it.
                python = os.path.realpath("/usr/bin/python3")
                owner = run("dpkg-query", "-S", python)
                if owner[0] == 0:
                    package = owner[1].split("\n")[0].split(": ", 1)[0]
                    version = run("dpkg-query", "-W", "-f=${Version}", package)[1]
                    self.assertTrue(script["description"].endswith(f", Debian package {package.split(':')[0]} {version})"),
                                    script["description"])
                self.assertEqual(bom["metadata"]["manufacturer"]["contact"],
                                 [{"name": "The x developers", "email": "x@example.invalid"}])
                component = bom["metadata"]["component"]
                self.assertEqual((component["name"], component["hashes"]), (name, sums))
                web = name.endswith(".html")

                def properties(file_name, executable, archive, structured=True):
                    return [{"name": f"bsi:component:{key}", "value": value} for key, value in (
                        ("filename", file_name), ("executable", "executable" if executable else "non-executable"),
                        ("archive", "archive" if archive else "no archive"),
                        ("structured", "structured" if structured else "unstructured"))]
                # The page is a program of its own; the archives and the .deb hold theirs.
                self.assertEqual(component["properties"], properties(name, web, not web))
                shipped = {}
                for file_name, content in programs.items():
                    shipped[os.path.basename(file_name).split(".")[0]] = (
                        os.path.basename(file_name), hashlib.sha512(content).hexdigest())
                by_ref = {c["bom-ref"]: c for c in bom["components"]}
                for program in (c for c in bom["components"] if c["type"] == "application"):
                    self.assertEqual(program["properties"][1:], properties("", True, False, False)[1:])
                got = {c["name"]: (next(p["value"] for p in c["properties"] if p["name"] == "bsi:component:filename"),
                                   c["hashes"][1]["content"], c["purl"],
                                   [r["hashes"] for r in c["externalReferences"] if r["type"] == "distribution"])
                       for c in bom["components"] if c["type"] == "application"}
                self.assertEqual(got, {program: (file_name, digest, f"pkg:generic/{program}@1.0.0",
                                                 [[{"alg": "SHA-512", "content": digest}]])
                                       for program, (file_name, digest) in shipped.items()})
                self.assertEqual([r["hashes"] for r in component["externalReferences"] if r["type"] == "distribution"],
                                 [sums[1:]])
                dependencies = {d["ref"]: d["dependsOn"] for d in bom["dependencies"]}
                self.assertEqual(dependencies[name], ["first", "second"])
                # The artefact first, as the head of the tree.
                self.assertEqual(bom["dependencies"][0]["ref"], name)
                # Every library at the top level, each program's own, the structure in dependencies.
                libraries = {program: [(by_ref[ref]["purl"], by_ref[ref]["licenses"][0]["expression"],
                                        [o["location"] for o in by_ref[ref]["evidence"]["occurrences"]])
                                       for ref in dependencies[program] if "scope" not in by_ref[ref]]
                             for program in ("first", "second")}
                beta = "pkg:deb/debian/libbeta-12-dev@12.2-3?arch=amd64&distro=debian-13"
                alpha = "pkg:deb/debian/libalpha-dev@1.0-1?arch=amd64&distro=debian-12&upstream=alpha"
                gpl = "GPL-3.0-or-later WITH GCC-exception-3.1"
                self.assertEqual(libraries, {
                    "first": [(alpha, "MIT", ["libalpha.a(one.o)"]), (beta, gpl, ["crtbegin.o"])],
                    "second": [(alpha, "MIT", [f"libalpha.a(m{n}.o)" for n in range(10)]),
                               (beta, gpl, ["crtbegin.o", "crtend.o"])],
                })
                self.assertEqual(dependencies["first"], ["libalpha-dev:amd64@first", "libbeta-12-dev:amd64@first"])
                # The files the link took of each, with their SHA-512.
                with open(os.path.join(self.alpha, "usr", "lib", "libalpha.a"), "rb") as lib:
                    digest = hashlib.sha512(lib.read()).hexdigest()
                files = [by_ref[ref] for ref in dependencies["libalpha-dev:amd64@second"]]
                self.assertEqual([(f["name"], f["hashes"]) for f in files],
                                 [("libalpha.a", [{"alg": "SHA-512", "content": digest}])])
                files += [by_ref[ref] for ref in dependencies["libbeta-12-dev:amd64@second"]]
                self.assertEqual([(f["type"], f["description"], f["licenses"], f["properties"]) for f in files], [
                    ("file", "libalpha.a of libalpha-dev, of which the link of second took 10 members",
                     [{"expression": "MIT", "acknowledgement": "declared"}], properties("libalpha.a", False, True)),
                    ("file", "crtbegin.o of libbeta-12-dev, of which the link of second took the whole",
                     [{"expression": gpl, "acknowledgement": "declared"}], properties("crtbegin.o", False, False)),
                    ("file", "crtend.o of libbeta-12-dev, of which the link of second took the whole",
                     [{"expression": gpl, "acknowledgement": "declared"}], properties("crtend.o", False, False)),
                ])
                self.assertEqual([dependencies[f["bom-ref"]] for f in files], [[], [], []])
                self.assertEqual(bom["compositions"][0]["aggregate"], "complete")
                self.assertEqual(set(bom["compositions"][0]["dependencies"]), set(dependencies))
                self.assertEqual(self.check(artefact), (0, "", ""))
                # The same artefact gives the same bytes, its serial number among them.
                self.assertEqual(self.sbom(artefact, *records)[0], 0)
                with open(artefact + ".cdx.json", "rb") as text:
                    self.assertEqual(text.read(), first_bytes)
                # Other content, of the same artefact, is another document: another serial number.
                # Run by whichever python3 comes first, as the script's first line has it.
                self.assertEqual(run(sys.executable, self.notices, "sbom", artefact, "Anöther <a@example.invalid>",
                                     *records, env=self.env)[0], 0)
                with open(artefact + ".cdx.json", encoding="utf-8") as text:
                    other = text.read()
                self.assertIn('"name": "Anöther"', other)
                other = json.loads(other)
                [script] = [t for t in other["metadata"]["tools"]["components"] if t["name"] == "packaging/notices"]
                self.assertIn(f"run by {os.path.realpath('/usr/bin/python3')} ", script["description"])
                self.assertNotEqual(other["serialNumber"], bom["serialNumber"])
                self.assertEqual(other["metadata"]["component"]["hashes"], bom["metadata"]["component"]["hashes"])

    def test_what_the_programs_need_of_the_machine_is_named_outside_the_delivery(self):
        needed = ("As-needed library included to satisfy reference by file (symbol)\n\n"
                  f"libalpha.so.1  a.o (f)\n\nLOAD {self.alpha}/usr/lib/libalpha.so.1\n")
        lib = f"{self.alpha}/usr/lib/libalpha.a"
        for program in ("first", "second"):
            status, err, _ = self.link(program, needed + member_lines(lib, ["one.o"]))
            self.assertEqual((status, err), (0, ""))
        records = [os.path.join(self.tmp, f"{p}.libraries") for p in ("first", "second")]
        elves = {"usr/bin/first": elf_program(True, "/lib64/ld-linux-x86-64.so.2"),
                 "usr/bin/second": elf_program(False, "/lib/ld.so.1")}
        loaded = {"type": "library", "supplier": {"name": "Debian", "url": ["https://www.debian.org/"]},
                  "name": "libalpha-dev", "description": "alpha, which the program loads: libalpha.so.1",
                  "licenses": [{"expression": "MIT", "acknowledgement": "declared"}],
                  "purl": "pkg:deb/debian/libalpha-dev?arch=amd64&distro=debian-12&upstream=alpha",
                  "bom-ref": "libalpha-dev:amd64", "scope": "required"}
        interpreters = [
            {"type": "file", "name": "/lib/ld.so.1", "bom-ref": "interpreter:/lib/ld.so.1", "scope": "required",
             "description": "the program interpreter (PT_INTERP) that loads the program, from libalpha-dev"},
            {"type": "file", "name": "/lib64/ld-linux-x86-64.so.2", "bom-ref": "interpreter:/lib64/ld-linux-x86-64.so.2",
             "scope": "required",
             "description": "the program interpreter (PT_INTERP) that loads the program, from libalpha-dev"},
        ]

        def ranged(versions):
            return dict(loaded, description=loaded["description"] + f"; the package's Depends accepts {versions}",
                        properties=[{"name": "version range", "value": versions}])

        def made(depends):
            return lambda path: deb(path, elves, depends)
        cases = [
            # The .deb's Depends bounds the version that the user's machine loads.
            ("x_amd64.deb", made(b"libc6 (>= 2.34), libalpha-dev (<< 1:2.0), libbeta"), ranged("vers:deb/<1:2.0")),
            ("x_amd64.deb", made(b"libalpha-dev (>= 1.0)"), ranged("vers:deb/>=1.0")),
            ("x_amd64.deb", made(b"libc6,libalpha-dev"), ranged("vers:deb/*")),
            ("x-linux.tar.gz", lambda path: tar_gz(path, {"x/" + name: data for name, data in elves.items()}),
             dict(loaded, version="1.0-1")),
        ]
        for name, make, library in cases:
            with self.subTest(name):
                artefact = os.path.join(self.tmp, name)
                make(artefact)
                self.assertEqual(self.sbom(artefact, *records), (0, "", ""))
                with open(artefact + ".cdx.json", encoding="utf-8") as text:
                    bom = json.load(text)
                outside = [c for c in bom["components"] if "scope" in c]
                self.assertEqual(outside, interpreters + [library])
                # Each component once: what a program loads is not also what its link took.
                self.assertEqual(sorted(c["bom-ref"] for c in bom["components"] if "scope" not in c), sorted([
                    "first", "libalpha-dev:amd64@first", "libalpha.a@libalpha-dev:amd64@first",
                    "libalpha-dev:amd64@second", "libalpha.a@libalpha-dev:amd64@second", "second"]))
                dependencies = {d["ref"]: d["dependsOn"] for d in bom["dependencies"]}
                self.assertEqual(dependencies["first"], ["libalpha-dev:amd64@first", "libalpha-dev:amd64",
                                                         "interpreter:/lib64/ld-linux-x86-64.so.2"])
                self.assertEqual(dependencies["second"], ["libalpha-dev:amd64@second", "libalpha-dev:amd64",
                                                          "interpreter:/lib/ld.so.1"])
                self.assertEqual(bom["compositions"][1:], [{"aggregate": "unknown", "assemblies": sorted(
                    ["libalpha-dev:amd64", "interpreter:/lib/ld.so.1", "interpreter:/lib64/ld-linux-x86-64.so.2"])}])
                self.assertNotIn("libalpha-dev:amd64", bom["compositions"][0]["dependencies"])
                # What is outside is named without what it needs in turn, which is not known.
                self.assertEqual([dependencies[c["bom-ref"]] for c in outside], [[], [], []])

    def test_the_interfaces_a_module_imports_and_the_dlls_a_windows_program_imports_are_named(self):
        records = self.two_programs()
        function, table, memory, global_ = leb(0), b"\x70\x01" + leb(1) + leb(300), b"\x01" + leb(1) + leb(2), b"\x7f\x00"
        modules = {"first.wasm": wasm_module([("wasi_snapshot_preview1", "fd_write", 0, function),
                                              ("env", "__indirect_function_table", 1, table),
                                              ("memory_module", "memory", 2, memory),
                                              ("globals", "g", 3, global_),
                                              ("last", "f", 0, function)]),
                   # A name long enough that its length takes two bytes.
                   "second.wasm": wasm_module([("env", "m", 2, b"\x00" + leb(1)), ("x" * 130, "f", 0, function),
                                               ("tables", "t", 1, b"\x70\x00" + leb(1)),
                                               ("wasi_snapshot_preview1", "args_get", 0, function)])}
        artefact = os.path.join(self.tmp, "x-web.html")
        page(artefact, modules)
        self.assertEqual(self.sbom(artefact, *records), (0, "", ""))
        with open(artefact + ".cdx.json", encoding="utf-8") as text:
            bom = json.load(text)
        dependencies = {d["ref"]: d["dependsOn"] for d in bom["dependencies"]}
        self.assertEqual([d for d in dependencies["first"] if d.startswith("wasm-import:")],
                         [f"wasm-import:{m}" for m in ("env", "globals", "last", "memory_module", "wasi_snapshot_preview1")])
        self.assertEqual([d for d in dependencies["second"] if d.startswith("wasm-import:")],
                         [f"wasm-import:{m}" for m in ("env", "tables", "wasi_snapshot_preview1", "x" * 130)])
        [platform] = [c for c in bom["components"] if c["bom-ref"] == "wasm-import:globals"]
        self.assertEqual((platform["type"], platform["name"], platform["scope"]), ("platform", "globals", "required"))
        compiler = "x86_64-w64-mingw32-gcc"
        if not shutil.which(compiler):
            self.skipTest(f"no {compiler} to build a Windows program with")
        programs = {}
        # One with the C runtime, one of a few kilobytes that calls Windows alone.
        for program, text, flags in (
                ("first", "int main(void) { return 0; }\n", []),
                ("second", "__declspec(dllimport) void __stdcall ExitProcess(unsigned);\n"
                           "void start(void) { ExitProcess(0); }\n", ["-nostdlib", "-s", "-Wl,-e,start", "-lkernel32"])):
            source = self.write(f"{program}.c", text)
            subprocess.run([compiler, "-o", source[:-2] + ".exe", source, *flags], check=True)
            with open(source[:-2] + ".exe", "rb") as exe:
                programs[f"x/{program}.exe"] = exe.read()
        windows = os.path.join(self.tmp, "x-windows.zip")
        zip_file(windows, programs)
        self.assertEqual(self.sbom(windows, *records), (0, "", ""))
        with open(windows + ".cdx.json", encoding="utf-8") as text:
            bom = json.load(text)
        dlls = [c for c in bom["components"] if c["bom-ref"].startswith("dll:")]
        self.assertEqual([(c["bom-ref"], c["name"], c["type"]) for c in dlls],
                         [("dll:kernel32.dll", "KERNEL32.dll", "library"), ("dll:msvcrt.dll", "msvcrt.dll", "library")])
        dependencies = {d["ref"]: d["dependsOn"] for d in bom["dependencies"]}
        self.assertEqual(dependencies["first"],
                         ["libalpha-dev:amd64@first", "libbeta-12-dev:amd64@first", "dll:kernel32.dll", "dll:msvcrt.dll"])
        self.assertEqual(dependencies["second"][-1:], ["dll:kernel32.dll"])

    def test_a_windows_programs_dlls_are_named_in_the_users_language_too(self):
        # objdump names the DLLs under a heading in the user's language: read in it, they were lost.
        compiler = "x86_64-w64-mingw32-gcc"
        if not shutil.which(compiler):
            self.skipTest(f"no {compiler} to build a Windows program with")
        records = self.two_programs()
        source = self.write("main.c", "int main(void) { return 0; }\n")
        subprocess.run([compiler, "-o", source[:-2] + ".exe", source], check=True)
        with open(source[:-2] + ".exe", "rb") as exe:
            program = exe.read()
        windows = os.path.join(self.tmp, "x-windows.zip")
        zip_file(windows, {"x/first.exe": program, "x/second.exe": program})
        for locale in USERS_LOCALES:
            with self.subTest(locale):
                self.env = dict(self.users_locale(locale, "bfd"), SOURCE_DATE_EPOCH="1800000000")
                self.assertEqual(self.sbom(windows, *records), (0, "", ""))
                with open(windows + ".cdx.json", encoding="utf-8") as text:
                    dlls = [c["name"] for c in json.load(text)["components"] if c["bom-ref"].startswith("dll:")]
                self.assertEqual(dlls, ["KERNEL32.dll", "msvcrt.dll"])

    def test_the_tools_that_linked_the_programs_are_named_once_each(self):
        # A compiler and linkers of no package, which say who they are on stdout or on stderr, and
        # CMake's part played by a program of a package (the Python that runs these tests' tools).
        bin_ = os.path.join(self.tmp, "bin")
        self.write("bin/fake-c++", '#!/bin/sh\ncase "$*" in\n  --version) echo "fake c++ 1.2"; echo more ;;\n'
                   '  "--target=wasm32-wasi -print-prog-name=wasm-ld") echo "$(dirname "$0")/fake-wasm-ld" ;;\n'
                   '  -print-prog-name=ld) echo fake-ld ;;\nesac\n')
        self.write("bin/fake-ld", '#!/bin/sh\necho "fake ld 2.40" >&2\n')
        self.write("bin/fake-wasm-ld", '#!/bin/sh\necho "fake wasm-ld 15"\n')
        for name in os.listdir(bin_):
            os.chmod(os.path.join(bin_, name), 0o755)
        cmake = os.path.realpath("/usr/bin/python3")
        owner = run("dpkg-query", "-S", cmake)
        if owner[0] != 0:
            self.skipTest(f"dpkg knows no package of {cmake}")
        package = owner[1].split(":")[0]
        version = run("dpkg-query", "-W", "-f=${Version}", package)[1]
        says = run(cmake, "--version")[1].strip()
        env = dict(self.env, PATH=bin_ + os.pathsep + os.environ["PATH"])
        records = []
        # A build whose CMake files name no compiler, and a CMake that is gone since.
        self.write("bare-build/CMakeCache.txt", "CMAKE_COMMAND:INTERNAL=/nonexistent/cmake\n")
        map_path = self.write("bare-build/fourth/fourth.map", MAP_HEAD + "LOAD fourth/fourth.cpp.o\n")
        fourth = os.path.join(self.tmp, "fourth.libraries")
        self.assertEqual(run(PYTHON, self.notices, "link", "fourth", map_path, fourth, env=env), (0, "", ""))
        with open(fourth, encoding="utf-8") as text:
            self.assertEqual(json.load(text)["tools"], [])
        for program, processor in (("first", "x86_64"), ("second", "wasm32"), ("third", "x86_64")):
            build = "build" if program != "second" else "wasm-build"
            # CMake's own files name the tools before its cache does.
            self.write(f"{build}/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake",
                       f'set(CMAKE_CXX_COMPILER "{bin_}/fake-c++")\nset(CMAKE_CXX_COMPILER_VERSION "1.2")\n')
            self.write(f"{build}/CMakeFiles/3.25.1/CMakeSystem.cmake", f'set(CMAKE_SYSTEM_PROCESSOR "{processor}")\n')
            self.write(f"{build}/CMakeCache.txt", f"# a comment\nCMAKE_CXX_COMPILER:FILEPATH=/usr/bin/false\n"
                                                   f"CMAKE_COMMAND:INTERNAL={cmake}\n")
            map_path = self.write(f"{build}/{program}/{program}.map",
                                  MAP_HEAD + member_lines(f"{self.alpha}/usr/lib/libalpha.a", ["one.o"]))
            records.append(os.path.join(self.tmp, f"{program}.libraries"))
            status, _, err = run(PYTHON, self.notices, "link", program, map_path, records[-1], self.alpha, env=env)
            self.assertEqual((status, err), (0, ""))
        with open(records[0], encoding="utf-8") as text:
            self.assertEqual(json.load(text)["tools"], [
                {"role": "compiler", "name": "fake-c++", "version": "fake c++ 1.2", "package": None, "says": "fake c++ 1.2"},
                {"role": "linker", "name": "fake-ld", "version": "fake ld 2.40", "package": None, "says": "fake ld 2.40"},
                {"role": "build system", "name": os.path.basename(cmake), "version": version, "package": package,
                 "says": says},
            ])
        artefact = os.path.join(self.tmp, "x-linux.tar.gz")
        tar_gz(artefact, {"x/bin/first": ELF + b"1", "x/bin/second": ELF + b"2", "x/bin/third": ELF + b"3"})
        self.assertEqual(self.sbom(artefact, *records), (0, "", ""))
        with open(artefact + ".cdx.json", encoding="utf-8") as text:
            tools = json.load(text)["metadata"]["tools"]["components"]
        self.assertEqual(tools[:-1], [
            {"type": "application", "name": "fake-c++", "version": "fake c++ 1.2", "description": "the compiler: fake c++ 1.2"},
            {"type": "application", "name": "fake-ld", "version": "fake ld 2.40", "description": "the linker: fake ld 2.40"},
            {"type": "application", "name": os.path.basename(cmake), "version": version,
             "description": f"the build system: {says}", "supplier": {"name": "Debian", "url": ["https://www.debian.org/"]}},
            {"type": "application", "name": "fake-wasm-ld", "version": "fake wasm-ld 15",
             "description": "the linker: fake wasm-ld 15"},
        ])
        self.assertEqual(tools[-1]["name"], "packaging/notices")

    def test_a_cross_package_is_named_canonically_with_its_sources_versions_and_ancestors(self):
        cross = self.package("cross", "libalpha-dev", "1.0+deb1-2cross1", "alpha-cross (5)", ALPHA_COPYRIGHT, "12",
                             "Built-Using: alpha (= 1.0+deb1-2), gcc-12 (= 12.2.0-14)\n")
        self.write("cross/root/usr/lib/libalpha.a", ar_archive({"one.o": ELF}), "wb")
        status, err, _ = self.link("first", member_lines(f"{cross}/usr/lib/libalpha.a", ["one.o"]), cross)
        self.assertEqual((status, err), (0, ""))
        artefact = os.path.join(self.tmp, "x-linux.tar.gz")
        tar_gz(artefact, {"x/bin/first": ELF + b"1"})
        self.assertEqual(self.sbom(artefact, os.path.join(self.tmp, "first.libraries")), (0, "", ""))
        with open(artefact + ".cdx.json", encoding="utf-8") as text:
            bom = json.load(text)
        [library] = [c for c in bom["components"] if c["type"] == "library"]
        # "+" is %2B, "@" in a qualifier's value %40, the qualifiers sorted by key.
        self.assertEqual(library["purl"], "pkg:deb/debian/libalpha-dev@1.0%2Bdeb1-2cross1"
                                          "?arch=amd64&distro=debian-12&upstream=alpha-cross%405")
        self.assertEqual([(a["name"], a["version"], a["purl"]) for a in library["pedigree"]["ancestors"]], [
            ("alpha", "1.0+deb1-2", "pkg:deb/debian/alpha@1.0%2Bdeb1-2?arch=source&distro=debian-12"),
            ("gcc-12", "12.2.0-14", "pkg:deb/debian/gcc-12@12.2.0-14?arch=source&distro=debian-12"),
        ])
        self.assertEqual([r["url"] for r in library["externalReferences"] if r["type"] == "source-distribution"],
                         ["https://snapshot.debian.org/package/alpha-cross/5/"])

    def test_a_bill_of_materials_that_does_not_match_its_artefact_is_refused(self):
        records = self.two_programs()
        artefact = os.path.join(self.tmp, "x-linux.tar.gz")
        tar_gz(artefact, {"x/bin/first": ELF + b"1", "x/bin/second": ELF + b"2"})
        self.assertEqual(self.sbom(artefact, *records)[0], 0)
        with open(artefact + ".cdx.json", encoding="utf-8") as text:
            good = text.read()
        bom = json.loads(good)
        wrong_program = json.loads(good)
        next(c for c in wrong_program["components"] if c["bom-ref"] == "second")["hashes"][1]["content"] = "0" * 128
        wrong_artefact = json.loads(good)
        wrong_artefact["metadata"]["component"]["hashes"][0]["content"] = "0" * 64
        wrong_sha512 = json.loads(good)
        wrong_sha512["metadata"]["component"]["hashes"][1]["content"] = "0" * 128
        one_program = dict(bom, components=[c for c in bom["components"] if c["bom-ref"] != "second"])
        # A third program, as the bill names the second but under another name and hashes.
        second = next(c for c in bom["components"] if c["bom-ref"] == "second")
        three_programs = dict(bom, components=bom["components"] + [dict(second, **{"bom-ref": "third", "name": "third"})])
        cases = [
            ("the artefact's hash edited", wrong_artefact, "gives other hashes than those of"),
            ("the artefact's SHA-512 alone edited", wrong_sha512, "gives other hashes than those of"),
            ("a program's hash edited", wrong_program, "gives other hashes for second"),
            ("a program left out", one_program, "names the programs first, "),
            ("a program the artefact does not hold", three_programs,
             "names the programs first second third, " + artefact + " holds first second"),
        ]
        for case, edited, message in cases:
            with self.subTest(case):
                self.write("x-linux.tar.gz.cdx.json", json.dumps(edited))
                status, _, err = self.check(artefact)
                self.assertEqual(status, 1)
                self.assertIn(message, err)
        with self.subTest("a Windows program whose imports cannot be read"):
            windows = os.path.join(self.tmp, "x-windows.zip")
            zip_file(windows, {"x/first.exe": PE + b"1", "x/second.exe": PE + b"2"})
            status, _, err = self.sbom(windows, *records)
            self.assertEqual(status, 1)
            self.assertIn("objdump -p cannot read a Windows program", err)
            self.assertEqual(len(err.strip().split("\n")), 1, err)
        with self.subTest("an artefact whose programs are not those of the records"):
            tar_gz(artefact, {"x/bin/first": ELF + b"1"})
            status, _, err = self.sbom(artefact, *records)
            self.assertEqual(status, 1)
            self.assertIn("holds the programs first, its records first second", err)

    def test_what_cannot_be_read_stops_the_bill_of_materials_with_one_line(self):
        records = self.two_programs()
        tar = os.path.join(self.tmp, "x-linux.tar.gz")
        tar_gz(tar, {"x/bin/first": ELF + b"1", "x/bin/second": ELF + b"2"})
        not_ar = self.write("not_amd64.deb", b"junk", "wb")
        no_data = self.write("nodata_amd64.deb", ar_archive({"debian-binary": b"2.0\n"}), "wb")
        twice = os.path.join(self.tmp, "twice-linux.tar.gz")
        tar_gz(twice, {"x/bin/first": ELF + b"1", "x/lib/first.exe": PE, "x/bin/second": ELF + b"2"})
        # ELF programs whose headers say their program headers lie past their end, near and far.
        cut, far = os.path.join(self.tmp, "cut-linux.tar.gz"), os.path.join(self.tmp, "far-linux.tar.gz")
        for path, offset in ((cut, b"\0\x10" + b"\0" * 6), (far, b"\xff" * 8)):
            tar_gz(path, {"x/bin/first": ELF[:32] + offset + ELF[40:54] + b"\x38\x00\x05\x00" + ELF[58:],
                          "x/bin/second": ELF + b"2"})
        # Its header alone, which says that one program header follows it.
        headed = os.path.join(self.tmp, "headed-linux.tar.gz")
        tar_gz(headed, {"x/bin/first": ELF[:32] + b"\x40" + ELF[33:54] + b"\x38\x00\x01\x00" + ELF[58:64],
                        "x/bin/second": ELF + b"2"})
        short = os.path.join(self.tmp, "short-web.html")
        page(short, {"first.wasm": b"\0asm\x01\0\0\0\x01\x80\x80\x80\x80\x80\x80\x80", "second.wasm": WASM + b"2"})
        no_path = dict(self.env, PATH="/nonexistent")
        # .debs of the programs, without a control.tar, and with one that holds no control file.
        tars = {}
        for name, files in (("data", {"./usr/bin/first": ELF + b"1", "./usr/bin/second": ELF + b"2"}),
                            ("control", {"./md5sums": b""})):
            out = io.BytesIO()
            with tarfile.open(fileobj=out, mode="w:xz") as archive:
                for member, content in files.items():
                    info = tarfile.TarInfo(member)
                    info.size = len(content)
                    archive.addfile(info, io.BytesIO(content))
            tars[name] = out.getvalue()
        uncontrolled = self.write("uncontrolled_amd64.deb", ar_archive(
            [("debian-binary", b"2.0\n"), ("data.tar.xz", tars["data"])]), "wb")
        no_control = self.write("nocontrol_amd64.deb", ar_archive(
            [("debian-binary", b"2.0\n"), ("control.tar.xz", tars["control"]), ("data.tar.xz", tars["data"])]), "wb")
        cases = [
            ("a maintainer without an address", tar, "nobody", self.env, "the maintainer is NAME <ADDRESS>, not nobody"),
            ("a .deb that is no ar archive", not_ar, self.MAINTAINER, self.env, "not an ar archive"),
            ("a .deb without its data", no_data, self.MAINTAINER, self.env, f"{no_data} holds no data.tar"),
            ("a .deb without its control files", uncontrolled, self.MAINTAINER, self.env,
             "a .deb that holds no control.tar"),
            ("a .deb without its control file", no_control, self.MAINTAINER, self.env,
             "a .deb whose control.tar holds no readable control file ("),
            ("two programs of one name", twice, self.MAINTAINER, self.env, f"{twice} holds two programs named first"),
            ("an ELF program cut short", cut, self.MAINTAINER, self.env, "a program whose ELF headers are cut short"),
            ("an ELF program whose headers are said to be far past its end", far, self.MAINTAINER, self.env,
             "a program whose ELF headers are cut short"),
            ("an ELF program of its header alone", headed, self.MAINTAINER, self.env,
             "a program whose ELF headers are cut short"),
            ("a WebAssembly module cut short", short, self.MAINTAINER, self.env, "a WebAssembly module cut short"),
            ("a release time that is no number", tar, self.MAINTAINER, dict(self.env, SOURCE_DATE_EPOCH="soon"),
             "the release's time is soon, not a number of seconds"),
            ("a missing tool", tar, self.MAINTAINER, no_path,
             "install it (packaging/debian-packages names the package that brings it)"),
        ]
        for case, artefact, maintainer, env, message in cases:
            with self.subTest(case):
                status, out, err = run(PYTHON, self.notices, "sbom", artefact, maintainer, *records, env=env)
                self.assertEqual((status, out, err.count("\n")), (1, "", 1), err)
                self.assertIn(message, err)
                self.assertFalse(os.path.exists(artefact + ".cdx.json"))
        with self.subTest("a record of a library that has no row any more"):
            self.write("src/packaging/libraries", TABLE.replace("-cross | alpha |", "-cross | alpha2 |"))
            status, _, err = self.sbom(tar, *records)
            self.assertEqual((status, err.count("\n")), (1, 1), err)
            self.assertIn("alpha has no row in ", err)
            self.assertFalse(os.path.exists(tar + ".cdx.json"))
            self.write("src/packaging/libraries", TABLE)
        with self.subTest("no changelog to read the version from"):
            os.remove(os.path.join(self.tmp, "src", "packaging", "deb", "changelog"))
            status, _, err = self.sbom(tar, *records)
            self.assertEqual((status, err.count("\n")), (1, 1), err)
            self.assertIn("dpkg-parsechangelog read no version from ", err)
        with self.subTest("a bill of materials that is no JSON"):
            self.write("x-linux.tar.gz.cdx.json", "{")
            status, _, err = self.check(tar)
            self.assertEqual((status, err.count("\n")), (1, 1), err)
            self.assertIn(f"{tar}.cdx.json is no bill of materials of {tar} (", err)


class UsersLanguage(Tree):
    """A release build in the user's language: GNU ld writes its map in it, unless told not to."""

    def test_a_release_build_in_the_users_language_links_and_records_what_it_does_in_c(self):
        for tool in ("cmake", "g++", "ld"):
            if not shutil.which(tool):
                self.skipTest(f"no {tool} to build a program with")
        self.write("src/CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(x CXX)\n"
                   f"include({SOURCE}/cmake/console-program.cmake)\nadd_console_program(prog)\n")
        self.write("src/prog.cpp", "int main() { return 0; }\n")
        self.write("src/prog.1", ".TH PROG 1\n")
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []

        def build(locale, env):
            folder = os.path.join(self.tmp, f"build-{locale}")
            status, out, err = run("cmake", "-S", os.path.join(self.tmp, "src"), "-B", folder, *generator,
                                   "-DRELEASE_NOTICES=ON", "-DUSE_PO4A=OFF", "-DCMAKE_BUILD_TYPE=Release", env=env)
            if status == 0:
                status, out, err = run("cmake", "--build", folder, env=env)
            self.assertEqual(status, 0, out + err)
            with open(os.path.join(folder, "notices", "prog.libraries"), encoding="utf-8") as record:
                return record.read()

        c = build("C", dict(os.environ, LC_ALL="C"))
        for locale in USERS_LOCALES:
            with self.subTest(locale):
                self.assertEqual(build(locale, self.users_locale(locale, "ld")), c)


class CommandLine(Fixture):
    def test_a_program_of_the_projects_own_code_alone_links_with_no_root(self):
        map_path = self.write("prog.map", MAP_HEAD + "LOAD prog/prog.cpp.o\n")
        record = os.path.join(self.tmp, "prog.libraries")
        self.assertEqual(run(PYTHON, self.notices, "link", "prog", map_path, record, env=self.env), (0, "", ""))
        with open(record, encoding="utf-8") as text:
            self.assertEqual(json.load(text)["libraries"], [])

    def test_a_command_line_of_no_command_is_refused_with_the_usage(self):
        usage = ("usage: notices link PROGRAM MAP LIST [ROOT...] | archive FOLDER LIST... | "
                 "sbom ARTEFACT MAINTAINER LIST... | check-sbom ARTEFACT SBOM\n")
        for arguments in ([], ["frobnicate", "a", "b", "c"], ["link", "p", "m"], ["archive", "folder"],
                          ["check-sbom", "a"], ["check-sbom", "a", "b", "c"]):
            with self.subTest(" ".join(arguments)):
                self.assertEqual(run(PYTHON, self.notices, *arguments, env=self.env),
                                 (2, "", f"{self.notices}: {usage}"))


if __name__ == "__main__":
    unittest.main()
