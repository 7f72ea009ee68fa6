"""Names on the missed states' pictures, so that the lose screen shows
which red shape is which state.

Each label is the state's name in the game's font where it fits inside
the state; otherwise its two-letter code; otherwise a small plate with
the name or code in the sea or beside Brazil, joined to the state by a
short leader line. A label never touches another state's pixels, the
panels drawn over the map or another state's label, so any five red
pictures can be drawn together.
"""

import numpy as np
from PIL import Image, ImageDraw
from scipy import ndimage, signal

import raster
import screens
from catalogue import CODES, NAMES, WINDOW

S = raster.SUPER
TEXT = (255, 255, 255)
PLATE = (124, 16, 26)
PLATE_EDGE = (46, 0, 4)
NAME_SIZES = (15, 14, 13, 12, 11)
CODE_SIZES = (13, 12, 11, 10)
OUTSIDE_SIZES = (12, 11, 10)
CLEAR = 2       # px between a label and the edge of its state or other land
REACH = 60      # how far from its state a plate may sit, px
PAD = 2         # px of plate around the text


def _glyphs(text, size):
    """Hi-res RGBA layer holding the text centred on (cx, cy) of a
    canvas whose size and centre are whole window pixels."""
    f = screens.font(size)
    l, t, r, b = f.getbbox(text, anchor="mm")
    half_w = int(np.ceil(max(-l, r) / S)) + PAD + 1
    half_h = int(np.ceil(max(-t, b) / S)) + PAD + 1
    w, h = 2 * half_w, 2 * half_h
    return f, (w, h), (half_w, half_h)


def _text_cover(text, size):
    f, (w, h), (cx, cy) = _glyphs(text, size)
    im = Image.new("L", (w * S, h * S), 0)
    ImageDraw.Draw(im).text((cx * S, cy * S), text, font=f, fill=255,
                            anchor="mm")
    return raster.reduce(np.asarray(im, np.float32) / 255.0), (cx, cy)


def _fits(bad, foot):
    """Positions (top-left of foot, in bad's pixels) where the footprint
    covers no bad pixel, as a boolean array of 'valid' correlation."""
    if bad.shape[0] < foot.shape[0] or bad.shape[1] < foot.shape[1]:
        return np.zeros((0, 0), bool)
    n = signal.fftconvolve(bad.astype(np.float32),
                           foot[::-1, ::-1].astype(np.float32), mode="valid")
    return n < 0.5


def _grow(mask, r):
    if r <= 0:
        return mask
    return ndimage.binary_dilation(mask, iterations=r)


class Label:
    """A label in window pixels: glyph coverage and (outside labels)
    plate coverage, both (600, 600) float arrays."""

    def __init__(self, code, text, size, inside, glyphs, plate=None):
        self.code, self.text, self.size, self.inside = code, text, size, \
            inside
        self.glyphs = glyphs
        self.plate = plate

    def footprint(self):
        m = self.glyphs > 0
        if self.plate is not None:
            m |= self.plate > 0
        return m

    def draw(self, rgba):
        """The label laid over a state picture (window-size RGBA)."""
        base = rgba.astype(np.float32) / 255.0
        layers = []
        if self.plate is not None:
            layers.append((self.plate_colour, self.plate))
        layers.append((np.broadcast_to(np.array(TEXT, np.float32) / 255,
                                       base.shape[:2] + (3,)), self.glyphs))
        for colour, a in layers:
            a = a[..., None]
            out_a = a + base[..., 3:] * (1 - a)
            rgb = (colour * a + base[..., :3] * base[..., 3:] * (1 - a)) \
                / np.maximum(out_a, 1e-6)
            base = np.concatenate([rgb, out_a], 2)
        out = np.clip(np.round(base * 255), 0, 255).astype(np.uint8)
        out[out[..., 3] == 0, :3] = 0
        return out


def _inside(code, own, blocked, depth):
    """A label inside the state, or None."""
    core = (depth > CLEAR) & ~blocked
    ys, xs = np.nonzero(own)
    y0, y1 = ys.min(), ys.max() + 1
    x0, x1 = xs.min(), xs.max() + 1
    bad = ~core[y0:y1, x0:x1]
    dep = depth[y0:y1, x0:x1]
    name = NAMES[CODES.index(code)]
    for text, sizes in ((name, NAME_SIZES), (code, CODE_SIZES)):
        for size in sizes:
            cover, (cx, cy) = _text_cover(text, size)
            foot = cover > 0.02
            ok = _fits(bad, foot)
            if not ok.any():
                continue
            # Deepest place: the most room around the text.
            score = signal.fftconvolve(dep, foot[::-1, ::-1].astype(
                np.float32), mode="valid")
            score[~ok] = -1
            iy, ix = np.unravel_index(np.argmax(score), score.shape)
            g = np.zeros((WINDOW, WINDOW), np.float32)
            h, w = cover.shape
            g[y0 + iy:y0 + iy + h, x0 + ix:x0 + ix + w] = cover
            return Label(code, text, size, True, g)
    return None


def _segment(p, q):
    """Window pixels along the segment p -> q."""
    n = int(np.ceil(np.hypot(*(np.subtract(q, p))) * 2)) + 1
    t = np.linspace(0, 1, n)[:, None]
    pts = np.asarray(p, float) * (1 - t) + np.asarray(q, float) * t
    return np.round(pts).astype(int)


def _outside(code, own, others, blocked, taken):
    """A plate beside the state with a leader line to it, or None."""
    name = NAMES[CODES.index(code)]
    ys, xs = np.nonzero(own)
    near = np.zeros((WINDOW, WINDOW), bool)
    near[max(ys.min() - REACH, 0):ys.max() + REACH,
         max(xs.min() - REACH, 0):xs.max() + REACH] = True
    land = others | own
    free = ~_grow(land, CLEAR + 1) & ~blocked & ~taken & near
    free[:2, :] = free[-2:, :] = free[:, :2] = free[:, -2:] = False
    # Nearest pixel of the state from anywhere.
    _, (iy, ix) = ndimage.distance_transform_edt(~own, return_indices=True)
    dist = ndimage.distance_transform_edt(~own)
    for text, sizes in ((name, OUTSIDE_SIZES), (code, OUTSIDE_SIZES)):
        for size in sizes:
            cover, (cx, cy) = _text_cover(text, size)
            tys, txs = np.nonzero(cover > 0.02)
            box = (txs.min() - PAD, tys.min() - PAD, txs.max() + PAD + 1,
                   tys.max() + PAD + 1)
            h, w = cover.shape
            foot = np.zeros((h, w), bool)
            foot[max(box[1] - 1, 0):box[3] + 1,
                 max(box[0] - 1, 0):box[2] + 1] = True
            ok = _fits(~free, foot)
            if not ok.any():
                continue
            oy, ox = np.nonzero(ok)
            # Plate centre and its distance to the state.
            pcx = ox + (box[0] + box[2]) / 2.0
            pcy = oy + (box[1] + box[3]) / 2.0
            d = dist[np.clip(np.round(pcy).astype(int), 0, WINDOW - 1),
                     np.clip(np.round(pcx).astype(int), 0, WINDOW - 1)]
            for k in np.argsort(d, kind="stable"):
                c = (int(round(pcx[k])), int(round(pcy[k])))
                tgt = (int(ix[c[1], c[0]]), int(iy[c[1], c[0]]))
                seg = _segment(c, tgt)
                line = np.zeros((WINDOW, WINDOW), bool)
                line[seg[:, 1], seg[:, 0]] = True
                plate_m = np.zeros((WINDOW, WINDOW), bool)
                plate_m[oy[k] + box[1]:oy[k] + box[3],
                        ox[k] + box[0]:ox[k] + box[2]] = True
                wide = _grow(line & ~plate_m, 1)
                if (wide & (others | blocked | taken)).any():
                    continue
                return _plate_label(code, text, size, cover,
                                    (ox[k], oy[k]), box, c, tgt)
    return None


def _plate_label(code, text, size, cover, origin, box, centre, target):
    """Render plate, leader and text at hi-res and reduce."""
    ox, oy = origin
    lay = Image.new("RGBA", (WINDOW * S, WINDOW * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(lay)
    # Leader into the state by a pixel, so that it visibly reaches it.
    cx, cy = centre
    tx, ty = target
    v = np.array([tx - cx, ty - cy], float)
    v /= max(np.hypot(*v), 1e-6)
    end = (tx + 0.5 + v[0] * 1.5, ty + 0.5 + v[1] * 1.5)
    d.line([((cx + 0.5) * S, (cy + 0.5) * S), (end[0] * S, end[1] * S)],
           fill=PLATE_EDGE + (255,), width=int(1.5 * S))
    x0, y0 = ox + box[0], oy + box[1]
    x1, y1 = ox + box[2], oy + box[3]
    d.rounded_rectangle([x0 * S, y0 * S, x1 * S - 1, y1 * S - 1], 3 * S,
                        fill=PLATE + (255,), outline=PLATE_EDGE + (255,),
                        width=S)
    arr = np.asarray(lay, np.float32) / 255.0
    plate_a = raster.reduce(arr[..., 3])
    plate_rgb = raster.reduce(arr[..., :3] * arr[..., 3:]) / np.maximum(
        plate_a[..., None], 1e-6)
    g = np.zeros((WINDOW, WINDOW), np.float32)
    h, w = cover.shape
    g[oy:oy + h, ox:ox + w] = cover
    lab = Label(code, text, size, False, g, plate_a)
    lab.plate_colour = plate_rgb
    return lab


def place(labels, blocked):
    """code -> Label for every state. labels: hi-res state ids (as in
    mapart.hires_labels); blocked: window mask of what panels cover."""
    cover = {}
    for sid, code in enumerate(CODES, start=1):
        cover[code] = raster.reduce((labels == sid).astype(np.float32))
    anyland = raster.reduce((labels > 0).astype(np.float32)) > 0
    blocked = _grow(blocked, CLEAR)
    out, later = {}, []
    for code in CODES:
        drawn = cover[code] > 0.5
        depth = raster.inner_distance(drawn)
        lab = _inside(code, drawn, blocked, depth)
        if lab is None:
            later.append(code)
        else:
            out[code] = lab
    taken = np.zeros((WINDOW, WINDOW), bool)
    for code in later:
        own = cover[code] > 0
        lab = _outside(code, own, anyland & ~own, blocked, taken)
        if lab is None:
            raise RuntimeError("no room for the label of " + code)
        out[code] = lab
        taken |= _grow(lab.footprint(), CLEAR + 1)
    return out
