"""Start-up with a hostile file in place of one of the game's: PNG and JPEG bytes cut, resized,
swapped or grown (picture_surgery), a file over the size cap, a FIFO. Each ends the game with
status 1, that file named as one that cannot be read, and a peak resident memory within 10 MB
of a normal start-up's. In the sanitizer build (label sanitized) with the leak check on."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from failed_start import ADVICE, FIFO, folder_without
from peak_memory import normal_peak_kb, run_game_peak
from picture_surgery import (huge_chunk, idat_cut_short, palette_without_plte, scans_appended,
                             with_size)
from support.paths import ROOT, SOURCE

PROGRESSIVE_JPEG = os.environ.get("QUIVARA_PROGRESSIVE_JPEG",
                                  os.path.join(SOURCE, "build", "tests", "decode",
                                               "progressive_jpeg"))
# The largest file of the game that is read at all (src/decode/open_file.h).
LARGEST_FILE = 2 * 1024 * 1024


class PictureSurgery(unittest.TestCase):
    def test_hostile_files_are_named_as_files_that_cannot_be_read(self):
        """Each in place of one of the game's files: status 1, that file named, and a peak
        within 10 MB of a normal start-up's."""
        def original(path):
            with open(os.path.join(ROOT, path), "rb") as f:
                return f.read()
        state, jpeg, font = "img/estados/AC.png", "img/mapaBrasil.jpg", "img/SHOWG.ttf"
        png, jpg = original(state), original(jpeg)
        progressive = os.path.join(tempfile.mkdtemp(prefix="quivara-jpeg-"), "progressive.jpg")
        self.addCleanup(shutil.rmtree, os.path.dirname(progressive))
        subprocess.run([PROGRESSIVE_JPEG, os.path.join(ROOT, jpeg), progressive], check=True)
        with open(progressive, "rb") as f:
            progressive = f.read()
        cases = [
            ("a header claiming 16384 x 16384", state, with_size(png, 16384, 16384)),
            ("one pixel wider than the window", state, with_size(png, 601, 1)),
            ("width 0", state, with_size(png, width=0)),
            ("height 0", state, with_size(png, height=0)),
            ("the image data cut short", state, idat_cut_short(png)),
            ("a palette file without its palette", state, palette_without_plte(png)),
            ("a chunk nearly 2 GB long", state, huge_chunk(png)),
            ("JPEG bytes in a .png", state, jpg),
            ("a JPEG cut short", jpeg, jpg[:len(jpg) // 2]),
            ("a JPEG without its end marker", jpeg, jpg[:-2]),
            ("PNG bytes in a .jpg", jpeg, png),
            ("a progressive JPEG with 1,000 scans appended", jpeg,
             scans_appended(progressive, 1000)),
            ("a progressive JPEG with 400,000 scans appended", jpeg,
             scans_appended(progressive, 400000)),
            ("a PNG over the size cap", state, png + bytes(LARGEST_FILE)),
            ("a FIFO in place of a state picture", state, FIFO),
            ("a FIFO in place of the font", font, FIFO),
        ]
        normal = normal_peak_kb()
        for what, path, data in cases:
            with self.subTest(what):
                folder = folder_without(self, replaced={path: data})
                started = time.monotonic()
                status, out, err, peak = run_game_peak(folder)
                print(f"\n{what}: status {status} after {time.monotonic() - started:.2f} s, "
                      f"peak {peak} kB ({(peak - normal) / 1024:+.1f} MiB over a normal start)")
                self.assertEqual(status, 1)
                self.assertEqual(out, "")
                self.assertEqual(err, [
                    f"quivara: 1 of the game's 61 files is missing or cannot be read in "
                    f"{folder}:", "  " + path, ADVICE])
                self.assertLess(peak, normal + 10 * 1024)


if __name__ == "__main__":
    unittest.main()
