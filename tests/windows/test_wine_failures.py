"""Start-up failures of quivara.exe under Wine: no img\\, a missing state picture, a damaged
PNG, a JPEG cut short, the font replaced by random bytes. Each shows a message box titled
"Quivara" while the game's window is gone, writes the Linux game's text (naming the folder or
the files) to standard error, and ends with status 1 once the box is dismissed."""

import os
import random
import re
import shutil
import tempfile

from support.game import TITLE
from support.game_lists import GAME_FILES, NAMED
from support.paths import ROOT
from support.waits import wait_until
from support.xvfb import Xvfb

from wine_common import EXE, TimedWineGame, shared_prefix, unittest

ADVICE = "built from the sources: run scripts/setup; installed: reinstall the game"
STATE_PICTURE = "img/estados/SP.png"
PNG = NAMED["kTopBarPicturePath"]
JPEG = NAMED["kMapPicturePath"]
FONT = NAMED["kFontPath"]


def spoil(path, whole, how):
    with open(path, "wb") as f:
        if how == "half":
            f.write(whole[:len(whole) // 2])
        elif how == "random":
            f.write(random.Random(1).randbytes(len(whole)))


class StartUpFailures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = shared_prefix(cls)

    def folder(self, missing=(), damaged=(), img=True):
        """A folder whose img\\ holds the game's files but `missing`, with `damaged` ones
        ({path: "half" | "random"}) spoilt."""
        folder = os.path.realpath(tempfile.mkdtemp(prefix="quivara-wine-img-"))
        self.addCleanup(shutil.rmtree, folder)
        if img:
            for path in GAME_FILES:
                if path in missing:
                    continue
                os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
                if path in damaged:
                    with open(os.path.join(ROOT, path), "rb") as f:
                        spoil(os.path.join(folder, path), f.read(), damaged[path])
                else:
                    shutil.copy(os.path.join(ROOT, path), os.path.join(folder, path))
        return folder

    def fails_with(self, folder, expected):
        with Xvfb() as x:
            game = TimedWineGame(x, self.prefix, EXE, cwd=folder, title="Quivara")
            game.wait_window()
            # The box waits for the player; the game's own window is gone.
            self.assertTrue(game.alive(), "the game ended before its message was dismissed")
            wait_until(lambda: game.stderr_text().replace("\r\n", "\n") == expected,
                       "the message on standard error", 90)
            status, out, _ = game._x(["xdotool", "search", "--name", "^" + re.escape(TITLE) + "$"],
                                     check=False)
            self.assertFalse(out.split(), "the game's window is still there")
            game.close()
            self.assertEqual(game.wait_exit(), 1)
            self.assertEqual(game.stderr_text().replace("\r\n", "\n"), expected)

    def listed(self, folder, paths):
        where = self.prefix.windows_path(folder)
        verb = "is" if len(paths) == 1 else "are"
        lines = [f"quivara: {len(paths)} of the game's {len(GAME_FILES)} files {verb} "
                 f"missing or cannot be read in {where}:"]
        lines += [f"  {p}" for p in paths]
        return "\n".join(lines + [f"quivara: {ADVICE}", ""])

    def test_no_img_folder(self):
        folder = self.folder(img=False)
        where = self.prefix.windows_path(folder)
        self.fails_with(folder, f"quivara: there is no img folder in {where} ({ADVICE})\n")

    def test_missing_and_damaged_files(self):
        for what, missing, damaged in (
                ("a missing state picture", [STATE_PICTURE], {}),
                ("a damaged PNG", [], {PNG: "half"}),
                ("a JPEG cut short", [], {JPEG: "half"}),
                ("the font replaced by random bytes", [], {FONT: "random"})):
            with self.subTest(what):
                folder = self.folder(missing, damaged)
                named = [p for p in GAME_FILES if p in missing or p in damaged]
                self.fails_with(folder, self.listed(folder, named))


if __name__ == "__main__":
    unittest.main()
