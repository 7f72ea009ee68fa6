"""Anti-aliased drawing helpers: geometry is filled at SUPER times the
window's resolution by an exact scanline fill (pixel centres, even-odd
rule) and reduced by averaging."""

import numpy as np
from scipy import ndimage

SUPER = 4


def rings(geom):
    """(exterior, [holes]) coordinate arrays of every polygon in geom."""
    polys = [geom] if geom.geom_type == "Polygon" else list(geom.geoms)
    out = []
    for p in polys:
        if p.is_empty:
            continue
        out.append((np.asarray(p.exterior.coords),
                    [np.asarray(r.coords) for r in p.interiors]))
    return out


def densify(ring, step):
    """Insert points so that no segment of the ring is longer than step."""
    a = ring[:-1]
    b = ring[1:]
    seg = np.hypot(*(b - a).T)
    n = np.maximum(np.ceil(seg / step).astype(int), 1)
    idx = np.repeat(np.arange(len(a)), n)
    frac = np.concatenate([np.arange(k) / k for k in n])
    pts = a[idx] + (b[idx] - a[idx]) * frac[:, None]
    return np.vstack([pts, ring[-1:]])


def fill(ring_list, width, height):
    """Boolean (height, width) image: pixels whose centre lies inside the
    closed rings (even-odd rule), coordinates in pixels."""
    rows_all = []
    xs_all = []
    for r in ring_list:
        a = r[:-1]
        b = r[1:]
        if not np.allclose(r[0], r[-1]):
            a = r
            b = np.roll(r, -1, axis=0)
        ya, yb = a[:, 1], b[:, 1]
        keep = ya != yb
        a, b, ya, yb = a[keep], b[keep], ya[keep], yb[keep]
        lo = np.minimum(ya, yb)
        hi = np.maximum(ya, yb)
        r0 = np.ceil(lo - 0.5).astype(np.int64)
        r1 = np.ceil(hi - 0.5).astype(np.int64)  # exclusive
        r0 = np.clip(r0, 0, height)
        r1 = np.clip(r1, 0, height)
        n = np.maximum(r1 - r0, 0)
        if n.sum() == 0:
            continue
        e = np.repeat(np.arange(len(a)), n)
        start = np.repeat(np.cumsum(n) - n, n)
        rows = r0[e] + (np.arange(n.sum()) - start)
        yc = rows + 0.5
        t = (yc - ya[e]) / (yb[e] - ya[e])
        xs = a[e, 0] + t * (b[e, 0] - a[e, 0])
        rows_all.append(rows)
        xs_all.append(xs)
    out = np.zeros((height, width + 1), dtype=np.int32)
    if not rows_all:
        return out[:, :width].astype(bool)
    rows = np.concatenate(rows_all)
    xs = np.concatenate(xs_all)
    order = np.lexsort((xs, rows))
    rows = rows[order]
    xs = xs[order]
    c = np.clip(np.ceil(xs - 0.5).astype(np.int64), 0, width)
    # Every row holds an even count of crossings: pair them in order.
    np.add.at(out, (rows[0::2], c[0::2]), 1)
    np.add.at(out, (rows[1::2], c[1::2]), -1)
    return np.cumsum(out, axis=1)[:, :width] > 0


def polys_rings(polys):
    flat = []
    for ext, holes in polys:
        flat.append(ext)
        flat.extend(holes)
    return flat


def hires_mask(polys, size, scale=SUPER):
    """Hi-res boolean mask of polygons [(exterior, holes)] given in window
    pixels, for a window of size (w, h)."""
    w, h = size
    return fill([r * scale for r in polys_rings(polys)], w * scale, h * scale)


def reduce(arr, scale=SUPER):
    """Average scale x scale blocks of a hi-res (H, W, ...) array."""
    h, w = arr.shape[0] // scale, arr.shape[1] // scale
    arr = arr[:h * scale, :w * scale]
    return arr.reshape(h, scale, w, scale, *arr.shape[2:]).mean(axis=(1, 3))


def coverage(polys, size, scale=SUPER):
    """Coverage (0..1 floats) of polygons in a window of size (w, h)."""
    return reduce(hires_mask(polys, size, scale).astype(np.float32), scale)


def inner_distance(mask):
    """Distance (in the mask's pixels) from each pixel of mask to the
    nearest pixel outside it, the image border counting as outside."""
    padded = np.pad(mask, 1)
    return ndimage.distance_transform_edt(padded)[1:-1, 1:-1]
