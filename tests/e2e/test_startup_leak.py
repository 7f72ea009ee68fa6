"""In the sanitizer build: the suppressions of Mesa's own modules (tests/shims/lsan.supp) hide
none of the game's leaks on its start-up path. The texture shim drops a 4096-byte block for each
texture the game asks for; the run that fails at its second texture must report those blocks,
with a stack that reaches the game's own start-up code."""

import os
import unittest

from support.game import Game
from support.paths import ROOT, SOURCE
from support.sanitizer import SANITIZED, sanitized
from support.xvfb import Xvfb

TEXTURE_SHIM = os.environ.get("QUIVARA_TEXTURE_SHIM",
                              os.path.join(SOURCE, "build-asan", "tests", "shims",
                                           "texture_shim.so"))


class PlantedLeak(unittest.TestCase):
    def test_a_leak_planted_on_the_start_up_path_is_reported(self):
        self.assertTrue(SANITIZED, "the game of this build has no sanitizers")
        env, preload = sanitized({"QUIVARA_TEST_TEXTURES": "1", "QUIVARA_TEST_LEAK": "1"},
                                 [TEXTURE_SHIM])
        # The slow unwinder, so that the stack goes on through Allegro into the game.
        env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        with Xvfb() as x:
            game = Game(x, None, cwd=ROOT, env=env, preload=preload)
            status = game.wait_exit()
            err = game.stderr_text()
        self.assertNotEqual(status, 0)
        self.assertIn("ERROR: LeakSanitizer: detected memory leaks", err)
        self.assertRegex(err, r"Direct leak of 4096 byte")
        self.assertIn("glTexImage2D", err)
        self.assertIn("startUp", err, "the leak's stack does not reach the game's code")


if __name__ == "__main__":
    unittest.main()
