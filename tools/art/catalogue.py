"""The 26 states of the game, in the game's order, and their click areas.

The rectangles are the game's fixed click areas in window pixels, all
bounds inclusive; rows are tested in order and the first that holds a
point wins (0 when none does).
"""

import os
import sys

import numpy as np

# The game's names and codes come from its own list (src/model/states.def).
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import game_files  # noqa: E402

WINDOW = 600

# Each state's name in the map data, by code.
MAP_NAMES = {
    "RR": "Roraima", "AP": "Amapá", "AM": "Amazonas", "AC": "Acre", "RO": "Rondônia",
    "PA": "Pará", "TO": "Tocantins", "MA": "Maranhão", "PI": "Piauí", "CE": "Ceará",
    "RN": "Rio Grande do Norte", "PB": "Paraíba", "PE": "Pernambuco", "AL": "Alagoas",
    "SE": "Sergipe", "BA": "Bahia", "MT": "Mato Grosso", "GO": "Goiás",
    "MS": "Mato Grosso do Sul", "MG": "Minas Gerais", "SP": "São Paulo",
    "ES": "Espírito Santo", "RJ": "Rio de Janeiro", "PR": "Paraná", "SC": "Santa Catarina",
    "RS": "Rio Grande do Sul",
}

# (state id, name in the game, code, name in the map data)
STATES = [(sid, name, code, MAP_NAMES[code])
          for sid, (name, code, _, _) in enumerate(game_files.STATES, 1)]

# Drawn as part of Goias.
FEDERAL_DISTRICT = "Distrito Federal"
FEDERAL_DISTRICT_HOST = "GO"

CODES = [s[2] for s in STATES]
NAMES = [s[1] for s in STATES]

# id: (x from, x to, y from, y to), inclusive window pixels.
REGIONS = {
    1: (155, 230, 10, 102),
    2: (296, 366, 30, 94),
    3: (50, 230, 103, 210),
    4: (14, 112, 212, 260),
    5: (130, 217, 215, 300),
    6: (246, 377, 100, 205),
    7: (361, 408, 216, 289),
    8: (400, 455, 110, 215),
    9: (456, 486, 140, 235),
    10: (487, 530, 137, 195),
    11: (531, 578, 168, 185),
    12: (531, 578, 196, 208),
    13: (486, 578, 210, 226),
    14: (530, 575, 227, 247),
    15: (530, 565, 248, 269),
    16: (410, 521, 242, 316),
    17: (222, 345, 240, 353),
    18: (350, 400, 295, 370),
    19: (240, 330, 365, 430),
    20: (410, 477, 326, 412),
    21: (344, 407, 405, 450),
    22: (484, 511, 368, 413),
    23: (441, 491, 420, 443),
    24: (300, 376, 451, 483),
    25: (306, 388, 488, 515),
    26: (250, 361, 515, 600),
}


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
