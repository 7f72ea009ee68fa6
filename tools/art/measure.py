"""How well the drawn states agree with the game's click areas."""

import numpy as np

import raster
from catalogue import CODES, NAMES, hit_map


def agreement(masks):
    """masks: code -> boolean window mask (True = pixel of the state).

    Returns ({agree, wrong} over all states, rows) with one row per
    state: dict with code, name, pixels, agree (share of its pixels
    hitting itself), wrong (share hitting another state),
    deepest (x, y), depth and deep_ok (every deepest pixel hits the
    state itself)."""
    labels = hit_map()
    rows = []
    good = 0
    bad = 0
    total = 0
    for sid, code in enumerate(CODES, start=1):
        m = masks[code]
        h, w = m.shape
        lab = labels[:h, :w]
        n = int(m.sum())
        k = int((m & (lab == sid)).sum())
        other = int((m & (lab != sid) & (lab != 0)).sum())
        good += k
        bad += other
        total += n
        dist = raster.inner_distance(m)
        depth = dist.max()
        ys, xs = np.nonzero(dist == depth)
        deep_ok = bool(np.all(lab[ys, xs] == sid))
        rows.append({"id": sid, "code": code, "name": NAMES[sid - 1],
                     "pixels": n, "agree": k / max(n, 1),
                     "wrong": other / max(n, 1),
                     "deepest": (int(xs[0]), int(ys[0])),
                     "depth": float(depth), "deep_ok": deep_ok})
    return {"agree": good / max(total, 1), "wrong": bad / max(total, 1)}, rows


def table(total, rows):
    lines = ["id code name                  pixels  agree  wrong  deepest"
             "    hit"]
    for r in rows:
        lines.append("%2d %-4s %-20s %7d  %.3f  %.3f  (%3d,%3d)  %s" % (
            r["id"], r["code"], r["name"], r["pixels"], r["agree"],
            r["wrong"],
            r["deepest"][0], r["deepest"][1],
            "ok" if r["deep_ok"] else "MISS"))
    worst = min(rows, key=lambda r: r["agree"])
    bad = max(rows, key=lambda r: r["wrong"])
    lines.append("right %.4f (lowest %s %.3f), wrong %.4f (highest %s "
                 "%.3f); deepest points hitting their own state: %d/26" % (
                     total["agree"], worst["code"], worst["agree"],
                     total["wrong"], bad["code"], bad["wrong"],
                     sum(r["deep_ok"] for r in rows)))
    return "\n".join(lines)
