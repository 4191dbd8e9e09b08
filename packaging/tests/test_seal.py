#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""packaging/seal, the last step of a release, on a tiny release folder: an archive of one
program, its bill of materials, a web page and a source archive; signed with throwaway keys in a
keyring of the test's own, where gpg's default key is not the release's."""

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
FILES = ["x-1.tar.gz", "x-linux.tar.gz", "x-linux.tar.gz.cdx.json", "x-web.html"]


def sums(data):
    return [{"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()},
            {"alg": "SHA-512", "content": hashlib.sha512(data).hexdigest()}]


class Release(Tree):
    def setUp(self):
        super().setUp()
        self.dist = os.path.join(self.tmp, "dist")
        os.makedirs(self.dist)
        tar_gz(os.path.join(self.dist, "x-linux.tar.gz"), {"x/bin/prog": ELF})
        tar_gz(os.path.join(self.dist, "x-1.tar.gz"), {"x-1/README.md": b"# x\n"})
        self.write("dist/x-web.html", "<html></html>\n")
        with open(os.path.join(self.dist, "x-linux.tar.gz"), "rb") as artefact:
            self.bom = {"metadata": {"component": {"name": "x-linux.tar.gz", "hashes": sums(artefact.read())}},
                        "components": [{"type": "application", "name": "prog", "hashes": sums(ELF)}]}
        self.write("dist/x-linux.tar.gz.cdx.json", json.dumps(self.bom))
        self.env = {k: v for k, v in os.environ.items() if k != "RELEASE_SIGNING_KEY"}

    def seal(self, *files, env=None):
        return run("bash", SEAL, self.dist, *(files or FILES), env=env or self.env)

    def listed(self):
        return sorted(line.split("  ", 1)[1] for line in self.read("dist/SHA256SUMS").splitlines())

    def edit_bom(self):
        edited = json.loads(json.dumps(self.bom))
        edited["components"][0]["hashes"][1]["content"] = "0" * 128
        self.write("dist/x-linux.tar.gz.cdx.json", json.dumps(edited))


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
        ]
        for case, plant, files, message in cases:
            with self.subTest(case):
                self.setUp()
                plant()
                status, _, err = self.seal(*files)
                self.assertEqual(status, 1)
                self.assertIn(message, err)
                self.assertFalse(os.path.exists(os.path.join(self.dist, "SHA256SUMS")))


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

    def key(self, name):
        run("gpg", "--batch", "--quiet", "--passphrase", "", "--quick-gen-key", f"{name} <ci@invalid>",
            "ed25519", "sign", "never", env=self.env)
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
        # A gpg that signs with its default key whatever key it is told to, as a misconfigured
        # agent or a wrapper would.
        gpg = shutil.which("gpg")
        self.write("bin/gpg", f"""#!/usr/bin/env bash
arguments=()
while [ $# -gt 0 ]; do
  if [ "$1" = --local-user ]; then shift 2; continue; fi
  arguments+=("$1")
  shift
done
exec {gpg} "${{arguments[@]}}"
""")
        os.chmod(os.path.join(self.tmp, "bin", "gpg"), 0o755)
        path = os.path.join(self.tmp, "bin") + os.pathsep + self.env["PATH"]
        status, _, err = self.seal(env=dict(self.env, RELEASE_SIGNING_KEY=self.release, PATH=path))
        self.assertEqual(status, 1)
        self.assertIn(f"SHA256SUMS.asc is signed by {self.default} instead of {self.release} (RELEASE_SIGNING_KEY)", err)

    def test_a_key_that_gpg_does_not_know_is_refused(self):
        status, _, err = self.seal(env=dict(self.env, RELEASE_SIGNING_KEY="nobody@invalid"))
        self.assertEqual(status, 1)
        self.assertIn("gpg knows no secret key nobody@invalid", err)
        self.assertFalse(os.path.exists(os.path.join(self.dist, "SHA256SUMS.asc")))


if __name__ == "__main__":
    unittest.main()
