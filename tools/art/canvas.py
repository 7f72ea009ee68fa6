"""The Canvas the game's screens and overlays are drawn on, and what they draw with: the font,
gradients, stars and smooth noise.

Everything is drawn at SUPER times the size and reduced, so edges and
texts are smooth. Coordinates are window pixels.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

import raster

S = raster.SUPER
FONT = "/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf"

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
