"""The memorisation scroll: parchment on red cloth, lines and numbered
seals for the five names the game draws on it."""

import numpy as np
from PIL import Image, ImageDraw

from canvas import S, Canvas, noise
from catalogue import WINDOW
from game_layout import GAME_RED, NAME_LINES

# The five names of a game, where the game draws them.
NAME_ROWS = [NAME_LINES.line(k).y for k in range(5)]


def scroll():
    w = h = WINDOW
    # Red cloth behind, with a soft weave and darker edges.
    yy, xx = np.mgrid[0:h * S, 0:w * S] / S
    r = np.full((h * S, w * S, 3), GAME_RED, np.float32)
    n = noise(w * S, h * S, 30 * S, 3)
    vign = np.clip(((xx - 300) ** 2 + (yy - 300) ** 2) / 420.0 ** 2, 0, 1)
    r *= (1 - 0.18 * vign)[..., None] * (1 + 0.03 * n)[..., None]
    weave = (np.sin(xx * 2.2) * np.sin(yy * 2.2)) * 4
    r += weave[..., None] * np.array([1, 0.2, 0.2])
    c = Canvas(w, h)
    c.img = Image.fromarray(np.concatenate(
        [np.clip(r, 0, 255), np.full((h * S, w * S, 1), 255.0)], 2)
        .astype(np.uint8), "RGBA")

    px0, px1, py0, py1 = 56, 544, 80, 484
    # Paper: warm parchment with mottling and browned edges.
    paper = np.zeros((h * S, w * S, 4), np.float32)
    inside = (xx >= px0) & (xx < px1) & (yy >= py0) & (yy < py1)
    edge = np.minimum.reduce([xx - px0, px1 - xx, yy - py0, py1 - yy])
    m = noise(w * S, h * S, 24 * S, 11) * 0.6 + noise(w * S, h * S,
                                                       6 * S, 12) * 0.4
    col = np.array([246, 231, 192], np.float32) * (1 + 0.035 * m)[..., None]
    burn = np.exp(-np.clip(edge, 0, None) / 14.0)
    col = col * (1 - 0.22 * burn[..., None]) + np.array([150, 100, 40]) * (
        0.22 * burn[..., None])
    paper[..., :3] = col
    paper[..., 3] = inside * 255
    lay = Image.fromarray(np.clip(paper, 0, 255).astype(np.uint8), "RGBA")
    sh = Image.new("RGBA", lay.size, (0, 0, 0, 0))
    ImageDraw.Draw(sh).rectangle([(px0 + 4) * S, (py0 + 6) * S,
                                  (px1 + 4) * S, (py1 + 6) * S],
                                 fill=(40, 0, 0, 150))
    c.put(sh, blur=5)
    c.put(lay)
    # Rollers at top and bottom.
    for cy in (py0 - 2, py1 + 2):
        _roller(c, px0 - 16, px1 + 16, cy, 11)
    # Faint lines under the five names and numbered seals.
    d = c.draw()
    for k, y in enumerate(NAME_ROWS):
        ly = y + 58
        if k < len(NAME_ROWS) - 1:
            d.line([(96 * S, ly * S), (520 * S, ly * S)],
                   fill=(170, 130, 80, 255), width=S)
        cx, cy = 79, y + 31
        d.ellipse([(cx - 12) * S, (cy - 12) * S, (cx + 12) * S,
                   (cy + 12) * S], fill=(150, 20, 20, 255),
                  outline=(100, 0, 0, 255), width=S)
        c.text((cx, cy + 1), str(k + 1), 17, (255, 226, 170), anchor="mm")
        d = c.draw()
    return c.image().convert("RGB")


def _roller(c, x0, x1, cy, r):
    """A wooden roller: a shaded cylinder with round knobs."""
    hh = 2 * r * S
    t = np.linspace(-1, 1, hh)
    shade = np.clip(0.55 + 0.45 * np.cos(t * np.pi / 2) - 0.25 * t, 0, 1.2)
    wood = np.array([150, 92, 40], np.float32)
    band = (wood[None, :] * shade[:, None])
    arr = np.zeros((hh, (x1 - x0) * S, 4), np.float32)
    arr[..., :3] = band[:, None, :]
    arr[..., 3] = 255
    lay = c.layer()
    lay.paste(Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8), "RGBA"),
              (x0 * S, (cy - r) * S))
    d = ImageDraw.Draw(lay)
    for kx in (x0 - 4, x1 + 4):
        d.ellipse([(kx - r - 2) * S, (cy - r - 2) * S, (kx + r + 2) * S,
                   (cy + r + 2) * S], fill=(110, 62, 24, 255),
                  outline=(70, 36, 10, 255), width=S)
        d.ellipse([(kx - r + 4) * S, (cy - r + 3) * S, (kx - 1) * S,
                   (cy - 2) * S], fill=(180, 120, 60, 255))
    sh = c.layer()
    ImageDraw.Draw(sh).rectangle([x0 * S, (cy - r + 3) * S, x1 * S,
                                  (cy + r + 5) * S], fill=(40, 0, 0, 140))
    c.put(sh, blur=3)
    c.put(lay)
