"""The window tests' X servers: with QUIVARA_TEST_DISPLAYS=N-M they take a free display
number within N..M only, so that they can run beside other X servers without meeting them."""

import os
import unittest
from unittest import mock

from support import xvfb
from support.xvfb import Xvfb


class DisplayRange(unittest.TestCase):
    def setUp(self):
        # A server of the machine's own, on any free number: the range starts at it.
        self.other = Xvfb()
        self.addCleanup(self.other.stop)
        self.first = int(self.other.display[1:])

    def in_range(self, wanted, in_use=xvfb.display_in_use):
        with mock.patch.dict(os.environ, {"QUIVARA_TEST_DISPLAYS": wanted}), \
                mock.patch.object(xvfb, "display_in_use", in_use):
            x = Xvfb()
        self.addCleanup(x.stop)
        return int(x.display[1:])

    def test_a_server_in_the_range_passes_the_taken_number_by(self):
        number = self.in_range(f"{self.first}-{self.first + 40}")
        self.assertGreater(number, self.first)
        self.assertLessEqual(number, self.first + 40)

    def test_a_number_taken_in_a_race_is_passed_by_too(self):
        # As if the other server had come up between the look and the start.
        number = self.in_range(f"{self.first}-{self.first + 40}",
                               in_use=lambda n: False)
        self.assertGreater(number, self.first)
        self.assertLessEqual(number, self.first + 40)

    def test_a_range_without_a_free_number_is_an_error(self):
        with mock.patch.dict(os.environ, {"QUIVARA_TEST_DISPLAYS": str(self.first)}):
            with self.assertRaisesRegex(AssertionError, "QUIVARA_TEST_DISPLAYS"):
                Xvfb()


if __name__ == "__main__":
    unittest.main()
