"""The game's emblem for a desktop menu entry: a gold map of Brazil with
a white star on a rounded green square, as PNGs and as SVG; and the same
emblem for the browser page's home-screen entry.

The icons are committed in packaging/icons/ (<N>x<N>/quivara.png and
scalable/quivara.svg): the build takes the window icon from there and the
install rules copy them, so that a fresh clone builds without the generator.
The page's own (web/: 192 and 512 px, a maskable 512 px and Apple's 180 px
touch icon) go with the browser version (scripts/package-web).
tools/art/generate.py (tools/build-img) writes them there; run alone,

    icons.py --check [DIR]     compares DIR (default packaging/icons) with
                               what this code makes now (the art test)
    icons.py --write [DIR]     writes them there
"""

import argparse
import os
import sys

import numpy as np
from PIL import Image, ImageDraw
from shapely.geometry import MultiPolygon, Polygon
from shapely.ops import unary_union

import raster
from canvas import star
from game_layout import GOLD

# 16, 24 and 32 are for a Windows .ico and small desktop places; 48 and 64
# are built into the game as its window icon.
SIZES = (16, 24, 32, 48, 64, 128, 256)
HERE = os.path.dirname(os.path.abspath(__file__))
# The committed folder, beside the other packaging files.
COMMITTED = os.path.normpath(os.path.join(HERE, "..", "..", "packaging",
                                          "icons"))
GREEN = (0, 140, 64)
DARK = (0, 80, 36)
# Where the star sits, in map window pixels (about the capital).
CAPITAL = (380, 330)
# The map's margin on the desktop icons, as a fraction of the side.
PAD = 0.12
# The page's icons: (file in web/, side, full bleed, margin). A phone masks a
# maskable icon to its own shape and keeps only the circle of 80% of the side
# for sure, so there the whole map stays inside that circle; Apple's touch
# icon is opaque (iOS puts black where it is transparent) and iOS rounds its
# corners itself.
WEB = (("web/icon-192.png", 192, False, PAD),
       ("web/icon-512.png", 512, False, PAD),
       ("web/icon-maskable-512.png", 512, True, 0.21),
       ("web/apple-touch-icon.png", 180, True, 0.14))


def outline(polys_by_code, tolerance=1.2):
    """Brazil's outline (window pixels) as one simplified geometry."""
    parts = []
    for polys in polys_by_code.values():
        for ext, holes in polys:
            p = Polygon(ext, holes).buffer(0)
            if p.area > 4:
                parts.append(p)
    shape = unary_union(parts).buffer(0.8).buffer(-0.8)
    shape = shape.simplify(tolerance)
    if shape.geom_type == "Polygon":
        shape = MultiPolygon([shape])
    return MultiPolygon([p for p in shape.geoms if p.area > 30])


def _fit(shape, size, pad):
    x0, y0, x1, y1 = shape.bounds
    k = (size - 2 * pad) / max(x1 - x0, y1 - y0)
    ox = (size - (x1 - x0) * k) / 2 - x0 * k
    oy = (size - (y1 - y0) * k) / 2 - y0 * k
    return k, ox, oy


def png(shape, size, full_bleed=False, pad=PAD):
    """The emblem, size pixels square: on a rounded square with a dark rim,
    or with full_bleed on green to the edges; the map pad * size from the
    nearest edge."""
    s = raster.SUPER
    n = size * s
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if full_bleed:
        d.rectangle([0, 0, n - 1, n - 1], fill=GREEN + (255,))
    else:
        r = size * 0.2
        d.rounded_rectangle([0, 0, n - 1, n - 1], r * s, fill=DARK + (255,))
        inset = max(size * 0.04, 1.5)
        d.rounded_rectangle([inset * s, inset * s, n - 1 - inset * s,
                             n - 1 - inset * s], (r - inset) * s,
                            fill=GREEN + (255,))
    k, ox, oy = _fit(shape, size, size * pad)
    # The star keeps its size against the map's.
    star_scale = 1.0 if pad == PAD else (1 - 2 * pad) / (1 - 2 * PAD)
    for p in shape.geoms:
        pts = [((x * k + ox) * s, (y * k + oy) * s)
               for x, y in np.asarray(p.exterior.coords)]
        d.polygon(pts, fill=GOLD + (255,), outline=(120, 70, 0, 255),
                  width=max(1, int(size / 100 * s)))
    cx, cy = CAPITAL[0] * k + ox, CAPITAL[1] * k + oy
    d.polygon([(x * 1.0, y * 1.0) for x, y in
               star(cx, cy, size * 0.13 * star_scale)],
              fill=(255, 255, 255, 255),
              outline=(120, 70, 0, 255), width=max(1, int(size / 64 * s)))
    a = np.asarray(img, np.float32) / 255
    rgb = raster.reduce(a[..., :3] * a[..., 3:], s)
    al = raster.reduce(a[..., 3], s)
    out = np.zeros((size, size, 4))
    out[..., :3] = rgb / np.maximum(al[..., None], 1e-6)
    out[..., 3] = al
    return Image.fromarray(np.clip(np.round(out * 255), 0, 255)
                           .astype(np.uint8), "RGBA")


def svg(shape, size=256):
    k, ox, oy = _fit(shape, size, size * 0.12)
    paths = []
    for p in shape.geoms:
        pts = np.asarray(p.exterior.coords)
        d = "M" + " L".join("%.1f %.1f" % (x * k + ox, y * k + oy)
                            for x, y in pts[:-1]) + " Z"
        paths.append(d)
    st = star(CAPITAL[0] * k + ox, CAPITAL[1] * k + oy, size * 0.13)
    st = " ".join("%.1f,%.1f" % (x / raster.SUPER, y / raster.SUPER)
                  for x, y in st)
    inset = size * 0.04
    r = size * 0.2
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="{n}" height="{n}" '
        'viewBox="0 0 {n} {n}">\n'
        '  <title>Quivara</title>\n'
        '  <rect width="{n}" height="{n}" rx="{r:.1f}" fill="#005024"/>\n'
        '  <rect x="{i:.1f}" y="{i:.1f}" width="{w:.1f}" height="{w:.1f}" '
        'rx="{ri:.1f}" fill="#008c40"/>\n'
        '  <path d="{d}" fill="#ffcc33" stroke="#784600" '
        'stroke-width="1.5" stroke-linejoin="round"/>\n'
        '  <polygon points="{st}" fill="#ffffff" stroke="#784600" '
        'stroke-width="1.5"/>\n'
        '</svg>\n').format(n=size, r=r, i=inset, w=size - 2 * inset,
                           ri=r - inset, d=" ".join(paths), st=st)


def files(shape):
    """{relative path: bytes-or-Image} of every icon: the PNGs as images,
    the SVG as its text."""
    out = {}
    for n in SIZES:
        out["%dx%d/quivara.png" % (n, n)] = png(shape, n)
    out["scalable/quivara.svg"] = svg(shape)
    for rel, n, full_bleed, pad in WEB:
        out[rel] = png(shape, n, full_bleed, pad)
    return out


def write(shape, folder, save_png):
    """Writes every icon into folder (<N>x<N>/quivara.png, scalable/)."""
    for rel, item in files(shape).items():
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(item, str):
            with open(path, "w", encoding="utf-8") as f:
                f.write(item)
        else:
            save_png(item, path)


def check(shape, folder):
    """The differences between folder and what the generator makes now,
    as lines; none when they agree pixel for pixel and the SVG to the
    letter. Files in folder that the generator does not make count too."""
    problems = []
    made = files(shape)
    for rel, item in made.items():
        path = os.path.join(folder, rel)
        if not os.path.isfile(path):
            problems.append("%s is missing" % rel)
        elif isinstance(item, str):
            with open(path, encoding="utf-8") as f:
                if f.read() != item:
                    problems.append("%s differs from the generator's" % rel)
        else:
            have = Image.open(path)
            if have.mode != "RGBA" or have.size != item.size:
                problems.append("%s is %s %dx%d, the generator makes RGBA "
                                "%dx%d" % (rel, have.mode, *have.size,
                                           *item.size))
                continue
            a = np.asarray(have, np.int16)
            b = np.asarray(item, np.int16)
            diff = np.abs(a - b)
            if diff.any():
                problems.append("%s differs from the generator's in %d "
                                "pixels (at most %d)" % (
                                    rel, int(diff.any(axis=2).sum()),
                                    int(diff.max())))
    for dirpath, _, names in os.walk(folder):
        for name in names:
            rel = os.path.relpath(os.path.join(dirpath, name), folder)
            if rel.replace(os.sep, "/") not in made:
                problems.append("%s is not made by the generator" % rel)
    return problems


def shape_from_data():
    """Brazil's outline from the shipped warp and the pinned map data, as
    generate.py computes it."""
    import geodata
    import mapgeom
    from warp import Warp
    warp = Warp.load(os.path.join(HERE, "warp.json"))
    return outline(mapgeom.warped_states(warp, geodata.projected_states()))


def main(argv):
    ap = argparse.ArgumentParser(description="The committed icons against "
                                 "the generator.")
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--write", action="store_true")
    ap.add_argument("folder", nargs="?", default=COMMITTED)
    args = ap.parse_args(argv)
    shape = shape_from_data()
    if args.write:
        write(shape, args.folder, lambda im, p: im.save(p, optimize=True))
        print("icons: written to %s" % args.folder)
        return 0
    problems = check(shape, args.folder)
    for line in problems:
        print("icons: %s: %s" % (args.folder, line))
    if problems:
        print("icons: the committed icons are not the generator's; run "
              "tools/build-img (it writes them into packaging/icons/) and "
              "commit them")
        return 1
    print("icons: %s: %d files, as the generator makes them" % (
        args.folder, len(files(shape))))
    return 0


if __name__ == "__main__":
    sys.path.insert(0, HERE)
    sys.exit(main(sys.argv[1:]))
