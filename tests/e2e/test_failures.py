"""Start-up with another font in place of the shipped one, each made from it by write_fonts
(tests/decode/font_files.cpp): the hostile fonts end the game with status 1 and the font named
on stderr alone, soon and in little memory; the harmless fonts play as the shipped one does. In
the sanitizer build (label sanitized) the same runs have the leak check on: stderr holding the
message alone means no sanitizer report either. The other start-up failures have modules of
their own: test_missing_files, test_picture_surgery, test_memory, test_no_texture and
test_no_display."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from failed_start import ADVICE, folder_without
from peak_memory import measured_game, normal_peak_kb, run_game_timed, wait_with_peak
from support.draw import POINTS, SECOND, draw_at
from support.paths import ROOT, SOURCE, TIME_SHIM
from support.sanitizer import SANITIZED, SANITIZER_ENV
from support.screens import (end_mask, map_expected, map_mask, memorise_expected, memorise_mask,
                             prompt_ink, shows, start_expected, start_mask, win_expected)
from support.xvfb import Xvfb

# Writes the hostile and harmless fonts made from the shipped one (tests/decode/font_files.cpp).
WRITE_FONTS = os.environ.get("QUIVARA_WRITE_FONTS",
                             os.path.join(SOURCE, "build", "tests", "decode", "write_fonts"))
FONT = "img/SHOWG.ttf"


def play_a_won_game(folder):
    """Plays one game in `folder` to the win screen and back to the start screen: (seconds
    from the game's start to its first start screen, the peak resident memory in kB over every
    screen)."""
    drawn = draw_at(SECOND)
    with Xvfb() as x:
        started = time.monotonic()
        game = measured_game(x, folder, {"QUIVARA_TEST_TIME": str(SECOND)}, (TIME_SHIM,))
        game.wait_screen(shows(start_expected(), start_mask()), "the first start screen")
        to_start = time.monotonic() - started
        game.click(300, 300)
        names = shows(memorise_expected(), memorise_mask(drawn))
        game.wait_screen(lambda shot: names(shot) and prompt_ink(shot) > 150,
                         "the names with the prompt")
        game.click(300, 300)
        game.wait_screen(shows(map_expected(), map_mask()), "the map")
        for state in drawn:
            game.click(*POINTS[state])
        game.wait_screen(shows(win_expected(drawn), end_mask()), "the win screen")
        game.click(300, 300)
        game.wait_screen(shows(start_expected(), start_mask(first=False)), "the next start screen")
        game.close()
        status, peak = wait_with_peak(game)
        assert status == 0, status
        return to_start, peak


def written_fonts(test, kind):
    """[(what, bytes)] of the fonts of that kind ("hostile", "harmless") that write_fonts makes
    from the shipped font."""
    folder = tempfile.mkdtemp(prefix="quivara-fonts-")
    test.addCleanup(shutil.rmtree, folder)
    done = subprocess.run([WRITE_FONTS, folder], cwd=ROOT, capture_output=True, text=True,
                          check=True)
    fonts = []
    for line in done.stdout.splitlines():
        name, its_kind, what = line.split("\t")
        if its_kind == kind:
            with open(os.path.join(folder, name), "rb") as f:
                fonts.append((what, f.read()))
    return fonts


class Fonts(unittest.TestCase):
    # self.folder_without(...): failed_start's folder, removed when the test ends.
    folder_without = folder_without

    def test_hostile_fonts_are_refused_within_5_s(self):
        """Each in place of the font: status 1, the font named, within 5 s of the start (where
        a font that inflates or stalls took from 6 s to minutes) and a peak within 10 MB of a
        normal start-up's (where it reached up to 2.2 GB)."""
        normal = normal_peak_kb()
        for what, data in written_fonts(self, "hostile"):
            with self.subTest(what):
                folder = self.folder_without(replaced={FONT: data})
                status, out, err, peak, took = run_game_timed(folder)
                print(f"\n{what}: status {status} after {took:.2f} s, peak {peak} kB "
                      f"({(peak - normal) / 1024:+.1f} MiB over a normal start)")
                self.assertEqual(status, 1)
                self.assertEqual(out, "")
                self.assertEqual(err, [
                    f"quivara: 1 of the game's 61 files are missing or cannot be read in "
                    f"{folder}:", "  " + FONT, ADVICE])
                self.assertLess(took, 5)
                self.assertLess(peak, normal + 10 * 1024)

    def test_harmless_fonts_play_a_game_within_10_mb_of_the_shipped_font(self):
        """Each in place of the font: a won game, every screen shown, at a peak within 10 MB of
        the same game with the shipped font; among them the font at every bound of the check
        and the one whose hinting runs as long as FreeType lets it."""
        _, normal = play_a_won_game(self.folder_without())
        # Under the sanitizers the freed blocks wait in ASan's quarantine instead of being used
        # again: a font whose glyphs take more loading grows by up to the quarantine's size.
        allowed = 10 * 1024
        if SANITIZED:
            quarantine = re.search(r"quarantine_size_mb=(\d+)", SANITIZER_ENV["ASAN_OPTIONS"])
            allowed += int(quarantine.group(1)) * 1024
        for what, data in written_fonts(self, "harmless"):
            with self.subTest(what):
                to_start, peak = play_a_won_game(self.folder_without(replaced={FONT: data}))
                print(f"\n{what}: the start screen after {to_start:.2f} s, peak {peak} kB "
                      f"({(peak - normal) / 1024:+.1f} MiB over the shipped font's game)")
                self.assertLess(peak, normal + allowed)


if __name__ == "__main__":
    unittest.main()
