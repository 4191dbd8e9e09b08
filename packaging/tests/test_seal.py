#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/seal, the last step of a release, on a tiny release folder: an archive of one
program, its bill of materials, a VEX document, a web page and a source archive; signed with
throwaway keys in a keyring of the test's own, where gpg's default key is not the release's."""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import unittest

# The helper module is imported from the source tree, which is left as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from machinery import ELF, SOURCE, Tree, run, tar_gz  # noqa: E402

SEAL = os.path.join(SOURCE, "packaging", "seal")
FILES = ["x-1-vex.json", "x-1.tar.gz", "x-linux.tar.gz", "x-linux.tar.gz.cdx.json", "x-web.html"]


def sums(data):
    return [{"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()},
            {"alg": "SHA-512", "content": hashlib.sha512(data).hexdigest()}]


def vex(name, data):
    """A VEX document that gives the artefact NAME, of bytes DATA, by its hashes a status."""
    hashes = [{"algorithm": "sha256", "value": hashlib.sha256(data).hexdigest()},
              {"algorithm": "sha512", "value": hashlib.sha512(data).hexdigest()}]
    return {"document": {"tracking": {"id": "x-1-vex"}},
            "product_tree": {"full_product_names": [
                {"product_id": name, "name": name,
                 "product_identification_helper": {"hashes": [{"filename": name, "file_hashes": hashes}]}}]},
            "vulnerabilities": [{"cve": "CVE-2000-0001", "product_status": {"known_not_affected": [name]}}]}


class Release(Tree):
    def setUp(self):
        super().setUp()
        self.dist = os.path.join(self.tmp, "dist")
        os.makedirs(self.dist)
        tar_gz(os.path.join(self.dist, "x-linux.tar.gz"), {"x/bin/prog": ELF})
        tar_gz(os.path.join(self.dist, "x-1.tar.gz"), {"x-1/README.md": b"# x\n"})
        self.write("dist/x-web.html", "<html></html>\n")
        with open(os.path.join(self.dist, "x-linux.tar.gz"), "rb") as artefact:
            self.artefact = artefact.read()
        self.bom = {"metadata": {"component": {"name": "x-linux.tar.gz", "hashes": sums(self.artefact)}},
                    "components": [{"type": "application", "name": "prog", "hashes": sums(ELF)}]}
        self.write("dist/x-linux.tar.gz.cdx.json", json.dumps(self.bom))
        self.write("dist/x-1-vex.json", json.dumps(vex("x-linux.tar.gz", self.artefact)))
        self.env = {k: v for k, v in os.environ.items() if k != "RELEASE_SIGNING_KEY"}

    def seal(self, *files, env=None):
        return run("bash", SEAL, self.dist, *(files or FILES), env=env or self.env)

    def listed(self):
        return sorted(line.split("  ", 1)[1] for line in self.read("dist/SHA256SUMS").splitlines())

    def edit_bom(self):
        edited = json.loads(json.dumps(self.bom))
        edited["components"][0]["hashes"][1]["content"] = "0" * 128
        self.write("dist/x-linux.tar.gz.cdx.json", json.dumps(edited))

    def edit_vex(self):
        self.write("dist/x-1-vex.json", json.dumps(vex("x-linux.tar.gz", self.artefact + b"more")))


class Seal(Release):
    def test_the_sums_list_every_file_of_the_release_and_check(self):
        status, out, err = self.seal()
        self.assertEqual((status, err), (0, ""))
        self.assertIn("the release is unsigned: set RELEASE_SIGNING_KEY", out)
        self.assertEqual(self.listed(), FILES)
        self.assertEqual(run("sha256sum", "--strict", "-c", "SHA256SUMS", cwd=self.dist)[0], 0)
        self.assertEqual(sorted(os.listdir(self.dist)), sorted(FILES + ["SHA256SUMS"]))

    def test_a_folder_or_a_bill_of_materials_other_than_the_release_is_refused(self):
        cases = [
            ("a stale file left in the folder", lambda: self.write("dist/x-0.9.tar.gz", "old"), FILES,
             "holds other files than the release's: x-0.9.tar.gz"),
            ("a file of the release missing", lambda: os.remove(os.path.join(self.dist, "x-web.html")), FILES,
             "holds other files than the release's: x-web.html"),
            ("a bill of materials edited to a wrong hash", self.edit_bom, FILES,
             "gives other hashes for prog"),
            ("a stale folder left in the folder", lambda: tar_gz(self.write("dist/old/x-0.9.tar.gz", ""), {}), FILES,
             "holds other files than the release's: old\n"),
            ("a file named twice", lambda: None, FILES + ["x-web.html"],
             "a file is named twice: " + " ".join(FILES + ["x-web.html"]) + "\n"),
            ("a VEX document with another artefact's hashes", self.edit_vex, FILES,
             "x-1-vex.json gives other hashes for x-linux.tar.gz than those of the file\n"),
        ]
        for case, plant, files, message in cases:
            with self.subTest(case):
                self.setUp()
                plant()
                status, _, err = self.seal(*files)
                self.assertEqual(status, 1)
                self.assertIn(message, err)
                self.assertFalse(os.path.exists(os.path.join(self.dist, "SHA256SUMS")))

    def test_sums_that_a_user_could_not_check_as_written_are_refused(self):
        def escaped_name():
            os.rename(os.path.join(self.dist, "x-web.html"), os.path.join(self.dist, "x\\web.html"))

        def changing_bytes():
            # Each reader reads its own: bytes that change from one read to the next, as those of a
            # file still being written.
            if not os.path.exists("/proc/self/stat"):
                self.skipTest("no /proc/self/stat here")
            os.remove(os.path.join(self.dist, "x-web.html"))
            os.symlink("/proc/self/stat", os.path.join(self.dist, "x-web.html"))

        files_escaped = [f.replace("x-web.html", "x\\web.html") for f in FILES]
        cases = [
            # sha256sum writes such a name escaped, on a line that other checkers read otherwise.
            ("a name that sha256sum escapes", escaped_name, files_escaped,
             "SHA256SUMS does not list exactly the release's files: "),
            ("a file whose bytes change as it is read", changing_bytes, FILES, "SHA256SUMS does not check\n"),
        ]
        for case, plant, files, message in cases:
            with self.subTest(case):
                self.setUp()
                plant()
                status, out, err = self.seal(*files)
                self.assertEqual(status, 1)
                self.assertIn(message, err)
                self.assertNotIn("SHA256SUMS.asc", os.listdir(self.dist))

    def test_a_release_of_one_file_is_sealed_and_one_of_none_is_told_its_usage(self):
        for arguments in [(self.dist,), ()]:
            with self.subTest(arguments):
                status, out, err = run("bash", SEAL, *arguments, env=self.env)
                self.assertEqual((status, out), (2, ""))
                self.assertRegex(err, r"^usage: \S*packaging/seal FOLDER FILE\.\.\.\n$")
        for name in FILES[:1] + FILES[2:]:
            os.remove(os.path.join(self.dist, name))
        status, out, err = self.seal("x-1.tar.gz")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(self.listed(), ["x-1.tar.gz"])

    def test_a_refusal_reads_alike_in_any_locale(self):
        # The release manager's own locale, en_US, compiled here: it sorts x-0.9 before X-old, and
        # the C locale after it.
        locales = os.path.join(self.tmp, "locales")
        os.makedirs(locales)
        made = run("localedef", "-i", "en_US", "-f", "ISO-8859-1", os.path.join(locales, "en_US.ISO-8859-1"))
        english = dict(self.env, LOCPATH=locales, LC_ALL="en_US.ISO-8859-1")
        if made[0] != 0 or run("sort", env=english, input="X-old\nx-0.9\n")[1] != "x-0.9\nX-old\n":
            self.skipTest(f"no en_US locale here: localedef {made[2].strip()}")
        self.write("dist/X-old.tar.gz", "old")
        self.write("dist/x-0.9.tar.gz", "old")
        for locale, env in [("C", dict(self.env, LC_ALL="C")), ("en_US", english)]:
            with self.subTest(locale):
                status, _, err = self.seal(env=env)
                self.assertEqual(status, 1)
                self.assertIn("holds other files than the release's: X-old.tar.gz x-0.9.tar.gz\n", err)


@unittest.skipUnless(shutil.which("gpg") and shutil.which("gpgv"), "gpg and gpgv (gnupg, gpgv) are not installed")
class Signed(Release):
    def setUp(self):
        super().setUp()
        self.env["GNUPGHOME"] = os.path.join(self.tmp, "gnupg")
        os.makedirs(self.env["GNUPGHOME"], mode=0o700)
        self.addCleanup(subprocess.run, ["gpgconf", "--kill", "all"], env=self.env, check=False)
        # The first key is gpg's default: a signature made without naming the key is the other's.
        self.default = self.key("the default key")
        self.release = self.key("the release key")

    def key(self, name, usage="sign"):
        run("gpg", "--batch", "--quiet", "--passphrase", "", "--quick-gen-key", f"{name} <ci@invalid>",
            "ed25519", usage, "never", env=self.env)
        listing = run("gpg", "--batch", "--with-colons", "--list-secret-keys", f"{name} <ci@invalid>", env=self.env)[1]
        return next(line.split(":")[9] for line in listing.splitlines() if line.startswith("fpr:"))

    def test_the_sums_are_signed_armoured_by_the_release_key(self):
        status, out, err = self.seal(env=dict(self.env, RELEASE_SIGNING_KEY=self.release))
        self.assertEqual((status, err), (0, ""))
        self.assertIn(f"signed SHA256SUMS with {self.release}", out)
        self.assertTrue(self.read("dist/SHA256SUMS.asc").startswith("-----BEGIN PGP SIGNATURE-----\n"))
        keyring = os.path.join(self.tmp, "release.gpg")
        with open(keyring, "wb") as out_file:
            subprocess.run(["gpg", "--batch", "--export", self.release], env=self.env, stdout=out_file, check=True)
        verified = run("gpgv", "--status-fd", "1", "--keyring", keyring, os.path.join(self.dist, "SHA256SUMS.asc"),
                       os.path.join(self.dist, "SHA256SUMS"), env=self.env)
        self.assertEqual(verified[0], 0, verified)
        self.assertIn(f" {self.release}\n", verified[1])

    def test_a_key_with_subkeys_is_named_and_checked_by_its_primary_key(self):
        # gpg signs with the newest signing subkey, and VALIDSIG names it first, the primary key
        # last; listed, a key shows every subkey's fingerprint after its own.
        for case, usage in [("an encryption subkey", "encr"), ("a signing subkey", "sign")]:
            with self.subTest(case):
                self.setUp()
                algorithm = "cv25519" if usage == "encr" else "ed25519"
                run("gpg", "--batch", "--quiet", "--passphrase", "", "--quick-add-key", self.release, algorithm,
                    usage, "never", env=self.env)
                status, out, err = self.seal(env=dict(self.env, RELEASE_SIGNING_KEY=self.release))
                self.assertEqual((status, err), (0, ""))
                self.assertIn(f"signed SHA256SUMS with {self.release}, in SHA256SUMS.asc", out)

    def test_a_name_of_more_than_one_key_is_refused(self):
        status, _, err = self.seal(env=dict(self.env, RELEASE_SIGNING_KEY="ci@invalid"))
        self.assertEqual(status, 1)
        self.assertIn("RELEASE_SIGNING_KEY=ci@invalid names more than one key: name it by its fingerprint", err)
        self.assertFalse(os.path.exists(os.path.join(self.dist, "SHA256SUMS.asc")))

    def test_a_signature_by_another_key_than_the_release_key_is_refused(self):
        # A gpg that does other than it is told, as a misconfigured agent or a wrapper would: each
        # rule is what it does with its arguments, one at a time.
        cases = [
            ("one that signs with its default key whatever key it is told to",
             'if [ "$1" = --local-user ]; then shift 2; continue; fi',
             lambda: f"SHA256SUMS.asc is signed by {self.default} instead of {self.release} (RELEASE_SIGNING_KEY)"),
            ("one that writes its signature unarmoured",
             'if [ "$1" = --armor ]; then shift; continue; fi',
             lambda: "SHA256SUMS.asc is not armoured"),
            ("one that signs other bytes than those it is given",
             'if [ $# -eq 1 ] && [[ " ${arguments[*]} " == *" --detach-sign "* ]]; then set -- "$0"; fi',
             lambda: "gpg does not accept SHA256SUMS.asc"),
        ]
        gpg = shutil.which("gpg")
        for case, rule, message in cases:
            with self.subTest(case):
                self.setUp()
                self.write("bin/gpg", f"""#!/usr/bin/env bash
arguments=()
while [ $# -gt 0 ]; do
  {rule}
  arguments+=("$1")
  shift
done
exec {gpg} "${{arguments[@]}}"
""")
                os.chmod(os.path.join(self.tmp, "bin", "gpg"), 0o755)
                path = os.path.join(self.tmp, "bin") + os.pathsep + self.env["PATH"]
                status, _, err = self.seal(env=dict(self.env, RELEASE_SIGNING_KEY=self.release, PATH=path))
                self.assertEqual(status, 1)
                self.assertIn(message() + "\n", err)

    def test_a_key_that_cannot_sign_is_refused_with_gpgs_reason(self):
        certifying = self.key("a key that only certifies", "cert")
        status, _, err = self.seal(env=dict(self.env, RELEASE_SIGNING_KEY=certifying))
        self.assertNotEqual(status, 0)
        self.assertRegex(err, r"gpg: signing failed: Unusable secret key\n$")
        self.assertEqual(sorted(os.listdir(self.dist)), sorted(FILES + ["SHA256SUMS"]))

    def test_a_key_that_gpg_does_not_know_is_refused(self):
        status, _, err = self.seal(env=dict(self.env, RELEASE_SIGNING_KEY="nobody@invalid"))
        self.assertEqual(status, 1)
        self.assertIn("gpg knows no secret key nobody@invalid", err)
        self.assertFalse(os.path.exists(os.path.join(self.dist, "SHA256SUMS.asc")))


if __name__ == "__main__":
    unittest.main()
