"""How well the drawn states agree with the game's click areas."""

import numpy as np

import raster
from catalogue import CODES, NAMES, hit_map


def agreement(masks):
    """masks: code -> boolean window mask (True = pixel of the state).

    Returns (total agreement, rows) with one row per state: dict with
    code, name, pixels, agree (share of its pixels hitting itself),
    deepest (x, y), depth and deep_ok (every deepest pixel hits the
    state itself)."""
    labels = hit_map()
    rows = []
    good = 0
    total = 0
    for sid, code in enumerate(CODES, start=1):
        m = masks[code]
        h, w = m.shape
        lab = labels[:h, :w]
        n = int(m.sum())
        k = int((m & (lab == sid)).sum())
        good += k
        total += n
        dist = raster.inner_distance(m)
        depth = dist.max()
        ys, xs = np.nonzero(dist == depth)
        deep_ok = bool(np.all(lab[ys, xs] == sid))
        rows.append({"id": sid, "code": code, "name": NAMES[sid - 1],
                     "pixels": n, "agree": k / max(n, 1),
                     "deepest": (int(xs[0]), int(ys[0])),
                     "depth": float(depth), "deep_ok": deep_ok})
    return good / max(total, 1), rows


def table(total, rows):
    lines = ["id code name                  pixels  agree  deepest    hit"]
    for r in rows:
        lines.append("%2d %-4s %-20s %7d  %.3f  (%3d,%3d)  %s" % (
            r["id"], r["code"], r["name"], r["pixels"], r["agree"],
            r["deepest"][0], r["deepest"][1],
            "ok" if r["deep_ok"] else "MISS"))
    worst = min(rows, key=lambda r: r["agree"])
    lines.append("total land agreement %.4f; lowest %s %.3f; deepest "
                 "points hitting their own state: %d/26" % (
                     total, worst["code"], worst["agree"],
                     sum(r["deep_ok"] for r in rows)))
    return "\n".join(lines)
