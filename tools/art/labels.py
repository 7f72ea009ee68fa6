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

import canvas
import raster
from catalogue import CODES, NAMES, WINDOW

S = raster.SUPER
TEXT = (255, 255, 255)
PLATE = (124, 16, 26)
PLATE_EDGE = (46, 0, 4)
NAME_SIZES = (15, 14, 13, 12, 11)
CODE_SIZES = (13, 12, 11, 10)
OUTSIDE_SIZES = (12, 11, 10)
CLEAR = 2       # px between a label and other land or panels
INSET = 4       # px between a label and the edge of its own state
REACH = 90      # how far from its state a plate may sit, px
PAD = 4         # px of plate around the text


def _lines(text, size):
    """(line, dy) for each line of text, dy from the block's middle."""
    rows = text.split("\n")
    step = size * 1.05
    return [(r, (k - (len(rows) - 1) / 2.0) * step)
            for k, r in enumerate(rows)]


def _text_cover(text, size):
    """Coverage (window px) of text centred on (cx, cy) of an array
    whose size and centre are whole window pixels."""
    f = canvas.font(size)
    half_w = half_h = 0
    for row, dy in _lines(text, size):
        l, t, r, b = f.getbbox(row, anchor="mm")
        half_w = max(half_w, int(np.ceil(max(-l, r) / S)))
        half_h = max(half_h, int(np.ceil(max(-t, b) / S + abs(dy))))
    half_w += PAD + 1
    half_h += PAD + 1
    im = Image.new("L", (2 * half_w * S, 2 * half_h * S), 0)
    d = ImageDraw.Draw(im)
    for row, dy in _lines(text, size):
        d.text((half_w * S, (half_h + dy) * S), row, font=f, fill=255,
               anchor="mm")
    return raster.reduce(np.asarray(im, np.float32) / 255.0), (half_w,
                                                                half_h)


def _two_lines(name):
    """The name broken at the space nearest its middle, or None."""
    gaps = [k for k, ch in enumerate(name) if ch == " "]
    if not gaps:
        return None
    k = min(gaps, key=lambda g: abs(2 * g - len(name)))
    return name[:k] + "\n" + name[k + 1:]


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
            # Over the state's own pixels the label changes colours only,
            # never the state's shape (its alpha); elsewhere it is drawn
            # on nothing.
            own = base[..., 3:] > 0
            rgb = np.where(own, colour * a + base[..., :3] * (1 - a), colour)
            out_a = np.where(own, base[..., 3:], a)
            base = np.concatenate([rgb, out_a], 2)
        out = np.clip(np.round(base * 255), 0, 255).astype(np.uint8)
        out[out[..., 3] == 0, :3] = 0
        return out


def _inside(code, own, blocked, depth):
    """A label inside the state, or None."""
    core = (depth > INSET) & ~blocked
    ys, xs = np.nonzero(own)
    y0, y1 = ys.min(), ys.max() + 1
    x0, x1 = xs.min(), xs.max() + 1
    bad = ~core[y0:y1, x0:x1]
    dep = depth[y0:y1, x0:x1]
    name = NAMES[CODES.index(code)]
    tries = [(name, NAME_SIZES)]
    if _two_lines(name):
        tries.append((_two_lines(name), NAME_SIZES))
    for text, sizes in tries + [(code, CODE_SIZES)]:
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
    # Nearest pixel of the state from anywhere, and the nearest one well
    # inside it, where the leader ends.
    dist = ndimage.distance_transform_edt(~own)
    inner = raster.inner_distance(own) > 2
    if not inner.any():
        inner = own
    _, (iy, ix) = ndimage.distance_transform_edt(~inner, return_indices=True)
    forbid = _grow(others | blocked | taken, 2)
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
                # The leader's pixels beyond the plate keep clear of
                # other states, panels and labels.
                x0, y0 = ox[k] + box[0] - 1, oy[k] + box[1] - 1
                x1, y1 = ox[k] + box[2] + 1, oy[k] + box[3] + 1
                out = ~((seg[:, 0] >= x0) & (seg[:, 0] < x1)
                        & (seg[:, 1] >= y0) & (seg[:, 1] < y1))
                if forbid[seg[out, 1], seg[out, 0]].any():
                    continue
                return _plate_label(code, text, size, cover,
                                    (ox[k], oy[k]), box, c, tgt)
    return None


def _plate_label(code, text, size, cover, origin, box, centre, target):
    """Render plate, leader and text at hi-res and reduce."""
    ox, oy = origin
    lay = Image.new("RGBA", (WINDOW * S, WINDOW * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(lay)
    # Leader from the plate to a point just inside the state.
    cx, cy = centre
    tx, ty = target
    d.line([((cx + 0.5) * S, (cy + 0.5) * S),
            ((tx + 0.5) * S, (ty + 0.5) * S)],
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
    # Plates compete for the sea around small states: when one finds no
    # room, it goes first in the next try.
    for _ in range(len(later) + 1):
        placed = _plates(later, cover, anyland, blocked)
        if isinstance(placed, dict):
            out.update(placed)
            return out
        later.remove(placed)
        later.insert(0, placed)
    raise RuntimeError("no room for the label of " + placed)


def _plates(order, cover, anyland, blocked):
    """code -> Label for the states in order, or the first code for
    which there is no room."""
    taken = np.zeros((WINDOW, WINDOW), bool)
    out = {}
    for code in order:
        own = cover[code] > 0
        lab = _outside(code, own, anyland & ~own, blocked, taken)
        if lab is None:
            return code
        out[code] = lab
        taken |= _grow(lab.footprint(), CLEAR + 1)
    return out
