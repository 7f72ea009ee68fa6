"""The loading card: what the window shows while the game reads its
files."""

from canvas import Canvas, star
from catalogue import WINDOW
from game_layout import GOLD


def loading_card():
    c = Canvas(WINDOW, WINDOW)
    c.rounded((165, 250, 435, 350), 20, fill=(0, 110, 50, 255),
              outline=GOLD + (255,), width=3, shadow=6)
    c.text((300, 292), "Carregando...", 34, GOLD, anchor="mm",
           shadow=((0, 0, 0, 160), 2))
    d = c.draw()
    for k in range(5):
        d.polygon(star(244 + 28 * k, 327, 7), fill=GOLD + (255,))
    return c.image()
