# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""What the tests of the release machinery share: a copy of packaging/ in a temporary tree of its
own, beside which a test puts its own table of libraries, and ways to run the tools there."""

import io
import os
import shutil
import subprocess
import tarfile
import tempfile
import types
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))

# Bytes that start as a program does (ELF, PE, WebAssembly), so that the tools take them for one.
ELF = b"\x7fELF\x02\x01\x01" + b"\0" * 57 + b"a program"
PE = b"MZ" + b"\0" * 62 + b"a Windows program"
WASM = b"\0asm\x01\0\0\0" + b"a module"


def script_module(name, path):
    """The script at PATH, run as a module of NAME: the scripts have no .py name to be imported by."""
    module = types.ModuleType(name)
    module.__file__ = path
    with open(path, encoding="utf-8") as text:
        exec(compile(text.read(), path, "exec"), module.__dict__)
    return module


class Tree(unittest.TestCase):
    """Each test gets a temporary folder, self.tmp, removed after it."""

    def setUp(self):
        self.tmp = os.path.realpath(tempfile.mkdtemp(prefix="machinery-"))
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def write(self, path, text, mode="w"):
        path = os.path.join(self.tmp, path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as out:
            out.write(text)
        return path

    def read(self, path):
        with open(os.path.join(self.tmp, path), encoding="utf-8") as text:
            return text.read()

    def users_locale(self, locale, domain):
        """The environment of a user whose locale is LOCALE (language_COUNTRY.CHARSET), compiled
        here with localedef, where the messages of DOMAIN (ld, bfd: a tool's or library's
        translation, as gettext names it) are translated; skips the test where either cannot be
        had. The machine's own locales are left as they are."""
        language, _, charset = locale.partition(".")
        # gettext falls back from pt_BR to pt.
        if not any(os.path.exists(f"/usr/share/locale/{name}/LC_MESSAGES/{domain}.mo")
                   for name in (language, language.split("_")[0])):
            self.skipTest(f"no translation of {domain} for {language} here (/usr/share/locale/*/LC_MESSAGES/{domain}.mo)")
        locales = os.path.join(self.tmp, "locales")
        os.makedirs(locales, exist_ok=True)
        if not os.path.exists(os.path.join(locales, locale)):
            if not shutil.which("localedef"):
                self.skipTest(f"no localedef (libc-bin) to make {locale} with")
            made = run("localedef", "-i", language, "-f", charset, os.path.join(locales, locale))
            if made[0] != 0:
                self.skipTest(f"no {locale} here (the locales package gives its sources): localedef {made[2].strip()}")
        # LANGUAGE would choose the messages' language before the locale does.
        env = {k: v for k, v in os.environ.items() if k != "LANGUAGE"}
        return dict(env, LOCPATH=locales, LC_ALL=locale)

    def source_copy(self, table=None):
        """packaging/ and LICENSES/ copied into self.tmp/src, with TABLE as its table of
        libraries if given; returns the path of the copy's packaging/notices."""
        src = os.path.join(self.tmp, "src")
        shutil.copytree(os.path.join(SOURCE, "packaging"), os.path.join(src, "packaging"),
                        ignore=shutil.ignore_patterns("tests", "node_modules"))
        shutil.copytree(os.path.join(SOURCE, "LICENSES"), os.path.join(src, "LICENSES"))
        # Where packaging/project reads the project's name, version and addresses.
        shutil.copy(os.path.join(SOURCE, "CMakeLists.txt"), src)
        if table is not None:
            self.write("src/packaging/libraries", table)
        return os.path.join(src, "packaging", "notices")


def clean_env(**extra):
    """This environment without what would point git, gpg or the fetchers elsewhere, and EXTRA."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("GIT_", "GNUPG", "DEBIAN_"))}
    env.update(extra)
    return env


class Signer(Tree):
    """A Tree with a GnuPG home of its own, self.gnupg, and a key "signer" in the keyring
    self.keyring, as a Debian archive signs its indexes."""

    def setUp(self):
        super().setUp()
        self.gnupg = os.path.join(self.tmp, "gnupg")
        os.mkdir(self.gnupg, 0o700)
        self.addCleanup(subprocess.run, ["gpgconf", "--kill", "all"], env=clean_env(GNUPGHOME=self.gnupg),
                        check=False, capture_output=True)
        self.keyring = self.key("signer")

    def gpg(self, *args):
        done = subprocess.run(["gpg", "--batch", "--quiet", *args], env=clean_env(GNUPGHOME=self.gnupg),
                              capture_output=True, check=False)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return done.stdout

    def key(self, name):
        """A new key that signs; returns the path of a keyring that holds it alone."""
        self.gpg("--passphrase", "", "--quick-gen-key", f"{name} <{name}@example.invalid>", "ed25519", "sign", "1d")
        keyring = os.path.join(self.tmp, f"{name}.gpg")
        with open(keyring, "wb") as out:
            out.write(self.gpg("--export", name))
        return keyring


def run(*command, env=None, cwd=None, input=None):
    """Runs COMMAND, with INPUT on its standard input if given; returns (status, stdout, stderr)."""
    done = subprocess.run(command, capture_output=True, text=True, env=env, cwd=cwd, input=input, check=False)
    return done.returncode, done.stdout, done.stderr


def tar_gz(path, files):
    """A .tar.gz at PATH holding FILES, {name: bytes}."""
    with tarfile.open(path, "w:gz") as archive:
        for name, data in sorted(files.items()):
            info = tarfile.TarInfo(name)
            info.size = len(data)
            info.mode = 0o755
            archive.addfile(info, io.BytesIO(data))
