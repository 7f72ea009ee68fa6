"""The map screen's info bar: the panel behind the game's two counters,
laid opaque over the map."""

import numpy as np
from PIL import Image

from canvas import S, Canvas
from game_layout import GOLD, TEXTS

# The panel's dark ground, and its box in window pixels.
PANEL = (30, 34, 30)
INFO_BOX = (6, 452, 214, 544)
# The counters as the game draws them: errors above hits, at one x.
COUNT_X = TEXTS["kErrorCountPlace"].x
COUNT_ROWS = (TEXTS["kErrorCountPlace"].y, TEXTS["kHitCountPlace"].y)


def info_bar(under):
    """The counters panel, made opaque over the map picture `under`.

    The game draws the panel again after every click, over what it drew
    before; a soft, half-transparent edge would darken with each redraw.
    So every pixel the panel touches is laid over the map here and kept
    opaque, and every other pixel stays fully transparent.
    """
    x0, y0, x1, y1 = INFO_BOX
    c = Canvas(x1 + 8, y1 + 8)
    c.rounded(INFO_BOX, 14, fill=PANEL + (255,), outline=GOLD + (255,),
              width=2, shadow=4)
    d = c.draw()
    d.line([(x0 + 12) * S, (y0 + 46) * S, (x1 - 12) * S, (y0 + 46) * S],
           fill=(90, 90, 80, 255), width=S)
    # Labels right-aligned before the numbers and the totals after them,
    # baselines matching the 26 px numbers (ascent 27) drawn with their
    # top at the row.
    for label, y, total, mark in (("Erros", COUNT_ROWS[0], "de 4",
                                   (230, 70, 60)),
                                  ("Acertos", COUNT_ROWS[1], "de 5",
                                   (110, 210, 90))):
        c.text((COUNT_X - 9, y + 27), label, 22, GOLD, anchor="rs")
        c.text((COUNT_X + 33, y + 27), total, 16, (190, 190, 175),
               anchor="ls")
        d = c.draw()
        d.ellipse([(x0 + 9) * S, (y + 12) * S, (x0 + 17) * S, (y + 20) * S],
                  fill=mark + (255,))
    panel = c.image()
    ground = under.convert("RGBA").crop((0, 0) + panel.size)
    laid = np.asarray(Image.alpha_composite(ground, panel)).copy()
    touched = np.asarray(panel)[..., 3] > 0
    laid[..., 3] = np.where(touched, 255, 0)
    laid[~touched] = 0
    return Image.fromarray(laid, "RGBA")
