"""The 26 states of the game, in the game's order, and their click areas.

The names are the game's own, which are the map data's without their
accents ("Amapa" for "Amapá"): geodata finds each state by it.

The rectangles are the game's fixed click areas in window pixels, all
bounds inclusive; rows are tested in order and the first that holds a
point wins (0 when none does). Both come from the game's own lists in
src/model, through tools/game_files.py.
"""

import os
import sys

import numpy as np

# The game's names, codes and click areas come from its own lists (src/model).
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import game_files  # noqa: E402

WINDOW = 600

# (state id, name in the game, code), in StateId order (Roraima is 1).
STATES = [(sid, name, code) for sid, (name, code, _, _) in enumerate(game_files.STATES, 1)]

# Drawn as part of Goias.
FEDERAL_DISTRICT = "Distrito Federal"
FEDERAL_DISTRICT_HOST = "GO"

CODES = [s[2] for s in STATES]
NAMES = [s[1] for s in STATES]

# id: (x from, x to, y from, y to), inclusive window pixels: the game's own click areas
# (src/model/map_regions.def).
REGIONS = game_files.REGIONS


def hit_test(x, y):
    """The game's answer for window pixel (x, y): a state id or 0."""
    for sid in range(1, len(STATES) + 1):
        x0, x1, y0, y1 = REGIONS[sid]
        if x0 <= x <= x1 and y0 <= y <= y1:
            return sid
    return 0


def hit_map(size=WINDOW):
    """Label image (size x size) holding hit_test for every pixel."""
    labels = np.zeros((size, size), dtype=np.int32)
    for sid in range(len(STATES), 0, -1):
        x0, x1, y0, y1 = REGIONS[sid]
        labels[max(y0, 0):y1 + 1, max(x0, 0):x1 + 1] = sid
    return labels
