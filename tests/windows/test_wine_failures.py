"""Start-up failures of quivara.exe under Wine: no img\\, a missing state picture, a damaged
PNG, a JPEG cut short, the font replaced by random bytes. Each shows a message box titled
"Quivara" while the game's window is gone, saying in Portuguese what happened and what to do
(its text as Wine's message box traces it when it opens, WINEDEBUG=+msgbox, which cuts a long
one after a few lines), writes the Linux game's English text (naming the folder or the files)
to standard error, and ends with status 1 once the box is dismissed."""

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
# What the box says, the folder as Windows names it.
NO_IMG_BOX = (
    "O Quivara não achou a pasta img, que tem as figuras e a fonte do jogo, em {where}.\n\n"
    "Abra o jogo pelo quivara.exe de dentro da pasta Quivara, onde fica a pasta img, ou pelo "
    "atalho do menu Iniciar. Se a pasta img não estiver lá, descompacte de novo o arquivo .zip "
    "do jogo (ou instale o jogo de novo) e abra-o pelo quivara.exe da pasta nova.")
MISSING_BOX = ("Faltam arquivos do jogo em {where}, ou eles estão danificados:\n{listed}\n"
               "Para jogar, descompacte de novo o arquivo .zip do jogo (ou instale o jogo de "
               "novo) e abra-o pelo quivara.exe da pasta nova.")
# The trace of a message box's text, and what Wine's trace makes of a string: \\n and
# friends, \\xxxx for any other character, and "..." after it when cut.
BOX_TRACE = re.compile(r'^[0-9a-f]{4}:trace:msgbox:MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"(\.\.\.)?',
                       re.M)
TRACE_LINE = re.compile(r"^[0-9a-f]{4}:trace:.*\n", re.M)


def traced_text(escaped):
    return re.sub(r"\\([0-9a-f]{4}|.)", lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(
        m.group(1), chr(int(m.group(1), 16)) if len(m.group(1)) == 4 else m.group(1)), escaped)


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

    def box_text(self, game):
        """The box's text as Wine traced it: whole, or its beginning when Wine cut it."""
        wait_until(lambda: BOX_TRACE.search(game.stderr_text()), "the box's trace", 90)
        m = BOX_TRACE.search(game.stderr_text())
        return traced_text(m.group(1)), bool(m.group(2))

    def fails_with(self, folder, expected, box):
        with Xvfb() as x:
            game = TimedWineGame(x, self.prefix, EXE, cwd=folder, title="Quivara",
                                 env={"WINEDEBUG": "-all,+msgbox"})
            game.wait_window()
            # The box waits for the player; the game's own window is gone.
            self.assertTrue(game.alive(), "the game ended before its message was dismissed")
            text, cut = self.box_text(game)
            if cut:
                self.assertGreater(len(text), 150, text)
                self.assertEqual(text, box[:len(text)])
            else:
                self.assertEqual(text, box)

            def said():
                return TRACE_LINE.sub("", game.stderr_text()).replace("\r\n", "\n")

            wait_until(lambda: said() == expected, "the message on standard error", 90)
            status, out, _ = game._x(["xdotool", "search", "--name", "^" + re.escape(TITLE) + "$"],
                                     check=False)
            self.assertFalse(out.split(), "the game's window is still there")
            game.close()
            self.assertEqual(game.wait_exit(), 1)
            self.assertEqual(said(), expected)

    def listed(self, folder, paths, reasons=None):
        where = self.prefix.windows_path(folder)
        verb = "is" if len(paths) == 1 else "are"
        lines = [f"quivara: {len(paths)} of the game's {len(GAME_FILES)} files {verb} "
                 f"missing or cannot be read in {where}:"]
        # A font the check refused is named with its reason; the box gives the path alone.
        lines += [f"  {p}: {(reasons or {})[p]}" if p in (reasons or {}) else f"  {p}"
                  for p in paths]
        return "\n".join(lines + [f"quivara: {ADVICE}", ""])

    def test_no_img_folder(self):
        folder = self.folder(img=False)
        where = self.prefix.windows_path(folder)
        self.fails_with(folder, f"quivara: there is no img folder in {where} ({ADVICE})\n",
                        NO_IMG_BOX.format(where=where))

    def test_missing_and_damaged_files(self):
        for what, missing, damaged, reasons in (
                ("a missing state picture", [STATE_PICTURE], {}, {}),
                ("a damaged PNG", [], {PNG: "half"}, {}),
                ("a JPEG cut short", [], {JPEG: "half"}, {}),
                ("the font replaced by random bytes", [], {FONT: "random"},
                 {FONT: "it is not a plain TrueType font"})):
            with self.subTest(what):
                folder = self.folder(missing, damaged)
                named = [p for p in GAME_FILES if p in missing or p in damaged]
                self.fails_with(folder, self.listed(folder, named, reasons), MISSING_BOX.format(
                    where=self.prefix.windows_path(folder),
                    listed="".join(f"  {p}\n" for p in named)))


if __name__ == "__main__":
    unittest.main()
