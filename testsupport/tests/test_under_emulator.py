#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""testsupport/under-emulator, run in a copy of its tree beside a stand-in dev build, with a fake
ctest and fake emulators on PATH: the fake ctest starts each program through the launcher that
under-emulator names, as the suites would, and the fake emulators report how they were started."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "under-emulator")

# Starts each program as the suites do, the launcher's words (one per line) and then the program,
# with two arguments, one holding a space, and records what the suites would see: ctest's own
# arguments, the variables the suites read, and what each started program said.
FAKE_CTEST = textwrap.dedent("""\
    #!{python}
    import json, os, stat, subprocess, sys
    record = {{"args": sys.argv[1:], "env": {{}}, "runs": {{}}}}
    for name in ("TEST_PROGRAM_EMULATOR", "TEST_PROGRAM_SYSTEM", "TEST_INPUTS_PER_SHARD", "TEST_PROGRAM_SERVER",
                 "NODE_EXTRA_CA_CERTS"):
        record["env"][name] = os.environ.get(name)
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    record["runtime"] = runtime and stat.S_IMODE(os.stat(runtime).st_mode)
    launcher = os.environ["TEST_PROGRAM_LAUNCHER"].split("\\n")
    for variable in ("PARKFEE_PROGRAM", "TEMPCLASS_PROGRAM"):
        run = subprocess.run([*launcher, os.environ[variable], "a", "b c"], capture_output=True, text=True)
        record["runs"][variable] = json.loads(run.stdout)
    with open(os.environ["FAKE_RECORD"], "w") as out:
        json.dump(record, out)
    sys.exit(int(os.environ.get("FAKE_CTEST_STATUS", "0")))
    """)

# An emulator, or wine: says how it was started. Wine's start-up calls (wineboot) are only logged.
FAKE_EMULATOR = textwrap.dedent("""\
    #!{python}
    import json, os, sys
    if sys.argv[1:2] != ["wineboot"]:
        print(json.dumps({{"emulator": os.path.basename(sys.argv[0]), "args": sys.argv[1:]}}))
    elif "FAKE_LOG" in os.environ:
        with open(os.environ["FAKE_LOG"], "a") as log:
            print(os.path.basename(sys.argv[0]), *sys.argv[1:], file=log)
    """)

# Wine's server: logs how it was started and whether the prefix it serves was there, and exits with
# FAKE_WINESERVER_STATUS.
FAKE_WINESERVER = textwrap.dedent("""\
    #!{python}
    import os, sys
    if "FAKE_LOG" in os.environ:
        with open(os.environ["FAKE_LOG"], "a") as log:
            prefix = "prefix" if os.path.isdir(os.environ.get("WINEPREFIX", "")) else "no prefix"
            print(os.path.basename(sys.argv[0]), *sys.argv[1:], prefix, file=log)
    sys.exit(int(os.environ.get("FAKE_WINESERVER_STATUS", "0")))
    """)


def write_script(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text.format(python=sys.executable))
    os.chmod(path, 0o755)


class UnderEmulator(unittest.TestCase):
    def setUp(self):
        self.tmp = os.path.realpath(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tmp)
        self.tree = os.path.join(self.tmp, "tree")
        os.makedirs(os.path.join(self.tree, "testsupport"))
        shutil.copy(SCRIPT, os.path.join(self.tree, "testsupport", "under-emulator"))
        # under-emulator asks for the dev build's suites before it starts them.
        suites = os.path.join(self.tree, "build", "dev", "parkfee", "tests")
        os.makedirs(suites)
        open(os.path.join(suites, "parkfee_tests"), "w", encoding="utf-8").close()
        self.bin = os.path.join(self.tmp, "bin")
        os.makedirs(self.bin)
        write_script(os.path.join(self.bin, "ctest"), FAKE_CTEST)
        write_script(os.path.join(self.bin, "qemu-fake"), FAKE_EMULATOR)
        self.record = os.path.join(self.tmp, "record.json")
        self.log = os.path.join(self.tmp, "log")
        # The temporary folder under-emulator makes its work folder in, to be empty after each run.
        self.temporary = os.path.join(self.tmp, "temporary")
        os.makedirs(self.temporary)

    def programs(self, folder, suffix="", nested=False):
        """Makes parkfee and tempclass in `folder`, or each in a folder of its name as a build
        folder holds them, and gives the folder."""
        folder = os.path.join(self.tmp, folder)
        for program in ("parkfee", "tempclass"):
            where = os.path.join(folder, program) if nested else folder
            os.makedirs(where, exist_ok=True)
            open(os.path.join(where, program + suffix), "w", encoding="utf-8").close()
        return folder

    def run_script(self, *args, env=None, cwd=None, wrapper=()):
        environment = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], FAKE_RECORD=self.record,
                           NODE_EXTRA_CA_CERTS="/etc/ssl/certs/ca-certificates.crt", FAKE_LOG=self.log,
                           TMPDIR=self.temporary)
        for name in ("WINE", "WINESERVER", "TEST_INPUTS_PER_SHARD", "XDG_RUNTIME_DIR"):
            environment.pop(name, None)
        environment.update(env or {})
        # From another folder, the script is named as a user there would name it: relative to it.
        script = os.path.join(self.tree, "testsupport", "under-emulator")
        if cwd is not None:
            script = os.path.relpath(script, cwd)
        return subprocess.run([*wrapper, "bash", script, *args], capture_output=True, text=True, env=environment, timeout=60,
                              check=False, cwd=cwd)

    def recorded(self):
        with open(self.record, encoding="utf-8") as text:
            return json.load(text)

    def logged(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as text:
            return text.read().splitlines()

    def assert_refused(self, run, said):
        """The run failed with one line saying `said`, before the suites started, leaving nothing."""
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
        self.assertIn(said, run.stderr)
        self.assertFalse(os.path.exists(self.record), "ctest ran")
        self.assertEqual(os.listdir(self.temporary), [])

    def test_status_of_the_suites_is_its_own(self):
        folder = self.programs("bin")
        for status in (0, 1, 8):
            with self.subTest(status=status):
                run = self.run_script(folder, "qemu-fake", env={"FAKE_CTEST_STATUS": str(status)})
                self.assertEqual(run.returncode, status, run.stderr)

    def test_runs_the_program_tests_with_the_options_given(self):
        run = self.run_script(self.programs("bin"), "qemu-fake", "--", "-j", "3", "-R", "Fault")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.recorded()["args"], ["--preset", "programs", "-j", "3", "-R", "Fault"])

    def test_emulator_options_and_program_arguments_reach_the_program(self):
        folder = self.programs("bin")
        run = self.run_script(folder, "qemu-fake", "-cpu", "cortex-a53")
        self.assertEqual(run.returncode, 0, run.stderr)
        for variable, program in (("PARKFEE_PROGRAM", "parkfee"), ("TEMPCLASS_PROGRAM", "tempclass")):
            self.assertEqual(self.recorded()["runs"][variable],
                             {"emulator": "qemu-fake",
                              "args": ["-cpu", "cortex-a53", os.path.join(folder, program), "a", "b c"]})
        self.assertEqual(self.recorded()["env"]["TEST_PROGRAM_EMULATOR"], "qemu-fake")

    def test_finds_the_programs_in_a_build_folder(self):
        folder = self.programs("build/static-arm64", nested=True)
        run = self.run_script(folder, "qemu-fake")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.recorded()["runs"]["TEMPCLASS_PROGRAM"]["args"],
                         [os.path.join(folder, "tempclass", "tempclass"), "a", "b c"])

    def test_a_folder_with_a_space(self):
        folder = self.programs("my programs/bin")
        run = self.run_script(folder, "qemu-fake")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.recorded()["runs"]["PARKFEE_PROGRAM"]["args"],
                         [os.path.join(folder, "parkfee"), "a", "b c"])

    def test_usage_errors_exit_2_with_the_usage(self):
        folder = self.programs("bin")
        for args in ((), (folder,), (folder, "--", "-j", "3")):
            with self.subTest(args=args):
                run = self.run_script(*args)
                self.assertEqual(run.returncode, 2)
                self.assertIn("under-emulator FOLDER EMULATOR", run.stderr)
                self.assertFalse(os.path.exists(self.record), "ctest ran")

    def test_usage_errors_from_another_folder_give_the_usage(self):
        folder = self.programs("bin")
        for args in ((), ("bin",), ("bin", "--", "-j", "3")):
            with self.subTest(args=args):
                run = self.run_script(*args, cwd=self.tmp)
                self.assertEqual(run.returncode, 2)
                self.assertIn("under-emulator FOLDER EMULATOR", run.stderr)
                self.assertFalse(os.path.exists(self.record), "ctest ran")
        self.assertTrue(os.path.isdir(folder))

    def test_a_relative_folder_is_read_from_the_caller_s_folder(self):
        # The suites start the programs from their own build folders: the paths they get are whole.
        for cwd, given, nested in ((self.tmp, "bin", False), (os.path.join(self.tmp, "bin"), ".", False),
                                   (self.tmp, os.path.join("build", "static-arm64"), True),
                                   (os.path.join(self.tmp, "build"), os.path.join("..", "bin"), False)):
            with self.subTest(cwd=cwd, folder=given):
                folder = self.programs(os.path.join(os.path.relpath(cwd, self.tmp), given), nested=nested)
                folder = os.path.normpath(folder)
                run = self.run_script(given, "qemu-fake", cwd=cwd)
                self.assertEqual(run.returncode, 0, run.stderr)
                where = os.path.join(folder, "tempclass") if nested else folder
                self.assertEqual(self.recorded()["runs"]["TEMPCLASS_PROGRAM"]["args"],
                                 [os.path.join(where, "tempclass"), "a", "b c"])

    def test_an_emulator_by_a_relative_path_is_the_caller_s(self):
        native = self.programs("native")
        wasm = self.programs("wasm", suffix=".wasm", nested=True)
        runtime = self.runtime("nodejs")
        # A link to the runtime, named as a machine's emulator is: its own name is the one told.
        os.symlink(runtime, os.path.join(self.tmp, "runtimes", "qemu-linked"))
        runner = os.path.join(self.tree, "testsupport", "wasi-run.mjs")
        for given, folder, name, args in (
                (os.path.join("runtimes", "nodejs"), wasm, "node", [runner, os.path.join(wasm, "parkfee", "parkfee.wasm")]),
                (os.path.join(".", "runtimes", "qemu-linked"), native, "qemu-linked", [os.path.join(native, "parkfee")])):
            with self.subTest(emulator=given):
                run = self.run_script(folder, given, cwd=self.tmp)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(self.recorded()["env"]["TEST_PROGRAM_EMULATOR"], name)
                self.assertEqual(self.recorded()["runs"]["PARKFEE_PROGRAM"]["args"], [*args, "a", "b c"])
        if os.path.exists(self.record):
            os.remove(self.record)
        self.assert_refused(self.run_script(native, os.path.join("runtimes", "qemu-none"), cwd=self.tmp),
                            f"under-emulator: no {os.path.join(self.tmp, 'runtimes', 'qemu-none')}\n")

    def test_a_relative_folder_that_is_not_the_caller_s_is_refused(self):
        # bin is there beside the script's tree, not in the caller's folder.
        self.programs("tree/bin")
        elsewhere = os.path.join(self.tmp, "elsewhere")
        os.makedirs(elsewhere)
        self.assert_refused(self.run_script("bin", "qemu-fake", cwd=elsewhere),
                            f"no parkfee in {os.path.join(elsewhere, 'bin')} or ")

    def test_missing_program_is_named(self):
        folder = self.programs("bin")
        os.remove(os.path.join(folder, "tempclass"))
        run = self.run_script(folder, "qemu-fake")
        self.assert_refused(run, "no tempclass in " + folder)

    def test_refuses_without_a_dev_build(self):
        os.remove(os.path.join(self.tree, "build", "dev", "parkfee", "tests", "parkfee_tests"))
        self.assert_refused(self.run_script(self.programs("bin"), "qemu-fake"),
                            "no dev build: run cmake --workflow --preset dev")

    def test_refuses_an_emulator_that_is_not_there(self):
        self.assert_refused(self.run_script(self.programs("bin"), "qemu-none"), "under-emulator: no qemu-none\n")

    def test_refuses_an_emulator_s_command_line_with_a_newline(self):
        self.assert_refused(self.run_script(self.programs("bin"), "qemu-fake", "-L", "/usr/a\nb"),
                            "the emulator's command line holds a newline")

    def test_leaves_no_work_folder_behind(self):
        folder = self.programs("bin")
        for status in (0, 1):
            with self.subTest(status=status):
                run = self.run_script(folder, "qemu-fake", env={"FAKE_CTEST_STATUS": str(status)})
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(os.listdir(self.temporary), [])

    def test_the_caller_s_variables_named_as_the_script_s_own_do_not_leak_in(self):
        env = {"unset": "NODE_EXTRA_CA_CERTS=leaked", "suffix": ".leaked", "status": "3"}
        run = self.run_script(self.programs("bin"), "qemu-fake", env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.recorded()["env"]["NODE_EXTRA_CA_CERTS"], "/etc/ssl/certs/ca-certificates.crt")

    def wine(self, folder="wine", server="wineserver64"):
        """A fake wine, with its preloader and server beside it, in `folder`; gives its path."""
        folder = os.path.join(self.tmp, folder)
        os.makedirs(folder, exist_ok=True)
        write_script(os.path.join(folder, "wine64"), FAKE_EMULATOR)
        write_script(os.path.join(folder, "wine64-preloader"), FAKE_EMULATOR)
        write_script(os.path.join(folder, server), FAKE_WINESERVER)
        return os.path.join(folder, "wine64")

    def test_wine_runs_the_exe_with_windows_newlines_and_fewer_inputs(self):
        wine = self.wine()
        folder = self.programs("windows", suffix=".exe")
        run = self.run_script(folder, "wine", env={"WINE": wine, "WINESERVER": os.path.join(self.tmp, "wine", "wineserver64")})
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.recorded()["env"],
                         {"TEST_PROGRAM_EMULATOR": "wine", "TEST_PROGRAM_SYSTEM": "windows", "TEST_INPUTS_PER_SHARD": "20",
                          "TEST_PROGRAM_SERVER": None, "NODE_EXTRA_CA_CERTS": "/etc/ssl/certs/ca-certificates.crt"})
        # Wine 10 complains at every start without a runtime folder that only its user may enter.
        self.assertEqual(self.recorded()["runtime"], 0o700)
        self.assertEqual(self.recorded()["runs"]["PARKFEE_PROGRAM"],
                         {"emulator": "wine64", "args": [os.path.join(folder, "parkfee.exe"), "a", "b c"]})
        run = self.run_script(folder, "wine", env={"WINE": wine, "TEST_INPUTS_PER_SHARD": "150"})
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.recorded()["env"]["TEST_INPUTS_PER_SHARD"], "150")

    def test_wine_s_server_is_kept_for_the_run_in_a_prefix_of_its_own_then_ended(self):
        wine = self.wine()
        folder = self.programs("windows", suffix=".exe")
        for status in (0, 1):
            with self.subTest(status=status):
                if os.path.exists(self.log):
                    os.remove(self.log)
                run = self.run_script(folder, "wine", env={"WINE": wine, "FAKE_CTEST_STATUS": str(status)})
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(self.logged(), ["wineserver64 -p prefix", "wine64 wineboot --init",
                                                 "wineserver64 -k prefix"])
                self.assertEqual(os.listdir(self.temporary), [])

    def test_a_wine_server_that_does_not_start_stops_the_run(self):
        run = self.run_script(self.programs("windows", suffix=".exe"), "wine",
                              env={"WINE": self.wine(), "FAKE_WINESERVER_STATUS": "1"})
        self.assertNotEqual(run.returncode, 0)
        self.assertFalse(os.path.exists(self.record), "ctest ran")
        self.assertEqual(self.logged()[0], "wineserver64 -p prefix")
        self.assertNotIn("wine64 wineboot --init", self.logged())

    def test_wine_is_found_on_path_with_its_server_beside_it(self):
        self.wine(folder="bin", server="wineserver")
        run = self.run_script(self.programs("windows", suffix=".exe"), "wine")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.recorded()["runs"]["TEMPCLASS_PROGRAM"]["emulator"], "wine64")

    def test_wine_by_a_path_is_refused_naming_the_way_to_run_it(self):
        folder = self.programs("windows", suffix=".exe")
        wine = self.wine()
        os.rename(wine, os.path.join(os.path.dirname(wine), "wine"))
        given = os.path.join(os.path.dirname(wine), "wine")
        self.assert_refused(self.run_script(folder, given), f"under-emulator: name wine as wine; WINE={given} runs that one\n")
        self.assertEqual(self.logged(), [])

    def test_missing_wine_is_named_in_one_line(self):
        folder = self.programs("windows", suffix=".exe")
        unloaded = self.wine("unloaded")
        os.remove(unloaded + "-preloader")
        for env, missing in (({"WINE": os.path.join(self.tmp, "none", "wine64")}, "no wine at "),
                             ({"WINE": self.wine(), "WINESERVER": os.path.join(self.tmp, "none")}, "no wineserver at "),
                             ({"WINE": unloaded}, f"no {unloaded}-preloader: install wine64-preloader")):
            with self.subTest(missing=missing):
                self.assert_refused(self.run_script(folder, "wine", env=env), missing)

    def test_wine_is_found_out_of_path_or_by_its_other_name(self):
        # Debian's wine64 (out of PATH), where it is installed, else the wine on PATH: either way
        # the wine found goes on to ask for its server.
        write_script(os.path.join(self.bin, "wine"), FAKE_EMULATOR)
        none = os.path.join(self.tmp, "none")
        self.assert_refused(self.run_script(self.programs("windows", suffix=".exe"), "wine", env={"WINESERVER": none}),
                            f"no wineserver at {none}: name it in WINESERVER")

    def test_no_wine_at_all_is_named(self):
        path = os.pathsep.join(d for d in os.environ["PATH"].split(os.pathsep)
                               if not any(os.access(os.path.join(d, w), os.X_OK) for w in ("wine", "wine64")))
        # Where Debian's wine64 is installed, the script is run where its folder is empty: in a
        # mount namespace of its own, as only root may make one.
        wrapper = []
        if os.access("/usr/lib/wine/wine64", os.X_OK):
            wrapper = ["unshare", "--mount", "sh", "-c", 'mount -t tmpfs none /usr/lib/wine && exec "$@"', "sh"]
            try:
                subprocess.run([*wrapper, "true"], check=True, capture_output=True, timeout=60)
            except (OSError, subprocess.CalledProcessError):
                self.skipTest("Debian's wine64 is installed, so a wine is found, and only root may hide it")
        run = self.run_script(self.programs("windows", suffix=".exe"), "wine", env={"PATH": self.bin + os.pathsep + path},
                              wrapper=wrapper)
        self.assert_refused(run, "no wine: install wine64 (Debian), or name it in WINE")

    def test_node_runs_the_wasm_programs_through_the_wasi_runner(self):
        write_script(os.path.join(self.bin, "nodejs"), FAKE_EMULATOR)
        folder = self.programs("wasm", suffix=".wasm", nested=True)
        run = self.run_script(folder, "nodejs")
        self.assertEqual(run.returncode, 0, run.stderr)
        server = "nodejs\n" + os.path.join(self.tree, "testsupport", "wasi-serve.mjs")
        # The runner connects to nothing: Node is spared reading the certificates.
        self.assertEqual(self.recorded()["env"],
                         {"TEST_PROGRAM_EMULATOR": "node", "TEST_PROGRAM_SYSTEM": "wasi", "TEST_INPUTS_PER_SHARD": None,
                          "TEST_PROGRAM_SERVER": server, "NODE_EXTRA_CA_CERTS": None})
        runner = os.path.join(self.tree, "testsupport", "wasi-run.mjs")
        self.assertEqual(self.recorded()["runs"]["PARKFEE_PROGRAM"]["args"],
                         [runner, os.path.join(folder, "parkfee", "parkfee.wasm"), "a", "b c"])

    def runtime(self, name):
        """A fake emulator named `name` in a folder of its own, off PATH; gives its path."""
        folder = os.path.join(self.tmp, "runtimes")
        os.makedirs(folder, exist_ok=True)
        write_script(os.path.join(folder, name), FAKE_EMULATOR)
        return os.path.join(folder, name)

    def test_each_emulator_by_its_name_or_its_path_is_known_by_its_name(self):
        native = self.programs("native")
        wasm = self.programs("wasm", suffix=".wasm", nested=True)
        runner = os.path.join(self.tree, "testsupport", "wasi-run.mjs")
        for name in ("nodejs", "node", "wasmtime"):
            write_script(os.path.join(self.bin, name), FAKE_EMULATOR)
        parkfee, parkfee_wasm = os.path.join(native, "parkfee"), os.path.join(wasm, "parkfee", "parkfee.wasm")
        # The emulator as given, with an option; the suites' TEST_PROGRAM_EMULATOR and
        # TEST_PROGRAM_SYSTEM; and the arguments it gets before the suites' own.
        rows = [
            ("qemu-fake", "qemu-fake", None, ["-x", parkfee]),
            (os.path.join(self.bin, "qemu-fake"), "qemu-fake", None, ["-x", parkfee]),
            ("wasmtime", "wasmtime", "wasi", ["-x", parkfee_wasm]),
            (self.runtime("wasmtime"), "wasmtime", "wasi", ["-x", parkfee_wasm]),
            ("node", "node", "wasi", ["-x", runner, parkfee_wasm]),
            (self.runtime("nodejs"), "node", "wasi", ["-x", runner, parkfee_wasm]),
            (self.runtime("node"), "node", "wasi", ["-x", runner, parkfee_wasm]),
        ]
        for emulator, name, system, first in rows:
            with self.subTest(emulator=emulator):
                run = self.run_script(native if system is None else wasm, emulator, "-x")
                self.assertEqual(run.returncode, 0, run.stderr)
                env = self.recorded()["env"]
                self.assertEqual((env["TEST_PROGRAM_EMULATOR"], env["TEST_PROGRAM_SYSTEM"]), (name, system))
                self.assertEqual(self.recorded()["runs"]["PARKFEE_PROGRAM"],
                                 {"emulator": os.path.basename(emulator), "args": [*first, "a", "b c"]})
                server = f"{emulator}\n-x\n{os.path.join(self.tree, 'testsupport', 'wasi-serve.mjs')}"
                self.assertEqual(env["TEST_PROGRAM_SERVER"], server if name == "node" else None)

    def test_a_wasi_runtime_not_known_is_given_the_programs_as_qemu_is(self):
        write_script(os.path.join(self.bin, "wasmer"), FAKE_EMULATOR)
        # Where only the .wasm programs are, it is refused, naming what it looked for.
        wasm = self.programs("wasm", suffix=".wasm", nested=True)
        self.assert_refused(self.run_script(wasm, "wasmer"), f"no parkfee in {wasm} or {wasm}/parkfee")
        # Where both are, it is given the machine's own, as to a machine's emulator.
        both = self.programs("both")
        self.programs("both", suffix=".wasm")
        run = self.run_script(both, "wasmer")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.recorded()["runs"]["TEMPCLASS_PROGRAM"],
                         {"emulator": "wasmer", "args": [os.path.join(both, "tempclass"), "a", "b c"]})
        env = self.recorded()["env"]
        self.assertEqual((env["TEST_PROGRAM_EMULATOR"], env["TEST_PROGRAM_SYSTEM"], env["TEST_PROGRAM_SERVER"]),
                         ("wasmer", None, None))


if __name__ == "__main__":
    unittest.main()
