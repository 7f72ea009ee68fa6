"""The states and their neighbours as polygons in window pixels, taken
through the fitted warp."""

import numpy as np

import geodata
import raster
from catalogue import CODES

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
