"""Close requests to quivara.exe under Wine: at each of the five waits and during the 2 s pause
the game ends with status 0; clicks made in the pause are taken once it is over."""

import time

from support.waits import WAITS

from wine_common import WAIT, WineSession, shared_prefix, unittest


class CloseUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = shared_prefix(cls)

    def test_each_wait(self):
        for name, reach in WAITS:
            with self.subTest(wait=name):
                s = WineSession(self, self.prefix)
                reach(s)
                self.assertEqual(s.close_and_status(), 0)
                self.assertEqual(s.game.stderr_text(), "")
                s.x.stop()

    def test_a_close_request_in_the_pause_waits_for_its_end(self):
        s = WineSession(self, self.prefix)
        s.wait_start()
        started = time.monotonic()
        s.game.click(300, 300)
        s.game.close()
        self.assertEqual(s.game.wait_exit(WAIT), 0)
        self.assertGreaterEqual(time.monotonic() - started, 2.0, "the pause was cut short")
        self.assertEqual(s.game.stderr_text(), "")

    def test_a_click_in_the_pause_is_taken_after_it(self):
        s = WineSession(self, self.prefix)
        s.wait_start()
        started = time.monotonic()
        s.game.click(300, 300)
        s.game.click(300, 300)  # within the pause: it goes on to the map once the pause ends
        late = time.monotonic() - started
        if late >= 2.0:
            self.skipTest(f"the machine sent the second click {late:.2f} s after the first, "
                          "after the pause it was meant to fall in")
        s.wait_map()
        self.assertGreaterEqual(time.monotonic() - started, 2.0, "the pause was cut short")
        self.assertEqual(s.close_and_status(), 0)


if __name__ == "__main__":
    unittest.main()
