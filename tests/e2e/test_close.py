"""A close request at each wait of the game ends the process at once with status 0."""

import time
import unittest

from support.session import WAITS, Session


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


if __name__ == "__main__":
    unittest.main()
