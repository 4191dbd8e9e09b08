#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""cmake/unpack-debian-package against a Debian mirror of its own: a folder served by file:, whose
release is signed with a throwaway key. It must unpack the pinned version, fetch nothing once it
has, and refuse, in one line, package lists that its keys do not sign, lists that do not match
their signed index, and a pin that the mirror no longer serves."""

import gzip
import hashlib
import os
import shutil
import subprocess
import unittest

from machinery import SOURCE, Signer, clean_env, run

FETCHER = os.path.join(SOURCE, "cmake", "unpack-debian-package")
SUITE = "testsuite"
ARCH = "riscv64"


@unittest.skipUnless(shutil.which("gpg") and shutil.which("apt-get") and shutil.which("dpkg-deb"),
                     "no gpg, apt-get or dpkg-deb")
class Fetcher(Signer):
    def setUp(self):
        super().setUp()
        self.mirror = os.path.join(self.tmp, "mirror")
        self.publish({"1.0-1": b"the first\n"})

    def publish(self, versions, signer="signer"):
        """The mirror, serving the package "fake" for ARCH at each of VERSIONS ({version: content})."""
        shutil.rmtree(self.mirror, True)
        pool = os.path.join(self.mirror, "pool")
        os.makedirs(pool)
        stanzas = []
        for version, content in versions.items():
            tree = os.path.join(self.tmp, "deb-" + version)
            shutil.rmtree(tree, True)
            os.makedirs(os.path.join(tree, "DEBIAN"))
            os.makedirs(os.path.join(tree, "usr", "share", "fake"))
            with open(os.path.join(tree, "usr", "share", "fake", "content"), "wb") as out:
                out.write(content)
            with open(os.path.join(tree, "DEBIAN", "control"), "w", encoding="utf-8") as out:
                out.write(f"Package: fake\nVersion: {version}\nArchitecture: {ARCH}\n"
                          "Maintainer: nobody <nobody@example.invalid>\nDescription: a fixture\n")
            deb = os.path.join(pool, f"fake_{version}_{ARCH}.deb")
            status, _, err = run("dpkg-deb", "--root-owner-group", "-Zgzip", "--build", tree, deb)
            self.assertEqual(status, 0, err)
            with open(deb, "rb") as data:
                body = data.read()
            stanzas.append(f"Package: fake\nVersion: {version}\nArchitecture: {ARCH}\n"
                           f"Maintainer: nobody <nobody@example.invalid>\nFilename: pool/fake_{version}_{ARCH}.deb\n"
                           f"Size: {len(body)}\nSHA256: {hashlib.sha256(body).hexdigest()}\n"
                           "Description: a fixture\n")
        dists = os.path.join(self.mirror, "dists", SUITE)
        binary = os.path.join(dists, "main", f"binary-{ARCH}")
        os.makedirs(binary)
        packages = "\n".join(stanzas).encode()
        files = {"main/binary-%s/Packages" % ARCH: packages, "main/binary-%s/Packages.gz" % ARCH: gzip.compress(packages)}
        for name, data in files.items():
            with open(os.path.join(dists, name), "wb") as out:
                out.write(data)
        sums = "".join(f" {hashlib.sha256(d).hexdigest()} {len(d)} {n}\n" for n, d in sorted(files.items()))
        release = (f"Origin: Debian\nLabel: Debian\nSuite: {SUITE}\nCodename: {SUITE}\n"
                   f"Date: Sat, 01 Jan 2000 00:00:00 UTC\nArchitectures: {ARCH}\nComponents: main\n"
                   f"SHA256:\n{sums}")
        with open(os.path.join(dists, "Release"), "w", encoding="utf-8") as out:
            out.write(release)
        signed = self.gpg("--local-user", signer, "--clearsign", "--output", "-", os.path.join(dists, "Release"))
        with open(os.path.join(dists, "InRelease"), "wb") as out:
            out.write(signed)

    def fetch(self, version="1.0-1", keyring=None, package="fake", arch=ARCH, sources=None, folder=None,
              strace=None, path=None):
        """Runs the fetcher; with SOURCES ({file name: text}), on the mirror those name, as apt's
        sources in a folder of their own, else on DEBIAN_MIRROR; with STRACE, (CALLS, PATH), every
        one of those system calls on that path failing; with PATH, a folder searched before the
        machine's own for the commands."""
        folder = folder or os.path.join(self.tmp, "build", "fetched")
        env = clean_env(DEBIAN_ARCHIVE_KEYRING=keyring or self.keyring)
        if path:
            env["PATH"] = path + os.pathsep + env["PATH"]
        if sources is None:
            env["DEBIAN_MIRROR"] = "file://" + self.mirror
        else:
            etc = os.path.join(self.tmp, "etc")
            shutil.rmtree(etc, True)
            os.makedirs(os.path.join(etc, "sources.list.d"))
            for name, text in sources.items():
                with open(os.path.join(etc, name), "w", encoding="utf-8") as out:
                    out.write(text.replace("MIRROR", "file://" + self.mirror))
            with open(os.path.join(etc, "apt.conf"), "w", encoding="utf-8") as out:
                out.write(f'Dir::Etc::sourcelist "{etc}/sources.list";\nDir::Etc::sourceparts "{etc}/sources.list.d";\n')
            env["APT_CONFIG"] = os.path.join(etc, "apt.conf")
        command = ["bash", FETCHER, SUITE, package, arch, version, folder, "cmake/pin.cmake"]
        if strace:
            calls, path = strace
            command = ["strace", "-f", "-qq", "-o", "/dev/null", "-P", path, "-e", f"trace={calls}",
                       "-e", f"inject={calls}:error=EACCES", *command]
        done = subprocess.run(command,
                              env=env, capture_output=True, text=True, check=False)
        return done.returncode, done.stdout, done.stderr, folder

    def content(self, folder):
        with open(os.path.join(folder, "root", "usr", "share", "fake", "content"), "rb") as data:
            return data.read()

    def test_the_pinned_version_is_unpacked_with_its_control_files_and_then_kept(self):
        status, out, err, folder = self.fetch()
        self.assertEqual((status, out, err), (0, "", ""))
        self.assertEqual(self.content(folder), b"the first\n")
        with open(os.path.join(folder, "root", "DEBIAN", "control"), encoding="utf-8") as control:
            self.assertIn("Version: 1.0-1\n", control.read())
        # Kept: with the mirror gone, nothing is fetched and nothing fails.
        shutil.rmtree(self.mirror)
        self.assertEqual(self.fetch()[:3], (0, "", ""))
        self.assertEqual(self.content(folder), b"the first\n")

    def test_another_pin_replaces_what_was_unpacked(self):
        self.fetch()
        self.publish({"1.0-1": b"the first\n", "2.0-1": b"the second\n"})
        status, _, err, folder = self.fetch("2.0-1")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.content(folder), b"the second\n")

    def test_refusals_are_one_line_and_unpack_nothing(self):
        other = self.key("stranger")
        cases = [
            ("lists signed by a key not in the keyring", lambda: None, {"keyring": other},
             f"this machine's keyring lacks {SUITE}'s keys"),
            ("lists that differ from their signed index", self.tamper, {},
             f"apt could not fetch and check {SUITE}'s package lists"),
            ("a pin no longer served", lambda: None, {"version": "0.9-1"},
             f"{SUITE} no longer serves fake:{ARCH} 0.9-1 (it serves 1.0-1): pin that in cmake/pin.cmake"),
            # A version is served whole or not at all: the pin is no part of another version's name.
            ("a pin that is the end of a version served", lambda: self.publish({"11.0-1": b"another\n"}),
             {"version": "1.0-1"}, f"{SUITE} no longer serves fake:{ARCH} 1.0-1 (it serves 11.0-1): pin that in"),
            ("a pin that is the start of versions served",
             lambda: self.publish({"1.0-10": b"another\n", "1.0-1+b1": b"another\n"}),
             {"version": "1.0-1"}, f"{SUITE} no longer serves fake:{ARCH} 1.0-1 (it serves 1.0-10 1.0-1+b1): pin that in"),
        ]
        for name, spoil, options, why in cases:
            with self.subTest(name):
                self.publish({"1.0-1": b"the first\n"})
                spoil()
                status, out, err, folder = self.fetch(**options)
                self.assertEqual(status, 1, err)
                self.assertEqual(out, "")
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn(why, err)
                self.assertFalse(os.path.exists(os.path.join(folder, "root")))

    def test_a_missing_key_is_named_as_either_verifier_says_it(self):
        """apt checks the lists with gpgv, or from apt 3.0 (Debian 13) with sqv, which says it in
        words of its own: an apt-get that says what each says, as apt passes it on."""
        said = {
            "gpgv": "W: GPG error: MIRROR testsuite InRelease: The following signatures couldn't be verified "
                    "because the public key is not available: NO_PUBKEY 6ED0E7B82643E131",
            "sqv": "W: OpenPGP signature verification failed: MIRROR testsuite InRelease: Sub-process /usr/bin/sqv "
                   "returned an error code (1), error message is: Missing key 4CB50190207B4758A3F73A796ED0E7B82643E131, "
                   "which is needed to verify signature.",
        }
        for verifier, words in said.items():
            with self.subTest(verifier):
                self.write(f"{verifier}/said", words + "\n")
                stub = self.write(f"{verifier}/apt-get", '#!/bin/sh\ncat "$(dirname "$0")/said"\nexit 100\n')
                os.chmod(stub, 0o755)
                status, out, err, folder = self.fetch(path=os.path.dirname(stub))
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn(f"this machine's keyring lacks {SUITE}'s keys", err)
                self.assertFalse(os.path.exists(os.path.join(folder, "root")))

    def test_the_machines_own_mirror_is_found_in_its_sources(self):
        security = "Types: deb\nURIs: file:///nowhere\nSuites: testsuite-security\nComponents: main\n\n"
        main = "Types: deb-src deb\nURIs: MIRROR\nSuites: testsuite\nComponents: main\n"
        uris_first = "URIs: MIRROR\nTypes: deb\nSuites: testsuite\nComponents: main\n"
        cases = [
            ("deb822, the security archive first", {"sources.list.d/debian.sources": security + main}),
            ("one line each, the security archive first",
             {"sources.list": "deb file:///nowhere testsuite-security main\ndeb [arch=riscv64] MIRROR testsuite main\n"}),
            ("deb822, its fields in another order", {"sources.list.d/debian.sources": uris_first}),
            ("deb822 before the one-line form",
             {"sources.list.d/debian.sources": main, "sources.list": "deb file:///nowhere testsuite main\n"}),
        ]
        for name, sources in cases:
            with self.subTest(name):
                shutil.rmtree(os.path.join(self.tmp, "build"), True)
                status, _, err, folder = self.fetch(sources=sources)
                self.assertEqual(status, 0, err)
                self.assertEqual(self.content(folder), b"the first\n")

    def test_no_mirror_in_the_sources_is_refused_in_one_line(self):
        only_security = "Types: deb\nURIs: MIRROR\nSuites: testsuite-security\nComponents: main\n"
        for sources in ({}, {"sources.list.d/debian.sources": only_security},
                        {"sources.list": "deb-src MIRROR testsuite main\n"}):
            with self.subTest(sources=sources):
                status, out, err, _ = self.fetch(sources=sources)
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn(f"no Debian mirror in {self.tmp}/etc/sources.list.d/debian.sources or "
                              f"{self.tmp}/etc/sources.list, to fetch {SUITE}'s fake:{ARCH} 1.0-1 from", err)

    def test_a_package_the_mirror_lists_but_cannot_give_is_refused_in_one_line(self):
        os.remove(os.path.join(self.mirror, "pool", f"fake_1.0-1_{ARCH}.deb"))
        status, out, err, folder = self.fetch()
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertIn(f"apt could not fetch {SUITE}'s fake:{ARCH} 1.0-1 (see ", err)
        self.assertFalse(os.path.exists(os.path.join(folder, "root")))

    def test_what_an_interrupted_run_left_is_not_mixed_in(self):
        folder = os.path.join(self.tmp, "build", "fetched")
        self.write("build/fetched/root.new/usr/share/fake/stale", "left by a run that was stopped\n")
        status, _, err, _ = self.fetch()
        self.assertEqual(status, 0, err)
        self.assertEqual(os.listdir(os.path.join(folder, "root", "usr", "share", "fake")), ["content"])

    def test_a_folder_that_cannot_be_made_stops_it_at_once(self):
        self.write("build/file", "not a folder\n")
        status, out, err, _ = self.fetch(folder=os.path.join(self.tmp, "build", "file", "fetched"))
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertIn(f"could not make the folder {self.tmp}/build/file/fetched/apt to fetch {SUITE}'s fake", err)
        self.assertIn("Not a directory", err)

    @unittest.skipUnless(shutil.which("strace"), "no strace")
    def test_a_step_that_fails_fails_the_run(self):
        """Unpacking the control files, made to fail by the kernel: the package is not taken
        without them."""
        folder = os.path.join(self.tmp, "build", "fetched")
        status, out, err, _ = self.fetch(strace=("mkdir,mkdirat", os.path.join(folder, "root.new", "DEBIAN")))
        self.assertNotEqual(status, 0, err)
        self.assertIn("Permission denied", err)
        self.assertFalse(os.path.exists(os.path.join(folder, "root")))

    def tamper(self):
        path = os.path.join(self.mirror, "dists", SUITE, "main", f"binary-{ARCH}", "Packages")
        with open(path, "rb") as data:
            body = data.read().replace(b"a fixture", b"a changed")
        for name, data in ((path, body), (path + ".gz", gzip.compress(body))):
            with open(name, "wb") as out:
                out.write(data)

    def test_a_package_the_machine_has_is_not_fetched(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=True).stdout.strip()
        shutil.rmtree(self.mirror)
        status, out, err, folder = self.fetch(package="dpkg", arch=arch)
        self.assertEqual((status, out, err), (0, "", ""))
        self.assertFalse(os.path.exists(folder))
        # The package the machine has for its own architecture is not the one asked for another.
        other = "s390x" if arch != "s390x" else "riscv64"
        status, out, err, folder = self.fetch(package="dpkg", arch=other)
        self.assertEqual((status, out), (1, ""))
        self.assertIn("apt could not fetch and check testsuite's package lists", err)

    def test_usage(self):
        status, out, err = run("bash", FETCHER, SUITE, "fake")
        self.assertEqual((status, out), (2, ""))
        self.assertIn("usage:", err)


if __name__ == "__main__":
    unittest.main()
