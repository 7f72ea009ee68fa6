"""The game's screens and overlays: loading card, start picture, top
bar, memorisation scroll, info bar and the end-of-game banners.

Everything is drawn at SUPER times the size and reduced, so edges and
texts are smooth. Coordinates are window pixels.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

import mapart
import raster
from catalogue import CODES, WINDOW
# The game's own lists (tools/game_files.py, on the path through
# catalogue): the screens' places and colours are the game's
# (src/model/screen_layout.def).
import game_files  # noqa: E402

S = raster.SUPER
FONT = "/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf"

GOLD = game_files.COLOURS["kGold"]
WHITE = game_files.COLOURS["kWhite"]
DARK_RED = game_files.COLOURS["kDarkRed"]
GAME_RED = game_files.COLOURS["kBackgroundRed"]
GAME_GREEN = game_files.COLOURS["kStartGreen"]
PANEL = (30, 34, 30)
# Where the game draws the start picture, and its texts in their fonts
# and colours.
START_PLACE = game_files.PLACES["kStartPicturePlace"]
TEXTS = game_files.TEXTS
NAME_LINES = game_files.LINES["kStateNameLines"]

_fonts = {}


def font(size):
    key = size
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT, int(round(size * S)))
    return _fonts[key]


def text_width(s, size):
    """Advance width of s at size px, in window pixels."""
    return font(size).getlength(s) / S


class Canvas:
    """A hi-res RGBA picture of window size (w, h)."""

    def __init__(self, w, h, colour=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * S, h * S), colour)

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def put(self, layer, blur=0.0):
        if blur:
            layer = layer.filter(ImageFilter.GaussianBlur(blur * S))
        self.img = Image.alpha_composite(self.img, layer)

    def draw(self):
        return ImageDraw.Draw(self.img)

    def rounded(self, box, radius, fill, outline=None, width=0, shadow=0):
        """Rounded rectangle (window px), optional soft drop shadow."""
        x0, y0, x1, y1 = box
        if shadow:
            lay = self.layer()
            ImageDraw.Draw(lay).rounded_rectangle(
                [(x0 + shadow * 0.6) * S, (y0 + shadow) * S,
                 (x1 + shadow * 0.6) * S, (y1 + shadow) * S],
                radius * S, fill=(0, 0, 0, 110))
            self.put(lay, blur=shadow * 0.7)
        lay = self.layer()
        ImageDraw.Draw(lay).rounded_rectangle(
            [x0 * S, y0 * S, x1 * S - 1, y1 * S - 1], radius * S, fill=fill,
            outline=outline, width=int(round(width * S)))
        self.put(lay)

    def text(self, xy, s, size, fill, anchor="la", shadow=None,
             stroke=0, stroke_fill=None):
        """Text with its top-left (anchor 'la') at xy; optional soft
        shadow (colour, offset)."""
        x, y = xy
        f = font(size)
        if shadow:
            colour, off = shadow
            lay = self.layer()
            ImageDraw.Draw(lay).text(((x + off) * S, (y + off) * S), s,
                                     font=f, fill=colour, anchor=anchor,
                                     stroke_width=int(stroke * S))
            self.put(lay, blur=max(off * 0.5, 0.5))
        lay = self.layer()
        ImageDraw.Draw(lay).text((x * S, y * S), s, font=f, fill=fill,
                                 anchor=anchor, stroke_width=int(stroke * S),
                                 stroke_fill=stroke_fill)
        self.put(lay)

    def array(self):
        """Premultiplied reduction to window size: (h, w, 4) uint8."""
        a = np.asarray(self.img, dtype=np.float32) / 255.0
        rgb = a[..., :3] * a[..., 3:]
        rgb = raster.reduce(rgb)
        al = raster.reduce(a[..., 3])
        out = np.zeros(rgb.shape[:2] + (4,), np.float32)
        out[..., :3] = rgb / np.maximum(al[..., None], 1e-6)
        out[..., 3] = al
        out = np.clip(np.round(out * 255), 0, 255).astype(np.uint8)
        out[out[..., 3] == 0, :3] = 0
        return out

    def image(self):
        return Image.fromarray(self.array(), "RGBA")


def gradient(w, h, top, bottom):
    t = np.linspace(0, 1, h * S)[:, None, None]
    g = np.array(top, float) * (1 - t) + np.array(bottom, float) * t
    g = np.broadcast_to(g, (h * S, w * S, 3))
    a = np.full((h * S, w * S, 1), 255.0)
    return Image.fromarray(np.concatenate([g, a], 2).astype(np.uint8),
                           "RGBA")


def star(cx, cy, r, inner=0.45, turn=-90.0):
    pts = []
    for k in range(10):
        rr = r if k % 2 == 0 else r * inner
        ang = np.radians(turn + 36 * k)
        pts.append(((cx + rr * np.cos(ang)) * S, (cy + rr * np.sin(ang)) * S))
    return pts


def noise(w, h, scale, seed):
    """Smooth random field in [-1, 1], (h, w) in hi-res pixels."""
    rng = np.random.default_rng(seed)
    small = rng.standard_normal((max(h // scale, 2) + 2,
                                 max(w // scale, 2) + 2))
    im = Image.fromarray(((small - small.min()) / np.ptp(small) * 255)
                         .astype(np.uint8))
    im = im.resize((w, h), Image.BICUBIC)
    return np.asarray(im, np.float32) / 127.5 - 1


# --- loading card ---------------------------------------------------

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


# --- top bar --------------------------------------------------------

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


# --- start picture --------------------------------------------------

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


# --- memorisation scroll --------------------------------------------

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


# --- info bar -------------------------------------------------------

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


# --- end-of-game overlays -------------------------------------------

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
    # Dark tab behind the prompt "Clique para jogar novamente!": its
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
