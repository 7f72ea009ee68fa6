"""The frames the game should show, built from its own pictures in img/ the way it draws them
(each picture at its place over the canvas, premultiplied alpha), the colours it clears to, and
the match helpers the tests compare screenshots with."""

import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from support.game import WINDOW_H, WINDOW_W
from support.game_lists import NAMED, STATES

__all__ = ["GOLD", "GREEN", "NAME_RED", "RED", "WHITE", "STATE_PICTURES", "Pictures"]

# The normal and the red picture of each state, in StateId order.
STATE_PICTURES = {"state": [s[2] for s in STATES], "red": [s[3] for s in STATES]}

RED = (215, 0, 0)
GREEN = (0, 153, 0)
GOLD = (255, 204, 51)
WHITE = (255, 255, 255)
NAME_RED = (102, 0, 0)


class Pictures:
    """The game's pictures (root/img) and the frames the game should show, built the way the
    game draws: each picture at its place over the canvas, premultiplied alpha blending.

    layer(name) -> (rgb float array 600x600x3, alpha 600x600 in 0..1) placed in the window:
        names: "loading", "start", "topbar", "scroll", "map", "info", "win", "lose",
               ("state", id), ("red", id)
    frame(background_rgb, layers) -> expected uint8 frame (text not drawn)
    opaque(name) -> bool mask of pixels the picture covers fully
    text_box(text, x, y, size) -> (x0, y0, x1, y1) the box the game's text may touch
    match(shot, expected, mask=None, tol=12) -> fraction of mask pixels within tol
    read_number(shot, background, x, y) -> the digits the game wrote at (x, y) in the small
        font, read by comparing the ink with the font's own digits
    """

    # name: (the game's constant for the file, where the game draws it)
    PLACES = {"loading": ("kLoadingPicturePath", 0, 0), "start": ("kStartPicturePath", 0, 20),
              "topbar": ("kTopBarPicturePath", 0, 0), "scroll": ("kScrollPicturePath", 0, 0),
              "map": ("kMapPicturePath", 0, 0), "info": ("kInfoBarPicturePath", 0, 0),
              "win": ("kWinPicturePath", 0, 0), "lose": ("kLosePicturePath", 0, 0)}

    def __init__(self, root="."):
        self.root = root
        self._cache = {}
        self._frames = {}
        self._glyphs = {}
        self.font_path = os.path.join(root, NAMED["kFontPath"])
        self._fonts = {}

    def path(self, name):
        if isinstance(name, tuple):
            kind, state = name
            return os.path.join(self.root, STATE_PICTURES[kind][state - 1])
        return os.path.join(self.root, NAMED[self.PLACES[name][0]])

    def layer(self, name):
        if name not in self._cache:
            x, y = (0, 0) if isinstance(name, tuple) else self.PLACES[name][1:]
            picture = Image.open(self.path(name)).convert("RGBA")
            rgba = np.zeros((WINDOW_H, WINDOW_W, 4), np.float32)
            w = min(picture.width, WINDOW_W - x)
            h = min(picture.height, WINDOW_H - y)
            rgba[y:y + h, x:x + w] = np.asarray(picture, np.float32)[:h, :w]
            self._cache[name] = (rgba[..., :3], rgba[..., 3] / 255.0)
        return self._cache[name]

    def opaque(self, name, level=0.99):
        return self.layer(name)[1] >= level

    def covered(self, name, level=0.02):
        return self.layer(name)[1] > level

    def frame(self, background, layers):
        """The expected frame: the background colour, then each layer in order. Kept for
        reuse; do not write into it."""
        key = (tuple(background), tuple(layers))
        if key not in self._frames:
            self._frames[key] = self._compose(background, layers)
            self._frames[key].setflags(write=False)
        return self._frames[key]

    def _compose(self, background, layers):
        canvas = np.empty((WINDOW_H, WINDOW_W, 3), np.float32)
        canvas[:] = background
        for name in layers:
            rgb, alpha = self.layer(name)
            a = alpha[..., None]
            canvas = rgb * a + canvas * (1.0 - a)
        return np.clip(np.rint(canvas), 0, 255).astype(np.uint8)

    def font(self, size):
        if size not in self._fonts:
            self._fonts[size] = ImageFont.truetype(self.font_path, size)
        return self._fonts[size]

    def text_box(self, text, x, y, size, margin=6):
        x0, y0, x1, y1 = self.font(size).getbbox(text)
        return (max(0, x + x0 - margin), max(0, y + min(0, y0) - margin),
                min(WINDOW_W, x + x1 + margin), min(WINDOW_H, y + y1 + margin + size // 3))

    @staticmethod
    def box_mask(boxes):
        mask = np.zeros((WINDOW_H, WINDOW_W), bool)
        for x0, y0, x1, y1 in boxes:
            mask[y0:y1, x0:x1] = True
        return mask

    @staticmethod
    def match(shot, expected, mask=None, tol=12):
        a = np.asarray(shot, np.int16)
        b = np.asarray(expected, np.int16)
        ok = np.abs(a - b).max(axis=2) <= tol
        if mask is None:
            return float(ok.mean())
        if not mask.any():
            return 1.0
        return float(ok[mask].mean())

    def _glyph_mask(self, text, size):
        if (text, size) not in self._glyphs:
            self._glyphs[text, size] = self._render_glyphs(text, size)
        return self._glyphs[text, size]

    def _render_glyphs(self, text, size):
        font = self.font(size)
        x0, y0, x1, y1 = font.getbbox(text)
        image = Image.new("L", (x1 + 4, y1 + 4), 0)
        ImageDraw.Draw(image).text((0, 0), text, font=font, fill=255)
        ink = np.asarray(image) > 110
        return self._trim(ink)

    @staticmethod
    def _trim(ink):
        rows = np.where(ink.any(axis=1))[0]
        cols = np.where(ink.any(axis=0))[0]
        if rows.size == 0:
            return ink[:0, :0]
        return ink[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]

    @staticmethod
    def _likeness(a, b):
        if a.size == 0 or b.size == 0:
            return 0.0
        h, w = max(a.shape[0], b.shape[0]), max(a.shape[1], b.shape[1])
        pa = np.zeros((h, w), bool)
        pb = np.zeros((h, w), bool)
        pa[:a.shape[0], :a.shape[1]] = a
        pb[:b.shape[0], :b.shape[1]] = b
        return (pa & pb).sum() / max(1, (pa | pb).sum())

    def ink(self, shot, background, box, level=90, ignore=None):
        x0, y0, x1, y1 = box
        a = np.asarray(shot, np.int16)[y0:y1, x0:x1]
        b = np.asarray(background, np.int16)[y0:y1, x0:x1]
        ink = np.abs(a - b).max(axis=2) > level
        if ignore is not None:
            ink &= ~ignore[y0:y1, x0:x1]
        return self._trim(ink)

    def read_number(self, shot, background, x, y, size=26, candidates=range(10), ignore=None):
        """The count written at (x, y): the candidate whose rendering in the game's font is
        most like the ink found there (the ink is where the shot differs from background by
        more than 90 in a channel; pixels in the `ignore` mask never count as ink).
        Returns (value, likeness in 0..1)."""
        width = self.font(size).getbbox("00")[2]
        box = (max(0, x - 4), max(0, y - 4), min(WINDOW_W, x + width + 4),
               min(WINDOW_H, y + size + 8))
        ink = self.ink(shot, background, box, ignore=ignore)
        best, best_score = None, -1.0
        for value in candidates:
            score = self._likeness(ink, self._glyph_mask(str(value), size))
            if score > best_score:
                best, best_score = value, score
        return best, best_score

