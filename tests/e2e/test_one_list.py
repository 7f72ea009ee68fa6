"""The states and the files have one source, the model's lists in src/model: every place that
reads them as text, or still keeps a copy, must agree with the model as compiled (print_draw
--lists). The install rules are checked by the install test (tests/install)."""

import os
import shutil
import tempfile
import unittest

from support.game import Game
from support.game_lists import GAME_FILES, STATE_CODES, STATE_NAMES
from support.processes import run_quiet
from support.session import BINARY, PRINT_DRAW, SOURCE
from support.xvfb import Xvfb


def compiled_lists():
    status, out, err = run_quiet([PRINT_DRAW, "--lists"])
    if status != 0:
        raise AssertionError(f"print_draw --lists failed ({status}): {err}")
    states, files, regions = [], [], {}
    for line in out.splitlines():
        kind, rest = line.split(" ", 1)
        if kind == "state":
            sid, code, picture, red, name = rest.split(" ", 4)
            states.append((int(sid), name, code, picture, red))
        elif kind == "file":
            files.append(rest)
        elif kind == "region":
            sid, *bounds = (int(v) for v in rest.split())
            regions[sid] = tuple(bounds)
    return states, files, regions


STATES, FILES, REGIONS = compiled_lists()


class OneList(unittest.TestCase):
    def test_the_model_lists_26_states_and_61_files(self):
        self.assertEqual([s[0] for s in STATES], list(range(1, 27)))
        self.assertEqual(len(FILES), 61)
        self.assertEqual(len(set(FILES)), 61)

    def test_the_readers_of_the_lists_see_what_the_game_compiles(self):
        # tools/game_files.py: used by the harness, these tests, tools/build-img and the
        # picture generator.
        self.assertEqual(STATE_NAMES, [s[1] for s in STATES])
        self.assertEqual(STATE_CODES, [s[2] for s in STATES])
        self.assertEqual(GAME_FILES, FILES)
        status, out, err = run_quiet(["/usr/bin/python3", os.path.join(SOURCE, "tools",
                                                                      "game_files.py")])
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), FILES, "what tools/build-img reads")

    def test_the_picture_generator_names_and_places_the_states_as_the_game(self):
        # The picture generator's (tools/art), on the tests' PYTHONPATH.
        import catalogue
        self.assertEqual([s[:3] for s in catalogue.STATES], [s[:3] for s in STATES])
        self.assertEqual(catalogue.CODES, [s[2] for s in STATES])
        self.assertEqual(catalogue.NAMES, [s[1] for s in STATES])
        # The generator reads the click table from map_regions.def (tools/game_files.py): it
        # must be the game's as compiled.
        self.assertEqual(catalogue.REGIONS, REGIONS)

    def test_the_screens_draw_only_the_listed_texts(self):
        # Start-up checks the font against src/model/game_texts.h: a text written straight into
        # a screen's drawing call would escape that check.
        import re
        screens = os.path.join(SOURCE, "src", "screens")
        for name in sorted(os.listdir(screens)):
            with open(os.path.join(screens, name)) as f:
                code = f.read()
            for call in re.findall(r"al_draw_(?:ustr|text)f?\((.*?)\);", code, re.S):
                for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', call):
                    self.assertIn(literal, ("%s", "%i"), f"{name}: a text of its own: {call}")

    def test_the_loader_reads_exactly_the_listed_files_in_their_order(self):
        # In a folder whose img/ is empty the game names every file it could not read, once,
        # in the order it tried them.
        folder = tempfile.mkdtemp(prefix="quivara-empty-")
        self.addCleanup(shutil.rmtree, folder)
        os.mkdir(os.path.join(folder, "img"))
        with Xvfb() as x:
            game = Game(x, BINARY, cwd=folder)
            status = game.wait_exit()
            err = game.stderr_text()
        self.assertEqual(status, 1, err)
        named = [line.strip() for line in err.splitlines() if line.startswith("  ")]
        self.assertEqual(named, FILES, err)


if __name__ == "__main__":
    unittest.main()
