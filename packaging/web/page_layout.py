#!/usr/bin/env python3
"""The page's share of the game's screen layout (src/model/screen_layout.def, read through
tools/game_files.py): the custom properties of the page's style that scripts/package-web writes
in, one "name value" line each.

    quivara-red          the red behind the loading picture, the game's background red
    quivara-bar-fill     the loading bar's filled part, the game's gold
    quivara-bar-track    the bar's empty part
    quivara-bar-place    the bar's place and size as a background layer of the canvas
                         ("x% y% / width% height%"), so that it scales with the canvas
"""

import os
import runpy
import types

_READER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(
    __file__)))), "tools", "game_files.py")
game_files = types.SimpleNamespace(**runpy.run_path(_READER, run_name="game_files"))

# The canvas's pixels, both ways: the game's window.
CANVAS = 600


def rgb(colour):
    return "rgb(%d, %d, %d)" % colour


def percent(value):
    return ("%.4f" % value).rstrip("0").rstrip(".") + "%"


def background_place(box):
    """A layer's position and size in percent that put it on the box's pixels at any scale: a
    background position of p% aligns the layer's point at p% with the canvas's, so the left
    edge x lies at p = x / (canvas - width)."""
    x_from, x_to, y_from, y_to = box
    width, height = x_to - x_from + 1, y_to - y_from + 1
    return "%s %s / %s %s" % (percent(100 * x_from / (CANVAS - width)),
                              percent(100 * y_from / (CANVAS - height)),
                              percent(100 * width / CANVAS), percent(100 * height / CANVAS))


def properties():
    colours = game_files.COLOURS
    return [
        ("quivara-red", rgb(colours["kBackgroundRed"])),
        ("quivara-bar-fill", rgb(colours["kGold"])),
        ("quivara-bar-track", rgb(colours["kLoadingBarTrack"])),
        ("quivara-bar-place", background_place(game_files.BOXES["kLoadingBarBox"])),
    ]


if __name__ == "__main__":
    for name, value in properties():
        print(name, value)
