"""A close request at each wait of the game ends the process at once with status 0."""

import os
import shutil
import tempfile
import time
import unittest

from support.paths import SOURCE, TIME_SHIM
from support.screens import loading_first_frame, shows
from support.session import Session
from support.waits import WAITS, wait_until

STALL_SHIM = os.environ.get("QUIVARA_STALL_SHIM",
                            os.path.join(SOURCE, "build", "tests", "shims", "stall_shim.so"))
STALL_SECONDS = 10


class CloseRequest(unittest.TestCase):
    def test_each_wait(self):
        for name, reach in WAITS:
            with self.subTest(wait=name):
                s = Session(self)
                reach(s)
                # At once: close_and_status allows what a loaded machine needs and returns
                # as soon as the game has ended.
                self.assertEqual(s.close_and_status(), 0)
                self.assertEqual(s.game.stderr_text(), "")
                s.x.stop()

    def test_a_close_request_in_the_pause_is_taken_once_the_prompt_is_up(self):
        s = Session(self)
        s.wait_start()
        # The close request follows the click that starts the game, so it waits in the queue
        # through the draw and the 2 s pause: the game ends no sooner than 2 s after the moment
        # before the click was sent.
        started = time.monotonic()
        s.game.click(300, 300)
        s.game.close()
        self.assertEqual(s.game.wait_exit(), 0)
        ended = time.monotonic() - started
        self.assertGreaterEqual(ended, 2.0, "the pause was cut short")
        self.assertEqual(s.game.stderr_text(), "")

    def test_a_close_request_during_the_loads_ends_the_game_after_that_file(self):
        """The close request is sent while the first state picture is being read (stalled
        there 3 s): the game ends with status 0 once that file is read, without reading the
        next, long before the start screen would wait for a click."""
        folder = tempfile.mkdtemp(prefix="quivara-loads-")
        self.addCleanup(shutil.rmtree, folder)
        mark, log = os.path.join(folder, "stalled"), os.path.join(folder, "opened")
        stalled = "img/estados/RR.png"
        s = Session(self, preload=(TIME_SHIM, STALL_SHIM),
                    env={"QUIVARA_TEST_STALL_FILE": stalled, "QUIVARA_TEST_STALL_MARK": mark,
                         "QUIVARA_TEST_STALL_SECONDS": str(STALL_SECONDS), "QUIVARA_TEST_OPEN_LOG": log})
        wait_until(lambda: os.path.exists(mark), f"the game did not begin to read {stalled}")
        s.game.wait_screen(shows(loading_first_frame(), None), "the loading picture")
        s.game.close()
        started, sent = time.monotonic(), time.time()
        status = s.game.wait_exit()
        if sent > os.stat(mark).st_mtime + STALL_SECONDS:
            self.skipTest(f"the machine sent the close request {sent - os.stat(mark).st_mtime:.1f}"
                          f" s into the stall, after its {STALL_SECONDS} s")
        self.assertEqual(status, 0)
        print(f"\nthe game ended {time.monotonic() - started:.2f} s after the close request "
              f"(the stall lasts {STALL_SECONDS} s)")
        self.assertEqual(s.game.stderr_text(), "")
        with open(log) as f:
            opened = f.read().split()
        self.assertEqual(opened, ["img/carregando.png", stalled])


if __name__ == "__main__":
    unittest.main()
