"""Start-up with no display to open: DISPLAY unset, or naming a display no X server serves. The
game ends with status 1 and one line saying so, naming the display it tried. In the sanitizer
build (label sanitized) with the leak check on."""

import os
import unittest

from support.paths import BINARY, ROOT
from support.processes import run_quiet
from support.sanitizer import sanitized
from support.xvfb import display_in_use, test_displays


class NoDisplay(unittest.TestCase):
    def check(self, display):
        env = dict(os.environ, **sanitized()[0])
        env.pop("DISPLAY", None)
        if display is not None:
            env["DISPLAY"] = display
        status, out, err = run_quiet([BINARY], env=env, cwd=ROOT)
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, err)
        self.assertIn("no display", lines[0])
        self.assertIn("DISPLAY must name", lines[0])
        return lines[0]

    def test_display_unset(self):
        self.check(None)

    def test_display_names_no_server(self):
        # A number of this test's own range (under CTest no other test's server may take one
        # of them meanwhile), else any that no server holds now.
        numbers = test_displays() or range(271, 999)
        number = next(n for n in numbers if not display_in_use(n))
        line = self.check(f":{number}")
        self.assertIn(f":{number}", line)


if __name__ == "__main__":
    unittest.main()
