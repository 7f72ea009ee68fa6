"""The states and their neighbours as polygons in window pixels, taken
through the fitted warp."""

import numpy as np
from shapely.geometry import MultiPolygon, box

import geodata
import raster
from catalogue import CODES, WINDOW

# Outline points are put at most this far apart (base-space pixels)
# before warping, so that straight borders bend smoothly.
STEP = 0.5


def warp_polys(geom, warp, step=STEP):
    """[(exterior, holes)] in window pixels for a Mercator geometry."""
    out = []
    for ext, holes in raster.rings(geom):
        def go(r):
            return warp.apply_base(raster.densify(warp.base(r), step))
        out.append((go(ext), [go(h) for h in holes]))
    return out


def warped_states(warp, states=None):
    states = states or geodata.projected_states()
    return {code: warp_polys(states[code], warp) for code in CODES}


def warped_neighbours(warp, countries=None, margin=40.0):
    """{'countries': [polys per country], 'land': all of them} in window
    pixels, clipped to a little more than the window."""
    countries = countries or geodata.projected_neighbours()
    A = warp.affine
    lo = (np.array([-margin, -margin]) - A[:, 2]) / np.diag(A[:, :2])
    hi = (np.array([WINDOW + margin] * 2) - A[:, 2]) / np.diag(A[:, :2])
    clip = box(lo[0], lo[1], hi[0], hi[1])
    out = []
    for g in countries:
        g = g.intersection(clip)
        if g.is_empty:
            continue
        polys = [p for p in (g.geoms if hasattr(g, "geoms") else [g])
                 if p.geom_type == "Polygon"]
        out.append(warp_polys(MultiPolygon(polys), warp))
    return {"countries": out, "land": [p for c in out for p in c]}


def base_polys(geom, warp):
    """Like warp_polys, but only through the plain (affine) fit."""
    return [(warp.base(e), [warp.base(h) for h in hs])
            for e, hs in raster.rings(geom)]


def state_masks(polys_by_code, size=600):
    """Boolean window masks: pixels at least half covered by the state."""
    return {code: raster.coverage(p, (size, size)) >= 0.5
            for code, p in polys_by_code.items()}


def bounds(polys):
    pts = np.vstack([e for e, _ in polys])
    return pts.min(axis=0), pts.max(axis=0)
