"""The states, the files, the screens' layout and the game's texts have one source, the model's lists in
src/model: every place that reads them as text, or still keeps a copy, must agree with the model
as compiled (print_draw --lists). The install rules are checked by the install test
(tests/install)."""

import json
import os
import re
import runpy
import shutil
import subprocess
import sys
import tempfile
import unittest

from support.game import Game
from support.game_lists import GAME_FILES, GAME_TEXTS, LAYOUT, STATE_CODES, STATE_NAMES
from support.processes import run_quiet
from support.paths import BINARY, PRINT_DRAW, SOURCE
from support.xvfb import Xvfb


def compiled_lists():
    status, out, err = run_quiet([PRINT_DRAW, "--lists"])
    if status != 0:
        raise AssertionError(f"print_draw --lists failed ({status}): {err}")
    states, files, regions, texts = [], [], {}, []
    layout = {kind: {} for kind in ("colour", "font", "text", "lines", "place", "box")}
    for line in out.splitlines():
        kind, rest = line.split(" ", 1)
        if kind == "state":
            sid, code, picture, red, name = rest.split(" ", 4)
            states.append((int(sid), name, code, picture, red))
        elif kind == "file":
            files.append(rest)
        elif kind == "gametext":
            what, *values = rest.split(" ", 7)
            text = values.pop() if what == "fixed" else None
            size, r, g, b, x, y = (int(v) for v in values)
            texts.append((what, size, (r, g, b), x, y, text))
        elif kind == "region":
            sid, *bounds = (int(v) for v in rest.split())
            regions[sid] = tuple(bounds)
        elif kind in layout:
            name, *values = rest.split()
            values = [int(v) for v in values]
            if kind == "colour":
                values = tuple(values)
            elif kind == "font":
                values = values[0]
            elif kind in ("text", "lines"):
                values = (values[0], tuple(values[1:4]), *values[4:])
            else:
                values = tuple(values)
            layout[kind][name] = values
    return states, files, regions, layout, texts


STATES, FILES, REGIONS, COMPILED_LAYOUT, COMPILED_TEXTS = compiled_lists()
SCREENS_SOURCE = os.path.join(SOURCE, "src", "screens")


def screen_sources():
    """(name, code) of each C++ file of the screens."""
    for name in sorted(os.listdir(SCREENS_SOURCE)):
        with open(os.path.join(SCREENS_SOURCE, name)) as f:
            yield name, f.read()


def rgb(text):
    return tuple(int(v) for v in re.fullmatch(r"rgb\((\d+), (\d+), (\d+)\)", text).groups())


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
        # Start-up checks the font against src/model/game_texts.def: a text written straight into
        # a screen's drawing call would escape that check.
        for name, code in screen_sources():
            for call in re.findall(r"\b(?:al_draw_(?:ustr|text)f?|drawText)\((.*?)\);", code,
                                   re.S):
                for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', call):
                    self.assertIn(literal, ("%s", "%i"), f"{name}: a text of its own: {call}")

    def test_the_readers_of_the_layout_see_what_the_game_compiles(self):
        # tools/game_files.py, for the picture generator and scripts/package-web: every row, in
        # the list's order, with the font and the colour a text names.
        self.assertEqual(sorted(COMPILED_LAYOUT), sorted(LAYOUT))
        for kind, rows in COMPILED_LAYOUT.items():
            self.assertEqual(list(LAYOUT[kind].items()), list(rows.items()), kind)
        self.assertTrue(COMPILED_LAYOUT["text"] and COMPILED_LAYOUT["colour"])

    def test_the_readers_of_the_texts_see_what_the_game_compiles(self):
        # tools/game_files.py, for the picture generator's contact sheet: every place where a
        # text stands, in the list's order, with the text, its font's size, colour and place as
        # the font check reads them (the names at the first of their lines).
        read = [(t.kind.replace(" ", "-"), t.place.size, t.place.colour, t.place.x, t.place.y,
                 t.text) for t in GAME_TEXTS]
        self.assertEqual(read, COMPILED_TEXTS)
        self.assertEqual(len([t for t in COMPILED_TEXTS if t[0] == "fixed"]), 4)

    def test_the_screens_take_their_places_and_colours_from_the_layout(self):
        # A place or a colour written straight into a drawing call would leave the one list that
        # the picture generator and the page read too. 0 is the origin and the flags.
        calls = r"\b(al_draw_\w+|al_clear_to_color|al_map_rgba?\w*|drawText|drawNumber)\((.*?)\);"
        for name, code in screen_sources():
            for call, arguments in re.findall(calls, code, re.S):
                arguments = re.sub(r'"(?:[^"\\]|\\.)*"', '""', arguments)
                numbers = re.findall(r"(?<![\w.])\d+(?:\.\d*)?", arguments)
                self.assertEqual([n for n in numbers if float(n) != 0], [],
                                 f"{name}: a place or colour of its own: {call}({arguments})")

    def test_the_picture_generator_and_the_page_place_the_screens_as_the_game(self):
        # What each draws around the game's texts and over its background, where the game has
        # them: a copy left behind would not follow a change of the list.
        probe = ("import json, game_layout as g, scroll, info_bar, end_banners; "
                 "print(json.dumps([g.GOLD, g.WHITE, g.DARK_RED, g.GAME_RED, g.GAME_GREEN, "
                 "g.START_PLACE, scroll.NAME_ROWS, info_bar.COUNT_X, info_bar.COUNT_ROWS, "
                 "end_banners.PROMPT_STRIP[:2]]))")
        done = subprocess.run([sys.executable, "-c", probe], cwd=os.path.join(SOURCE, "tools",
                              "art"), capture_output=True, text=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        colour, text = COMPILED_LAYOUT["colour"], COMPILED_LAYOUT["text"]
        names = COMPILED_LAYOUT["lines"]["kStateNameLines"]
        counters = text["kErrorCountPlace"], text["kHitCountPlace"]
        prompt = text["kPlayAgainPromptPlace"]
        self.assertEqual(json.loads(done.stdout), json.loads(json.dumps([
            colour["kGold"], colour["kWhite"], colour["kDarkRed"], colour["kBackgroundRed"],
            colour["kStartGreen"], COMPILED_LAYOUT["place"]["kStartPicturePlace"],
            [names[3] + names[4] * k for k in range(5)], counters[0][2],
            [c[3] for c in counters], [prompt[2] - 12, prompt[3] - 8]])))
        # The page's style (packaging/web/page_layout.py, for scripts/package-web): its red and
        # its bar's colours, and the bar's place turned back into window pixels.
        page = runpy.run_path(os.path.join(SOURCE, "packaging", "web", "page_layout.py"))
        style = dict(page["properties"]())
        self.assertEqual(rgb(style["quivara-red"]), colour["kBackgroundRed"])
        self.assertEqual(rgb(style["quivara-bar-fill"]), colour["kGold"])
        self.assertEqual(rgb(style["quivara-bar-track"]), colour["kLoadingBarTrack"])
        x, y, width, height = (float(v) / 100 for v in re.fullmatch(
            r"([\d.]+)% ([\d.]+)% / ([\d.]+)% ([\d.]+)%", style["quivara-bar-place"]).groups())
        width, height = width * 600, height * 600
        left, top = x * (600 - width), y * (600 - height)
        self.assertEqual(tuple(round(v) for v in (left, left + width - 1, top, top + height - 1)),
                         COMPILED_LAYOUT["box"]["kLoadingBarBox"])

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
