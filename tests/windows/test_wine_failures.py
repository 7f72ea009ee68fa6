"""Start-up failures of quivara.exe under Wine: no img\\, a missing state picture, a damaged
PNG, a JPEG cut short, the font replaced by random bytes. Each shows a message box titled
"Quivara" while the game's window is gone, saying in Portuguese what happened and what to do
(its text read as Windows copies a message box's with Ctrl+C, onto the clipboard), writes the
Linux game's English text (naming the folder or the files) to standard error, and ends with
status 1 once the box is dismissed."""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

from support.game import TITLE
from support.game_lists import GAME_FILES, NAMED
from support.session import ROOT, wait_until
from support.xvfb import Xvfb

from wine_common import EXE, TimedWineGame, shared_prefix, unittest

ADVICE = "built from the sources: run scripts/setup; installed: reinstall the game"
STATE_PICTURE = "img/estados/SP.png"
PNG = NAMED["kTopBarPicturePath"]
JPEG = NAMED["kMapPicturePath"]
FONT = NAMED["kFontPath"]
# What the box says, the folder as Windows names it.
NO_IMG_BOX = (
    "O Quivara não achou a pasta img, que tem as figuras e a fonte do jogo, em {where}.\n\n"
    "Abra o jogo pelo quivara.exe de dentro da pasta Quivara, onde fica a pasta img, ou pelo "
    "atalho do menu Iniciar. Se a pasta img não estiver lá, descompacte de novo o arquivo .zip "
    "do jogo (ou instale o jogo de novo) e abra-o pelo quivara.exe da pasta nova.")
MISSING_BOX = ("Faltam arquivos do jogo em {where}, ou eles estão danificados:\n{listed}\n"
               "Para jogar, descompacte de novo o arquivo .zip do jogo (ou instale o jogo de "
               "novo) e abra-o pelo quivara.exe da pasta nova.")
# Reads the X clipboard, which Wine fills from Windows' own.
CLIPBOARD = "import tkinter; t = tkinter.Tk(); t.withdraw(); print(t.clipboard_get(), end='')"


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

    def box_text(self, game, x):
        """The box's text, as Windows copies a message box with Ctrl+C: between dashed lines,
        its title, its text, its button."""
        game._x(["xdotool", "windowfocus", "--sync", game.window, "key", "ctrl+c"])
        copied = ""
        for _ in range(50):
            done = subprocess.run([sys.executable, "-c", CLIPBOARD], env=x.env(),
                                  capture_output=True, text=True, timeout=60)
            copied = done.stdout.replace("\r\n", "\n")
            if done.returncode == 0 and copied:
                break
            time.sleep(0.1)
        parts = [p.strip("\n") for p in re.split(r"^-{5,}$", copied, flags=re.M)]
        parts = [p for p in parts if p]
        self.assertEqual(len(parts), 3, f"not a message box's copy: {copied!r}")
        self.assertEqual(parts[0], "Quivara")
        return parts[1]

    def fails_with(self, folder, expected, box):
        with Xvfb() as x:
            game = TimedWineGame(x, self.prefix, EXE, cwd=folder, title="Quivara")
            game.wait_window()
            # The box waits for the player; the game's own window is gone.
            self.assertTrue(game.alive(), "the game ended before its message was dismissed")
            self.assertEqual(self.box_text(game, x), box)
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
        lines = [f"quivara: {len(paths)} of the game's {len(GAME_FILES)} files are "
                 f"missing or cannot be read in {where}:"]
        lines += [f"  {p}" for p in paths]
        return "\n".join(lines + [f"quivara: {ADVICE}", ""])

    def test_no_img_folder(self):
        folder = self.folder(img=False)
        where = self.prefix.windows_path(folder)
        self.fails_with(folder, f"quivara: there is no img folder in {where} ({ADVICE})\n",
                        NO_IMG_BOX.format(where=where))

    def test_missing_and_damaged_files(self):
        for what, missing, damaged in (
                ("a missing state picture", [STATE_PICTURE], {}),
                ("a damaged PNG", [], {PNG: "half"}),
                ("a JPEG cut short", [], {JPEG: "half"}),
                ("the font replaced by random bytes", [], {FONT: "random"})):
            with self.subTest(what):
                folder = self.folder(missing, damaged)
                named = [p for p in GAME_FILES if p in missing or p in damaged]
                self.fails_with(folder, self.listed(folder, named), MISSING_BOX.format(
                    where=self.prefix.windows_path(folder),
                    listed="".join(f"  {p}\n" for p in named)))


if __name__ == "__main__":
    unittest.main()
