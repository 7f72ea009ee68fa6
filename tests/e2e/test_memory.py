"""The game's peak resident memory when a picture's header claims 16384 x 16384 pixels: it
refuses the picture before it allocates for it, under 10 MB over a normal start-up's peak. In
the sanitizer build (label sanitized) with the leak check on."""

import os
import unittest

from failed_start import folder_without
from peak_memory import normal_peak_kb, run_game_peak
from picture_surgery import with_size
from support.paths import ROOT


class PeakMemory(unittest.TestCase):
    def test_a_header_claiming_16384_squared_costs_under_10_mb(self):
        """The game's peak resident memory with such a file in place of a state picture, over
        its peak once it has started normally."""
        with open(os.path.join(ROOT, "img/estados/AC.png"), "rb") as f:
            hostile = with_size(f.read(), 16384, 16384)
        folder = folder_without(self, replaced={"img/estados/AC.png": hostile})
        normal = normal_peak_kb()
        status, _, err, peak = run_game_peak(folder)
        self.assertEqual(status, 1, err)
        print(f"\npeak RSS: {peak} kB with the hostile header, {normal} kB started normally "
              f"({(peak - normal) / 1024:+.1f} MiB)")
        self.assertLess(peak, normal + 10 * 1024)


if __name__ == "__main__":
    unittest.main()
