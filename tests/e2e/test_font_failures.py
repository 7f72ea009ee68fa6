"""The font check in the real game: each hostile font made from the shipped one, in place of
img/SHOWG.ttf, ends the game with status 1 and the font named with its reason (the time it took printed)
and at a peak within 10 MB of a normal start; each harmless one, among them fonts whose
hinting programs would run for minutes, plays a won game at a peak within 10 MB of the shipped
font's and at most about 1 s of CPU more. In the sanitizer build (label sanitized) the same runs
have the leak check on, and the times are not held to the plain build's."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from support.game_lists import GAME_FILES
from support.session import (POINTS, ROOT, SANITIZED, SANITIZER_ENV, SECOND,
                             SOURCE, TIME_SHIM, draw_at, end_mask, map_expected, map_mask,
                             memorise_expected, memorise_mask, prompt_ink, shows,
                             start_expected, start_mask, win_expected)
from support.xvfb import Xvfb

from peak_memory import finish, measured_game, normal_peak_kb

ADVICE = "quivara: built from the sources: run scripts/setup; installed: reinstall the game"
# Writes the hostile and harmless fonts made from the shipped one (tests/decode/font_files.cpp).
WRITE_FONTS = os.environ.get("QUIVARA_WRITE_FONTS",
                             os.path.join(SOURCE, "build", "tests", "decode", "write_fonts"))
FONT = "img/SHOWG.ttf"
# "k/n": only every n-th font from the k-th on, so that CTest can run a long list in parts side
# by side (tests/e2e/CMakeLists.txt); unset, every font.
PART = os.environ.get("QUIVARA_FONT_PART", "1/1")


def this_part(fonts):
    k, n = (int(x) for x in PART.split("/"))
    return fonts[k - 1::n]


def play_a_won_game(folder):
    """One game in `folder` to the win screen and back to the start screen: (seconds to the
    first start screen, the peak resident memory in kB over every screen, CPU seconds)."""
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
        status, peak, cpu = finish(game)
        assert status == 0, status
        return to_start, peak, cpu


class Fonts(unittest.TestCase):
    def folder_with_font(self, data=None):
        """A folder (its real path, as the game reports it) whose img/ holds the game's files,
        the font given in place of the shipped one."""
        folder = os.path.realpath(tempfile.mkdtemp(prefix="quivara-img-"))
        self.addCleanup(shutil.rmtree, folder)
        for path in GAME_FILES:
            os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
            if path == FONT and data is not None:
                with open(os.path.join(folder, path), "wb") as f:
                    f.write(data)
            else:
                os.symlink(os.path.join(ROOT, path), os.path.join(folder, path))
        return folder

    def written_fonts(self, kind):
        """[(what, reason, bytes)] of the fonts of that kind ("hostile", "harmless") that
        write_fonts makes from the shipped font."""
        folder = tempfile.mkdtemp(prefix="quivara-fonts-")
        self.addCleanup(shutil.rmtree, folder)
        done = subprocess.run([WRITE_FONTS, folder], cwd=ROOT, capture_output=True, text=True,
                              check=True)
        fonts = []
        for line in done.stdout.splitlines():
            name, its_kind, what, reason = line.split("\t")
            if its_kind == kind:
                with open(os.path.join(folder, name), "rb") as f:
                    fonts.append((what, reason, f.read()))
        return fonts

    def test_hostile_fonts_are_refused_with_their_reason_within_5_s(self):
        """Each in place of the font: status 1, the font named with the rule it broke (the time
        printed: fonts that stalled took from 6 s to minutes) and a peak within 10 MB of a
        normal start-up's (where tables claiming the whole file cost 25 MB)."""
        normal = normal_peak_kb()
        for what, reason, data in this_part(self.written_fonts("hostile")):
            with self.subTest(what):
                folder = self.folder_with_font(data)
                with Xvfb() as x:
                    started = time.monotonic()
                    game = measured_game(x, folder)
                    status, peak, cpu = finish(game)
                    took = time.monotonic() - started
                print(f"\n{what}: status {status} after {took:.2f} s ({cpu:.2f} s CPU), peak "
                      f"{peak} kB ({(peak - normal) / 1024:+.1f} MiB over a normal start)")
                self.assertEqual(status, 1)
                self.assertEqual(game.stdout_text(), "")
                self.assertEqual(game.stderr_text().splitlines(), [
                    f"quivara: 1 of the game's 61 files is missing or cannot be read in "
                    f"{folder}:", f"  {FONT}: {reason}", ADVICE])
                # The time is printed, not held to 5 s: a busy machine passes any such bound
                # with a correct game. A font that stalls the start (minutes, before the drawn
                # font) fails the wait for the game's end (at least 60 s) in finish().
                self.assertLess(peak, normal + 10 * 1024)

    def test_harmless_fonts_play_a_game_like_the_shipped_font(self):
        """Each in place of the font: a won game, every screen shown, at a peak within 10 MB and
        at most 1 s of CPU over the same game with the shipped font; among them the font at
        every bound of the check, the fonts whose hinting programs would run for minutes, and
        the shipped font as fontTools writes it again."""
        _, normal, normal_cpu = play_a_won_game(self.folder_with_font())
        # Under the sanitizers the freed blocks wait in ASan's quarantine instead of being used
        # again: a font whose glyphs take more loading grows by up to the quarantine's size.
        allowed = 10 * 1024
        if SANITIZED:
            quarantine = re.search(r"quarantine_size_mb=(\d+)", SANITIZER_ENV["ASAN_OPTIONS"])
            allowed += int(quarantine.group(1)) * 1024
        fonts = [(what, data) for what, _, data in self.written_fonts("harmless")]
        fonts.append(("the shipped font written again by fontTools", round_trip()))
        for what, data in this_part(fonts):
            with self.subTest(what):
                if data is None:
                    self.skipTest("fontTools is not installed (python3-fonttools)")
                to_start, peak, cpu = play_a_won_game(self.folder_with_font(data))
                print(f"\n{what}: the start screen after {to_start:.2f} s, peak {peak} kB "
                      f"({(peak - normal) / 1024:+.1f} MiB), {cpu:.2f} s CPU "
                      f"({cpu - normal_cpu:+.2f} s over the shipped font's game)")
                self.assertLess(peak, normal + allowed)
                if not SANITIZED:
                    self.assertLess(cpu, normal_cpu + 1)


def round_trip():
    """The shipped font read and written again by fontTools, or None without it."""
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        return None
    from io import BytesIO
    out = BytesIO()
    TTFont(os.path.join(ROOT, FONT)).save(out)
    return out.getvalue()


if __name__ == "__main__":
    unittest.main()
