"""The end-of-game overlays: the win and the lose banner, and the tab
behind the game's play-again prompt."""

from PIL import ImageDraw

from canvas import S, Canvas, font
from catalogue import WINDOW
from game_layout import GOLD, TEXTS, WHITE

BANNER = (384, 8, 594, 106)
# The tab behind the prompt, around where the game draws it, down to the
# window's bottom edge.
PROMPT_STRIP = (TEXTS["kPlayAgainPromptPlace"].x - 12,
                TEXTS["kPlayAgainPromptPlace"].y - 8,
                TEXTS["kPlayAgainPromptPlace"].x + 368, WINDOW)


def _end_overlay(title, lines, fill, title_colour, title_size=34,
                 line_size=19, line_step=None):
    c = Canvas(WINDOW, WINDOW)
    c.rounded(BANNER, 16, fill=fill + (240,), outline=GOLD + (255,),
              width=2.5, shadow=5)
    cx = (BANNER[0] + BANNER[2]) / 2
    step = line_step or line_size * 1.15
    rows = [(title, title_size, 0.0)]
    y = title_size * 1.3
    for s in lines:
        rows.append((s, line_size, y))
        y += step
    # The block of text sits in the middle of the banner, with as much
    # room above its ink as below.
    top = min(font(z).getbbox(s, anchor="ma")[1] / S + dy
              for s, z, dy in rows)
    bottom = max(font(z).getbbox(s, anchor="ma")[3] / S + dy
                 for s, z, dy in rows)
    y0 = (BANNER[1] + BANNER[3]) / 2 - (top + bottom) / 2
    for k, (s, z, dy) in enumerate(rows):
        if k == 0:
            c.text((cx, y0 + dy), s, z, title_colour, anchor="ma",
                   shadow=((0, 0, 0, 170), 2))
        else:
            c.text((cx, y0 + dy), s, z, WHITE, anchor="ma")
    # Dark tab behind the play-again prompt (kPlayAgainPrompt): its
    # letters reach the window's last row, so the tab stands on the
    # bottom edge, rimmed in gold on its other three sides (the rim lets
    # the map show through where it crosses a state).
    x0, y0, x1, y1 = PROMPT_STRIP
    lay = c.layer()
    ImageDraw.Draw(lay).rounded_rectangle(
        [x0 * S, y0 * S, x1 * S, (y1 + 20) * S], 12 * S, fill=(0, 0, 0, 175),
        outline=GOLD + (180,), width=2 * S)
    c.put(lay, blur=0.3)
    return c.image()


def win_overlay():
    return _end_overlay("Parabens!", ["Voce achou os", "cinco estados!"],
                        (0, 105, 48), GOLD)


def lose_overlay():
    return _end_overlay("Que pena!", ["Quatro erros!",
                                      "Em vermelho, os", "que faltaram."],
                        (110, 10, 10), WHITE, title_size=26, line_size=16,
                        line_step=17)
