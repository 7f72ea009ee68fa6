"""The start picture, below the top bar: the title, how to play, and a
small map of Brazil with five states lit."""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import mapart
from canvas import S, Canvas, gradient, noise
from catalogue import CODES, WINDOW
from game_layout import GOLD, START_PLACE, WHITE


def mini_map(polys_by_code, colours, scale, offset):
    """Small map of Brazil as an RGBA hi-res layer."""
    lay = Image.new("RGBA", (WINDOW * S, (WINDOW - START_PLACE[1]) * S),
                    (0, 0, 0, 0))
    d = ImageDraw.Draw(lay)
    ox, oy = offset
    for code in CODES:
        for ext, holes in polys_by_code[code]:
            pts = [((x * scale + ox) * S, (y * scale + oy) * S)
                   for x, y in ext[::3]]
            d.polygon(pts, fill=tuple(int(v) for v in colours[code]) + (255,),
                      outline=(40, 60, 40, 255), width=S)
    return lay


def start_picture(polys_by_code, colours, found=("AM", "BA", "MG", "RS",
                                                 "PA")):
    # From where the game draws it to the window's bottom edge.
    w, h = WINDOW, WINDOW - START_PLACE[1]
    c = Canvas(w, h)
    base = np.asarray(gradient(w, h, (0, 150, 60), (0, 84, 40)),
                      np.float32).copy()
    n = noise(w * S, h * S, 40 * S, 7)
    base[..., :3] *= (1 + 0.05 * n)[..., None]
    # Soft light behind the title.
    yy, xx = np.mgrid[0:h * S, 0:w * S] / S
    glow = np.exp(-(((xx - 170) / 210) ** 2 + ((yy - 110) / 90) ** 2))
    base[..., :3] += glow[..., None] * np.array([40, 50, 10])
    c.img = Image.fromarray(np.clip(base, 0, 255).astype(np.uint8), "RGBA")

    # A small map on the right, five found states lit in gold, with the
    # same margin to the window's right edge as the panel on the left
    # keeps to its left edge.
    pts = np.vstack([e for polys in polys_by_code.values()
                     for e, _ in polys])
    lo, hi = pts.min(0), pts.max(0)
    right, left = w - 24, 334
    scale = min(0.5, (right - left) / (hi[0] - lo[0]))
    off = (right - scale * hi[0], 215)
    cols = {k: np.array([150, 205, 130]) + (v - 200) * 0.25
            for k, v in colours.items()}
    for k in found:
        cols[k] = mapart.FOUND_LIGHT
    shadow = mini_map(polys_by_code, {k: np.zeros(3) for k in CODES},
                      scale, (off[0] + 4, off[1] + 5))
    c.put(_faded(shadow.filter(ImageFilter.GaussianBlur(3 * S)), 0.5))
    c.put(mini_map(polys_by_code, cols, scale, off))

    # Title (the top 42 rows are under the top bar).
    c.text((28, 48), "Quivara", 84, GOLD, shadow=((0, 30, 0, 200), 4),
           stroke=1.2, stroke_fill=(120, 70, 0))
    c.text((34, 158), "Memoria dos estados do Brasil", 22, WHITE,
           shadow=((0, 0, 0, 170), 2))

    # How to play.
    c.rounded((24, 222, 322, 470), 18, fill=(0, 40, 20, 200),
              outline=(255, 204, 51, 230), width=2, shadow=5)
    c.text((44, 234), "Como jogar", 28, GOLD, shadow=((0, 0, 0, 160), 2))
    lines = [("1.", "Memorize os cinco", "estados da lista."),
             ("2.", "Ache cada um deles", "no mapa e clique."),
             ("3.", "Quatro erros e", "voce perde!")]
    y = 282
    for num, a, b in lines:
        c.text((44, y), num, 20, GOLD)
        c.text((70, y), a, 20, WHITE)
        c.text((70, y + 24), b, 20, WHITE)
        y += 60
    c.text((32, 540), "Os 26 estados do Brasil. Boa sorte!", 18,
           (220, 240, 220), shadow=((0, 0, 0, 150), 1.5))
    img = c.image().convert("RGB")
    return img


def _faded(layer, k):
    a = np.asarray(layer).copy()
    a[..., 3] = (a[..., 3] * k).astype(np.uint8)
    return Image.fromarray(a, "RGBA")
