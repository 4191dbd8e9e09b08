# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

""".ci/take-turn on lock folders made here, some of whose slots this test holds: that the command
runs in a free slot, holding it while it runs, waits while none is free, and ends with the command's
own status."""

import fcntl
import os
import resource
import shutil
import subprocess
import tempfile
import time
import unittest

TAKE_TURN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "take-turn")
# Tells, for each slot in turn, whether someone holds it, as the command sees the folder.
REPORT = 'for slot in "$SUITES_LOCK"/*; do if flock --nonblock "$slot" true; then echo free; else echo held; fi; done'


class TakeTurn(unittest.TestCase):
    def slots(self, count):
        """A lock folder with COUNT slots; gives its path."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        for slot in range(1, count + 1):
            open(os.path.join(folder, str(slot)), "w", encoding="utf-8").close()
        return folder

    def hold(self, folder, slot):
        """Holds SLOT of FOLDER until the test ends, or until the function given back is called."""
        lock = open(os.path.join(folder, str(slot)), encoding="utf-8")
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        self.addCleanup(lock.close)
        return lock.close

    def run_turn(self, arguments, lock=None):
        env = {name: value for name, value in os.environ.items() if name != "SUITES_LOCK"}
        if lock is not None:
            env["SUITES_LOCK"] = lock
        return subprocess.run(["bash", TAKE_TURN, *arguments], capture_output=True, text=True, timeout=30,
                              check=False, env=env)

    def test_the_command_s_status_is_its_own(self):
        # 111 is the status by which flock would tell of a busy slot.
        for status in (0, 1, 3, 111):
            for lock in (None, self.slots(2)):
                with self.subTest(status=status, lock=lock):
                    run = self.run_turn(["sh", "-c", f"echo out; echo err >&2; exit {status}"], lock)
                    self.assertEqual((run.returncode, run.stdout, run.stderr), (status, "out\n", "err\n"))

    def test_the_command_runs_in_a_free_slot_and_holds_it(self):
        lock = self.slots(3)
        self.hold(lock, 1)
        run = self.run_turn(["sh", "-c", REPORT], lock)
        self.assertEqual((run.returncode, run.stdout), (0, "held\nheld\nfree\n"), run.stderr)

    def test_the_command_waits_while_every_slot_is_held(self):
        # The wait may be long, a few runs of the suites: it takes no core from the runs it waits
        # for, and no more descriptors the longer it goes on, so that a low limit of them is enough.
        lock = self.slots(2)
        self.hold(lock, 1)
        release = self.hold(lock, 2)
        env = {**os.environ, "SUITES_LOCK": lock}
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        with subprocess.Popen(["sh", "-c", 'ulimit -n 20 && exec bash "$0" "$@"', TAKE_TURN, "sh", "-c",
                               "echo ran; " + REPORT], stdout=subprocess.PIPE, text=True, env=env) as turn:
            try:
                time.sleep(3)
                self.assertIsNone(turn.poll(), "the command ran while every slot was held")
                release()
                out, _ = turn.communicate(timeout=30)
            finally:
                turn.kill()
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        self.assertEqual((turn.returncode, out), (0, "ran\nheld\nheld\n"))
        spent = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
        self.assertLess(spent, 0.5, "the wait kept a core busy")

    def test_a_slot_that_cannot_be_opened_is_named_not_waited_for(self):
        lock = self.slots(1)
        self.hold(lock, 1)
        os.symlink(os.path.join(lock, "nowhere"), os.path.join(lock, "2"))
        run = self.run_turn(["echo", "ran"], lock)
        self.assertEqual((run.returncode, run.stdout), (1, ""))
        self.assertIn(f"{lock}/2: No such file or directory\n", run.stderr)

    def test_refusals(self):
        empty = self.slots(0)
        for arguments, lock, message in (([], None, "usage: "), ([], self.slots(1), "usage: "),
                                         (["true"], empty, f"no lock files in {empty}\n")):
            with self.subTest(arguments=arguments, lock=lock):
                run = self.run_turn(arguments, lock)
                self.assertEqual(run.returncode, 2)
                self.assertIn(message, run.stderr)
                self.assertEqual(run.stdout, "")


if __name__ == "__main__":
    unittest.main()
