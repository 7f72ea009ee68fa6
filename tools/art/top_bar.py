"""The top bar of the start screen, the game's name on it; the start
prompt is drawn over it by the game."""

import numpy as np
from PIL import Image

from canvas import S, Canvas, gradient, star
from catalogue import WINDOW
from game_layout import GOLD, WHITE

BAR_H = 62


def top_bar():
    c = Canvas(WINDOW, BAR_H + 8)
    lay = gradient(WINDOW, BAR_H, (22, 48, 36), (8, 26, 18))
    c.img.paste(lay, (0, 0))
    # Soft shadow under the bar.
    sh = np.zeros(((8) * S, WINDOW * S, 4), np.uint8)
    sh[..., 3] = (np.linspace(120, 0, 8 * S)[:, None]).astype(np.uint8)
    c.img.paste(Image.fromarray(sh, "RGBA"), (0, BAR_H * S))
    d = c.draw()
    d.rectangle([0, (BAR_H - 3) * S, WINDOW * S, BAR_H * S - 1],
                fill=GOLD + (255,))
    c.text((16, 14), "Quivara", 28, WHITE, shadow=((0, 0, 0, 200), 2))
    d = c.draw()
    for k in range(5):
        d.polygon(star(462 + 26 * k, 31, 9), fill=GOLD + (255,))
    return c.image()
