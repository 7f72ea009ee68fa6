"""The map picture and the per-state pictures (found and missed)."""

import colorsys

import numpy as np
from colorspacious import cspace_convert
from PIL import Image
from scipy import ndimage

import mapgeom
import raster
from catalogue import CODES, WINDOW

S = raster.SUPER

SEA_DEEP = np.array([120, 166, 196], float)
SEA_COAST = np.array([176, 210, 228], float)
NEIGHBOUR = np.array([226, 220, 204], float)
NEIGHBOUR_EDGE = np.array([176, 166, 148], float)
STATE_EDGE = np.array([92, 74, 62], float)
COAST_EDGE = np.array([62, 70, 92], float)

# The three looks of a state (calm on the map, found, missed) are chosen
# together: the map's fills are light pastels, a found state a deep amber
# gold, a missed one a dark hatched maroon with a bold rim, so that they
# differ in lightness as well as hue and stay apart for players who see
# red, green or blue weakly.
FOUND_FILL = np.array([200, 118, 0], float)
FOUND_LIGHT = np.array([226, 150, 18], float)
FOUND_EDGE = np.array([104, 52, 0], float)
MISSED_FILL = np.array([124, 16, 26], float)
MISSED_LIGHT = np.array([138, 22, 32], float)
MISSED_EDGE = np.array([46, 0, 4], float)
MISSED_HATCH = np.array([86, 6, 14], float)
MAP_LIGHT = 0.88        # HLS lightness of the lightest map fill
MAP_SAT = 0.42

# Hues (degrees) of the calm state fills; neighbours get hues far apart.
HUES = [96, 40, 200, 330, 150, 20, 265, 60, 175, 300, 120, 0, 230]


def neighbours(states):
    """code -> set of codes sharing a border (base geometry)."""
    grown = {c: g.buffer(1e-3) for c, g in states.items()}
    out = {c: set() for c in states}
    codes = list(states)
    for i, a in enumerate(codes):
        for b in codes[i + 1:]:
            if grown[a].intersects(grown[b]):
                out[a].add(b)
                out[b].add(a)
    return out


def state_colours(states):
    """A distinct, calm colour per state; neighbouring states differ in
    hue. Greedy: biggest states first, each takes the hue farthest from
    its coloured neighbours, lightness varies so no two are equal."""
    adj = neighbours(states)
    order = sorted(CODES, key=lambda c: -states[c].area)
    hue = {}
    for c in order:
        taken = [hue[n] for n in adj[c] if n in hue]
        best, score = None, -1.0
        for h in HUES:
            d = min([min(abs(h - t), 360 - abs(h - t)) for t in taken]
                    or [180])
            used = sum(1 for v in hue.values() if v == h)
            s = d - 4 * used
            if s > score:
                best, score = h, s
        hue[c] = best
    out = {}
    count = {}
    for c in CODES:
        k = count.get(hue[c], 0)
        count[hue[c]] = k + 1
        light = MAP_LIGHT - 0.03 * (k % 3)
        sat = MAP_SAT + 0.06 * (k % 2)
        r, g, b = colorsys.hls_to_rgb(hue[c] / 360.0, light, sat)
        out[c] = np.array([r, g, b]) * 255
    return out


def _boundary(labels):
    """Hi-res pixels next to a pixel of another label."""
    b = np.zeros(labels.shape, bool)
    dx = labels[:, 1:] != labels[:, :-1]
    dy = labels[1:, :] != labels[:-1, :]
    b[:, 1:] |= dx
    b[:, :-1] |= dx
    b[1:, :] |= dy
    b[:-1, :] |= dy
    return b


def _mix(base, colour, alpha):
    return base * (1 - alpha[..., None]) + colour * alpha[..., None]


def hires_labels(state_polys):
    """Hi-res image of state ids (0 = no state). Every hi-res pixel has
    one owner, so the state pictures can never overlap."""
    n = WINDOW * S
    labels = np.zeros((n, n), np.int16)
    for sid, code in enumerate(CODES, start=1):
        m = raster.hires_mask(state_polys[code], (WINDOW, WINDOW))
        labels[m] = sid
    return labels


def draw_map(labels, neighbour_polys, colours):
    """The 600x600 map as an (H, W, 3) float array."""
    n = WINDOW * S
    land_n = raster.hires_mask(neighbour_polys["land"], (WINDOW, WINDOW))
    brazil = labels > 0
    land_n &= ~brazil
    # Sea shaded by the distance to the nearest land, with two faint
    # contour lines along the coast.
    land = brazil | land_n
    small = land[::S, ::S]
    dist = ndimage.distance_transform_edt(~small)
    dist = ndimage.zoom(dist, S, order=1)
    t = np.clip(dist / 70.0, 0, 1)[..., None]
    img = SEA_COAST * (1 - t) + SEA_DEEP * t
    for r in (5.0, 11.0):
        line = np.clip(1 - np.abs(dist - r) / 0.45, 0, 1) * 0.35
        img = _mix(img, np.array([232, 244, 250.0]), line)
    img[land_n] = NEIGHBOUR
    for sid, code in enumerate(CODES, start=1):
        img[labels == sid] = colours[code]
    # Lines between countries of the neighbourhood.
    nb = neighbour_polys["countries"]
    nlab = np.zeros((n, n), np.int16)
    for i, p in enumerate(nb, start=1):
        nlab[raster.hires_mask(p, (WINDOW, WINDOW))] = i
    nlab[brazil] = 0
    nlab[~land] = -1
    d_n = ndimage.distance_transform_edt(~_boundary(nlab))
    img = _mix(img, NEIGHBOUR_EDGE,
               np.clip((0.8 * S - d_n) / 1.0, 0, 1) * land_n)
    # State borders, and a stronger coastline/frontier around Brazil.
    d_s = ndimage.distance_transform_edt(~_boundary(labels))
    img = _mix(img, STATE_EDGE, np.clip((0.6 * S - d_s) / 1.0, 0, 1))
    outer = _boundary(brazil.astype(np.int8))
    d_o = ndimage.distance_transform_edt(~outer)
    img = _mix(img, COAST_EDGE, np.clip((0.9 * S - d_o) / 1.0, 0, 1))
    return raster.reduce(img)


def state_picture(polys, labels, sid, look):
    """RGBA picture of one state in window coordinates (600 x 600).
    look: (fill, light, edge, rim width in px, hatch colour or None)."""
    fill, light, edge, rim, hatch = look
    lo, hi = mapgeom.bounds(polys)
    x0 = max(int(np.floor(lo[0])) - 2, 0)
    y0 = max(int(np.floor(lo[1])) - 2, 0)
    x1 = min(int(np.ceil(hi[0])) + 2, WINDOW)
    y1 = min(int(np.ceil(hi[1])) + 2, WINDOW)
    m = labels[y0 * S:y1 * S, x0 * S:x1 * S] == sid
    d = raster.inner_distance(m)
    # Fill lighter toward the middle, a clear border along the edge.
    depth = np.clip(d / (12.0 * S), 0, 1)[..., None]
    col = fill * (1 - depth * 0.45) + light * depth * 0.45
    if hatch is not None:
        # Diagonal stripes, fixed to the window so neighbours line up.
        yy, xx = np.mgrid[y0 * S:y1 * S, x0 * S:x1 * S]
        on = ((xx + yy) % (6 * S) < 1.6 * S)[..., None]
        col = np.where(on, hatch, col)
    edge_a = np.clip(rim * S - d, 0, 1)[..., None]
    col = col * (1 - edge_a) + edge * edge_a
    a_hi = m.astype(np.float32)
    alpha = raster.reduce(a_hi)
    premult = raster.reduce(col * a_hi[..., None])
    rgb = premult / np.maximum(alpha[..., None], 1e-6)
    # Rounded down: a pixel shared half and half by two states is
    # opaque in neither picture.
    a8 = np.floor(alpha * 255 + 1e-4).astype(np.uint8)
    rgba = np.zeros((WINDOW, WINDOW, 4), np.uint8)
    rgba[y0:y1, x0:x1, :3] = np.clip(np.round(rgb), 0, 255)
    rgba[y0:y1, x0:x1, 3] = a8
    rgba[rgba[..., 3] == 0, :3] = 0
    return rgba


def crop(rgba):
    """Cropped to W = max x + 1, H = max y + 1 of the drawn pixels."""
    ys, xs = np.nonzero(rgba[..., 3])
    return rgba[:ys.max() + 1, :xs.max() + 1]


# The entries of a palette PNG.
PALETTE = 256


def premultiplied(arr):
    """The pixels as the game uploads them: each colour times its alpha, in
    whole levels, as src/platform/picture_upload.cpp computes it."""
    a = arr[..., 3:].astype(np.uint32)
    return np.concatenate([arr[..., :3] * a // 255, a], axis=-1).astype(np.uint8)


def fit_palette(rgba, size=PALETTE):
    """The picture with at most size different pixels as the game shows them
    (colour times alpha), so that it is written as a palette PNG: the hatch,
    the rim and the name's antialiasing give a missed picture up to about 600.
    The nearest two colours of the same alpha are merged into their mean,
    weighted by pixels, until the rest fit; distances are taken in CAM02-UCS
    and scaled by alpha, as the pixel shows over the map. Alpha is never
    changed, so neither are the edges and the click areas, and the merges
    found differ by less than a CIEDE2000 unit (see docs/performance.md)."""
    flat = rgba.reshape(-1, 4)
    keys, first, index = np.unique(premultiplied(flat), axis=0, return_index=True,
                                   return_inverse=True)
    index = index.ravel()
    if len(keys) <= size:
        return rgba
    # The fully transparent pixels are one entry and stay as they are.
    seen = np.nonzero(keys[:, 3] > 0)[0]
    n = len(seen)
    alpha = keys[seen, 3].astype(float) / 255
    count = np.bincount(index, minlength=len(keys))[seen].astype(float)
    ucs = cspace_convert(flat[first[seen], :3] / 255.0, "sRGB1", "CAM02-UCS")
    members = [[k] for k in range(n)]
    alive = np.ones(n, bool)

    def row(k):
        d = np.sqrt(((ucs - ucs[k]) ** 2).sum(1)) * np.minimum(alpha, alpha[k])
        d[~alive | (keys[seen, 3] != keys[seen[k], 3])] = np.inf
        d[k] = np.inf
        return d

    dist = np.stack([row(k) for k in range(n)])
    for _ in range(len(keys) - size):
        # First of the nearest pairs: the same merges every run.
        i, j = sorted(divmod(int(np.argmin(dist)), n))
        if not np.isfinite(dist[i, j]):
            raise SystemExit("a picture has more than %d alpha levels" % size)
        ucs[i] = (ucs[i] * count[i] + ucs[j] * count[j]) / (count[i] + count[j])
        count[i] += count[j]
        members[i] += members[j]
        alive[j] = False
        dist[j, :] = dist[:, j] = np.inf
        dist[i] = dist[:, i] = row(i)
    merged = np.zeros(len(keys), bool)
    colour = np.zeros((len(keys), 3), np.uint8)
    for k in np.nonzero(alive)[0]:
        if len(members[k]) > 1:
            rgb = cspace_convert(ucs[k], "CAM02-UCS", "sRGB1")
            merged[seen[members[k]]] = True
            colour[seen[members[k]]] = np.clip(np.round(rgb * 255), 0, 255)
    out = flat.copy()
    change = merged[index]
    out[change, :3] = colour[index[change]]
    return out.reshape(rgba.shape)


FOUND_LOOK = (FOUND_FILL, FOUND_LIGHT, FOUND_EDGE, 1.3, None)
MISSED_LOOK = (MISSED_FILL, MISSED_LIGHT, MISSED_EDGE, 2.2, MISSED_HATCH)


def state_pictures(state_polys, labels, names=None):
    """code -> (found RGBA, missed RGBA); names: code -> a label drawn
    on the missed picture (see labels.py)."""
    out = {}
    for sid, code in enumerate(CODES, start=1):
        found = state_picture(state_polys[code], labels, sid, FOUND_LOOK)
        missed = state_picture(state_polys[code], labels, sid, MISSED_LOOK)
        if names and code in names:
            missed = names[code].draw(missed)
        out[code] = (crop(found), fit_palette(crop(missed)))
    return out


def to_image(arr):
    arr = np.clip(np.round(arr), 0, 255).astype(np.uint8)
    return Image.fromarray(arr)
