"""scripts/play without a display says so at once, before the set-up builds anything: no line
of the set-up on stdout, one line on stderr, exit status 1, within seconds."""

import glob
import os
import subprocess
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("QUIVARA_SOURCE_DIR", os.path.dirname(os.path.dirname(HERE)))


def free_display():
    taken = {os.path.basename(p)[2:].split("-")[0] for p in glob.glob("/tmp/.X*-lock")}
    taken |= {os.path.basename(p)[1:] for p in glob.glob("/tmp/.X11-unix/X*")}
    return next(n for n in range(431, 999) if str(n) not in taken)


class PlayWithoutDisplay(unittest.TestCase):
    def test_says_so_before_the_set_up(self):
        number = free_display()
        cases = [
            (None, "DISPLAY is not set"),
            ("", "DISPLAY is not set"),
            (f":{number}", f"no X server runs on DISPLAY=:{number}"),
            (f":{number}.0", f"no X server runs on DISPLAY=:{number}.0"),
        ]
        for display, reason in cases:
            with self.subTest(display=display):
                env = dict(os.environ)
                env.pop("DISPLAY", None)
                if display is not None:
                    env["DISPLAY"] = display
                began = time.monotonic()
                done = subprocess.run([os.path.join(SOURCE, "scripts", "play")], env=env,
                                      capture_output=True, text=True, timeout=60,
                                      stdin=subprocess.DEVNULL)
                took = time.monotonic() - began
                self.assertEqual((done.returncode, done.stdout), (1, ""), done.stderr)
                self.assertEqual(done.stderr,
                                 f"play: no display to open the game's window on: {reason}; "
                                 "run scripts/play from a desktop session\n")
                # Before the set-up: the 60 s wait above decides, the time is only printed.
                print(f"{display!r}: scripts/play ended in {took:.2f} s")


if __name__ == "__main__":
    unittest.main(verbosity=2)
