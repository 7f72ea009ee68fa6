"""The states and files as the model lists them (src/model/states.def, game_files.def), the
screens' layout (screen_layout.def) and the game's texts (game_texts.def), read by
tools/game_files.py, the generator's own reader: loaded from its path, so that the tests need
no second copy and nothing else of tools/ comes onto the module path."""

import os
import runpy
import types

__all__ = ["GAME_FILES", "GAME_TEXTS", "NAMED", "STATES", "STATE_CODES", "STATE_NAMES", "LAYOUT"]

_READER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(
    __file__)))), "tools", "game_files.py")
_lists = types.SimpleNamespace(**runpy.run_path(_READER, run_name="game_files"))

# Every file the game reads, as it names them, in load order.
GAME_FILES = _lists.FILES
# {the game's constant: path}
NAMED = _lists.NAMED
STATES = _lists.STATES
STATE_CODES = _lists.STATE_CODES
STATE_NAMES = _lists.STATE_NAMES
# The screens' layout, {kind: {name: values}}, font and colour as values (the kinds of
# print_draw --lists: colour, font, text, lines, place, box).
LAYOUT = {"colour": _lists.COLOURS, "font": _lists.FONTS, "text": _lists.TEXTS,
          "lines": _lists.LINES, "place": _lists.PLACES, "box": _lists.BOXES}
# Every place where a text stands, in the list's order: GameText(kind, name, text, place).
GAME_TEXTS = _lists.GAME_TEXTS
