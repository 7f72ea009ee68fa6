"""The messages of an installed copy with files missing or without img/, started through its
launcher."""

import os
import shutil
import tempfile
import unittest

from support.xvfb import Xvfb

from installed_copy import ADVICE, StagedCopy
from launching import run_on_terminal


class InstalledMessages(StagedCopy):
    """What the game says when files of an installed copy are missing: the folder it looked in
    (its full path), each missing file, and advice that fits an installed game too. A copy of
    the staged install with the files taken away, started through its launcher."""

    def installed_copy_without(self, *paths):
        """A copy of the staged install with some of the game's files taken away; returns its
        launcher and its data folder as the game names it (the physical path)."""
        copy = tempfile.mkdtemp(prefix="quivara-broken-", dir=self.tmp)
        shutil.copytree(self.usr, os.path.join(copy, "usr"), symlinks=True)
        data = os.path.realpath(os.path.join(copy, "usr", "share", "quivara"))
        for path in paths:
            target = os.path.join(data, path)
            (shutil.rmtree if os.path.isdir(target) else os.remove)(target)
        return os.path.join(copy, "usr", "bin", "quivara"), data

    def start_failure(self, launcher):
        """The launcher started from a terminal, which gets the messages (with no terminal they
        go into a dialog as well: dialog_test.py)."""
        with Xvfb() as x:
            env = x.env()
            env.pop("QUIVARA_TEST_TIME", None)
            env.pop("LD_PRELOAD", None)
            return run_on_terminal([launcher], env)

    def test_messages_of_an_installed_copy_with_files_missing(self):
        # In load order: the state pictures before the red ones, both before the screens.
        cases = [
            (["img/estados/CE.png"], ["img/estados/CE.png"]),
            (["img/SHOWG.ttf"], ["img/SHOWG.ttf"]),
            (["img/telaLose.png", "img/estadosRed/AC.png", "img/estados/RR.png"],
             ["img/estados/RR.png", "img/estadosRed/AC.png", "img/telaLose.png"]),
        ]
        for removed, named in cases:
            with self.subTest(missing=removed):
                launcher, data = self.installed_copy_without(*removed)
                status, out, err = self.start_failure(launcher)
                self.assertEqual((status, out), (1, ""), err)
                self.assertEqual(err.splitlines(), [
                    f"quivara: {len(named)} of the game's 61 files "
                    f"{'is' if len(named) == 1 else 'are'} missing or cannot be read in {data}:",
                    *("  " + path for path in named),
                    f"quivara: {ADVICE}"])

    def test_message_of_an_installed_copy_without_img(self):
        launcher, data = self.installed_copy_without("img")
        status, out, err = self.start_failure(launcher)
        self.assertEqual((status, out), (1, ""), err)
        self.assertEqual(err, f"quivara: there is no img folder in {data} ({ADVICE})\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
