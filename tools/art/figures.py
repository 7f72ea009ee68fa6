#!/usr/bin/python3
"""Figures of the shipped pictures that need the map data or colour
science: each drawn state's shape against its true Mercator shape, and
how far apart the map, lit and missed looks of every state are, in
normal vision and under simulated colour-vision deficiencies.

Run from anywhere: /usr/bin/python3 tools/art/figures.py [--img DIR]
Prints the warp's figures and one line per state:
  WARP stretch <largest local stretch> squeeze <largest local
       shrinking, as 1 / smallest stretch> det <smallest determinant>
  STATE code iou <v> de <normal> <protan> <deutan> <tritan>
(de: the smallest CIEDE2000 of the three pairs map/lit/missed) and a
readable table on stderr with --table.
"""

import argparse
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import raster  # noqa: E402
from catalogue import CODES, NAMES, WINDOW  # noqa: E402

DEFICIENCIES = ("protanomaly", "deuteranomaly", "tritanomaly")
# A drawn pixel: more than half opaque; a pixel of a look's colour:
# all but fully opaque in both pictures.
DRAWN = 127
SOLID = 250
ISLAND = 0.01


def true_shape(geom):
    """The state's true Mercator shape without islands under 1 % of its
    largest part."""
    from shapely.geometry import MultiPolygon
    parts = [geom] if geom.geom_type == "Polygon" else list(geom.geoms)
    big = max(p.area for p in parts)
    parts = [p for p in parts if p.area >= ISLAND * big]
    return parts[0] if len(parts) == 1 else MultiPolygon(parts)


def shape_iou(mask, geom):
    """IoU of a drawn mask and the true shape brought to the mask's
    area and centroid (no rotation), rasterised at pixel centres."""
    ys, xs = np.nonzero(mask)
    area = len(xs)
    cx, cy = xs.mean() + 0.5, ys.mean() + 0.5
    g = true_shape(geom)
    k = np.sqrt(area / g.area)
    gx, gy = g.centroid.x, g.centroid.y
    rings = []
    for ext, holes in raster.rings(g):
        for r in [ext] + holes:
            rings.append((r - [gx, gy]) * k + [cx, cy])
    h, w = WINDOW + 200, WINDOW + 200
    off = np.array([100.0, 100.0])
    true = raster.fill([r + off for r in rings], w, h)
    drawn = np.zeros((h, w), bool)
    drawn[100:100 + mask.shape[0], 100:100 + mask.shape[1]] = mask
    inter = (true & drawn).sum()
    union = (true | drawn).sum()
    return inter / union


def load_rgba(path):
    a = np.asarray(Image.open(path).convert("RGBA"))
    full = np.zeros((WINDOW, WINDOW, 4), np.uint8)
    full[:a.shape[0], :a.shape[1]] = a[:WINDOW, :WINDOW]
    return full


def looks(img_dir):
    """code -> (map, lit, missed) mean sRGB colours (0..255) and the
    drawn masks of the lit pictures."""
    mapa = np.asarray(Image.open(os.path.join(img_dir, "mapaBrasil.jpg"))
                      .convert("RGB"), float)
    out, masks = {}, {}
    for code in CODES:
        lit = load_rgba(os.path.join(img_dir, "estados", code + ".png"))
        red = load_rgba(os.path.join(img_dir, "estadosRed", code + ".png"))
        sel = (lit[..., 3] > SOLID) & (red[..., 3] > SOLID)
        out[code] = tuple(np.asarray(x, float)[sel][:, :3].mean(0)
                          for x in (mapa, lit, red))
        masks[code] = lit[..., 3] > DRAWN
    return out, masks


def ciede(a, b, cvd=None):
    """CIEDE2000 between two sRGB (0..255) colours, optionally as seen
    with a deficiency at severity 100."""
    from colorspacious import cspace_convert
    from skimage.color import deltaE_ciede2000, rgb2lab
    cols = np.array([a, b], float) / 255.0
    if cvd:
        space = {"name": "sRGB1+CVD", "cvd_type": cvd, "severity": 100}
        cols = np.clip(cspace_convert(cols, space, "sRGB1"), 0, 1)
    lab = rgb2lab(cols[None])[0]
    return float(deltaE_ciede2000(lab[0], lab[1]))


def look_distance(trio, cvd=None):
    """Smallest CIEDE2000 over the pairs map/lit, map/missed, lit/missed."""
    m, f, r = trio
    return min(ciede(m, f, cvd), ciede(m, r, cvd), ciede(f, r, cvd))


def rows(img_dir, states=None):
    import geodata
    states = states or geodata.projected_states()
    cols, masks = looks(img_dir)
    out = []
    for code, name in zip(CODES, NAMES):
        de = [look_distance(cols[code])] + [look_distance(cols[code], d)
                                            for d in DEFICIENCIES]
        out.append({"code": code, "name": name,
                    "iou": shape_iou(masks[code], states[code]),
                    "de": de, "looks": cols[code]})
    return out


def warp_figures(path):
    """Largest local stretch and shrinking and smallest Jacobian
    determinant of the warp over the window (a fold shows as a
    determinant <= 0)."""
    from warp import Warp, stretch
    warp = Warp.load(path)
    g = np.arange(0, WINDOW + 1e-9, 2.0)
    q = np.stack(np.meshgrid(g, g), -1).reshape(-1, 2)
    s1, s2, det = stretch(warp.jacobian_base(q))
    return float(s1.max()), float(1 / s2.min()), float(det.min())


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--img", default=os.path.join(HERE, "..", "..", "img"))
    ap.add_argument("--warp", default=os.path.join(HERE, "warp.json"))
    ap.add_argument("--table", action="store_true")
    args = ap.parse_args()
    print("WARP stretch %.4f squeeze %.4f det %.4f"
          % warp_figures(args.warp))
    rs = rows(args.img)
    for r in rs:
        print("STATE %s iou %.4f de %.2f %.2f %.2f %.2f"
              % ((r["code"], r["iou"]) + tuple(r["de"])))
    if args.table:
        for r in rs:
            print("%-4s %-20s iou %.3f  dE %5.1f %5.1f %5.1f %5.1f  %s"
                  % (r["code"], r["name"], r["iou"], *r["de"],
                     " ".join("(%d,%d,%d)" % tuple(np.round(c))
                              for c in r["looks"])), file=sys.stderr)
        iou = [r["iou"] for r in rs]
        print("iou mean %.3f worst %.3f" % (np.mean(iou), min(iou)),
              file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
