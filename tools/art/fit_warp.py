#!/usr/bin/python3
"""Fit the map warp to the game's click areas and write warp.json.

First a plain fit (scale per axis and translation of the Mercator
map), then a smooth B-spline displacement that pulls every state
toward its click rectangle. The objective is the share of state area
that falls in the state's own rectangle (with soft rectangle edges that
sharpen stage by stage), a push for states left behind, a pull of each
state's core well inside its rectangle, and penalties that keep the
warp fold-free and its local stretching bounded.

Run: /usr/bin/python3 tools/art/fit_warp.py [--out tools/art/warp.json]
"""

import argparse
import json
import os
import sys
import time

import numpy as np
from scipy import ndimage, optimize, sparse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import figures  # noqa: E402
import geodata  # noqa: E402
import mapgeom  # noqa: E402
import measure  # noqa: E402
import raster  # noqa: E402
from catalogue import CODES, REGIONS, WINDOW  # noqa: E402
from warp import Grid, Warp, stretch  # noqa: E402

# Warp limits: singular values of the Jacobian stay in [1/S, S].
MAX_STRETCH = 1.55
SPACING = 16.0          # control node spacing, window pixels
SAMPLE_STEP = 1.25      # spacing of the area samples, base pixels
REG_STEP = 5.0          # spacing of the points where the warp is checked
DOMAIN = (-48.0, 648.0)
MIN_TARGET = 0.74       # states below this agreement get an extra push
WRONG_TARGET = 0.05     # states above this wrong share get an extra push
IOU_FLOOR = 0.68        # states under this shape IoU get a stronger pull
NEAR = 40.0             # rectangles farther apart do not compete


def sigmoid(z):
    return 0.5 * (1 + np.tanh(0.5 * z))


def rect_array(labels):
    """(N, 4) rectangle x0, x1, y0, y1 as continuous, exclusive ends."""
    r = np.array([REGIONS[int(s)] for s in labels], dtype=float)
    out = np.empty_like(r)
    out[:, 0] = r[:, 0]
    out[:, 1] = np.minimum(r[:, 1] + 1, WINDOW)
    out[:, 2] = r[:, 2]
    out[:, 3] = np.minimum(r[:, 3] + 1, WINDOW)
    return out


def rect_gap(a, b):
    """Gap in window pixels between the rectangles of states a and b."""
    ra, rb = REGIONS[a], REGIONS[b]
    gx = max(rb[0] - ra[1], ra[0] - rb[1], 0)
    gy = max(rb[2] - ra[3], ra[2] - rb[3], 0)
    return float(np.hypot(gx, gy))


def soft_inside(T, rect, tau):
    """Soft indicator of T inside rect and its gradient wrt T."""
    x, y = T[:, 0], T[:, 1]
    a = sigmoid((x - rect[:, 0]) / tau)
    b = sigmoid((rect[:, 1] - x) / tau)
    c = sigmoid((y - rect[:, 2]) / tau)
    d = sigmoid((rect[:, 3] - y) / tau)
    ind = a * b * c * d
    gx = ind * ((1 - a) - (1 - b)) / tau
    gy = ind * ((1 - c) - (1 - d)) / tau
    return ind, np.stack([gx, gy], 1)


def inside_depth(T, rect):
    """Signed distance of T inside rect (negative outside), and its
    gradient wrt T."""
    d = np.stack([T[:, 0] - rect[:, 0], rect[:, 1] - T[:, 0],
                  T[:, 1] - rect[:, 2], rect[:, 3] - T[:, 1]], 1)
    k = np.argmin(d, axis=1)
    sd = d[np.arange(len(d)), k]
    sign = np.array([[1, 0], [-1, 0], [0, 1], [0, -1]], dtype=float)
    return sd, sign[k]


class Samples:
    """Area samples of the states in Mercator space."""

    def __init__(self, states, step_merc):
        allb = np.array([g.bounds for g in states.values()])
        x0, y0 = allb[:, 0].min(), allb[:, 1].min()
        x1, y1 = allb[:, 2].max(), allb[:, 3].max()
        w = int(np.ceil((x1 - x0) / step_merc)) + 2
        h = int(np.ceil((y1 - y0) / step_merc)) + 2
        lab = np.zeros((h, w), dtype=np.int32)
        for sid, code in enumerate(CODES, start=1):
            polys = [((e - [x0, y0]) / step_merc,
                      [(r - [x0, y0]) / step_merc for r in hs])
                     for e, hs in raster.rings(states[code])]
            m = raster.fill(raster.polys_rings(polys), w, h)
            lab[m & (lab == 0)] = sid
        ys, xs = np.nonzero(lab)
        self.labels = lab[ys, xs]
        self.merc = np.stack([x0 + (xs + 0.5) * step_merc,
                              y0 + (ys + 0.5) * step_merc], 1)
        # Depth of every sample inside its state, as a share of the
        # state's deepest sample: the core is what must sit well inside.
        depth = np.zeros(len(ys))
        for sid in range(1, len(CODES) + 1):
            d = ndimage.distance_transform_edt(np.pad(lab == sid, 1))
            d = d[1:-1, 1:-1][ys, xs]
            sel = self.labels == sid
            depth[sel] = d[sel] / d[sel].max()
        self.depth = depth


def fit_affine(samples, init, tau_steps=(8.0, 4.0, 2.0)):
    """Scale per axis and translation maximising soft agreement."""
    m = samples.merc
    rect = rect_array(samples.labels)
    params = np.array(init, dtype=float)  # sx, sy, tx, ty

    def f(pv, tau):
        T = m * pv[:2] + pv[2:]
        ind, g = soft_inside(T, rect, tau)
        n = len(m)
        val = -ind.sum() / n
        gT = -g / n
        grad = np.concatenate([(gT * m).sum(0), gT.sum(0)])
        return val, grad

    for tau in tau_steps:
        res = optimize.minimize(f, params, args=(tau,), jac=True,
                                method="L-BFGS-B")
        params = res.x
    return params


class Problem:
    def __init__(self, samples, warp0, weights):
        self.grid = warp0.grid
        self.p = warp0.base(samples.merc)
        self.labels = samples.labels
        self.rect = rect_array(self.labels)
        self.B, self.Bx, self.By = self.grid.matrices(self.p)
        self.w = np.ones(len(self.p))
        self.nstate = len(CODES)
        self.idx = self.labels - 1
        self.core = samples.depth >= 0.6
        self.weights = weights
        # Points where stretching and folding are checked: everything
        # that ends up in the window.
        g = np.arange(DOMAIN[0] + 28, DOMAIN[1] - 28 + 1e-9, REG_STEP)
        q = np.stack(np.meshgrid(g, g), -1).reshape(-1, 2)
        _, self.Qx, self.Qy = self.grid.matrices(q)
        # Bending: discrete Laplacian of the node lattice.
        n = self.grid.nx
        lap1 = sparse.diags([1, -2, 1], [-1, 0, 1], shape=(n, n))
        eye = sparse.identity(n)
        self.L = (sparse.kron(eye, lap1) + sparse.kron(lap1, eye)).tocsr()
        self.anchors = []  # (base point, state id) that must be inside
        # The plain fit's scales, as a factor on the warp's Jacobian
        # (columns x and y), so that shapes are judged against Mercator.
        A0 = warp0.affine
        r = A0[1, 1] / A0[0, 0]
        self.aspect = np.array([1.0, r, 1.0, r])
        self.rigid_w = np.ones(self.nstate)  # raised for poor shapes
        self.nper = np.bincount(self.idx, minlength=self.nstate).astype(
            float)
        # For each state, the other rectangles near enough to matter.
        self.others = []
        for sid in range(1, self.nstate + 1):
            sel = np.nonzero(self.labels == sid)[0]
            for oid in range(1, self.nstate + 1):
                if oid == sid or rect_gap(sid, oid) > NEAR:
                    continue
                self.others.append(
                    (sel, np.repeat(rect_array([oid]), len(sel), 0)))

    def jac(self, Mx, My, cx, cy):
        return np.stack([1 + Mx @ cx, My @ cx, Mx @ cy, 1 + My @ cy], 1)

    def back(self, M, Mx, My, gT, gJ):
        gcx = Mx.T @ gJ[:, 0] + My.T @ gJ[:, 1]
        gcy = Mx.T @ gJ[:, 2] + My.T @ gJ[:, 3]
        if M is not None:
            gcx = gcx + M.T @ gT[:, 0]
            gcy = gcy + M.T @ gT[:, 1]
        return gcx, gcy

    def __call__(self, c, tau):
        K = self.grid.size
        cx, cy = c[:K], c[K:]
        wt = self.weights
        T = self.p + np.stack([self.B @ cx, self.B @ cy], 1)
        J = self.jac(self.Bx, self.By, cx, cy)
        det = J[:, 0] * J[:, 3] - J[:, 1] * J[:, 2]
        cof = np.stack([J[:, 3], -J[:, 2], -J[:, 1], J[:, 0]], 1)
        a = self.w * det
        A = np.bincount(self.idx, a, self.nstate)
        At = A.sum()
        k = 0.02

        def shares(q):
            s = np.bincount(self.idx, a * q, self.nstate) / A
            return s, (a * q).sum() / At

        def back_share(q, s, S, cs, cS):
            """d value / d q and d value / d a for a value with
            d/d share_k = cs[k] and d/d overall = cS."""
            dq = a * (cs[self.idx] / A[self.idx] + cS / At)
            da = (cs[self.idx] * (q - s[self.idx]) / A[self.idx]
                  + cS * (q - S) / At)
            return dq, da

        # Right share: overall up, and a push for states under target.
        ind, gind = soft_inside(T, self.rect, tau)
        g, G = shares(ind)
        z = (MIN_TARGET - g) / k
        mu = wt["min"]
        val = -wt["right"] * G + mu * (np.logaddexp(0, z) * k).sum()
        dq, da = back_share(ind, g, G, -mu * sigmoid(z), -wt["right"])
        gT = dq[:, None] * gind
        # Wrong share: the soft count of other states' rectangles each
        # sample lies in, overall down, and a push for the worst states.
        wrong = np.zeros(len(T))
        gwrong = np.zeros_like(T)
        for sel, rect in self.others:
            i2, g2 = soft_inside(T[sel], rect, tau)
            wrong[sel] += i2
            gwrong[sel] += g2
        wv, W = shares(wrong)
        z = (wv - WRONG_TARGET) / k
        nu = wt["wrong_max"]
        val += wt["wrong"] * W + nu * (np.logaddexp(0, z) * k).sum()
        dq2, da2 = back_share(wrong, wv, W, nu * sigmoid(z), wt["wrong"])
        gT += dq2[:, None] * gwrong
        da += da2
        gJ = (da * self.w)[:, None] * cof
        # Shapes: within each state the whole map (warp after the plain
        # fit) stays close to one uniform scale, no shear, no turn.
        M = J * self.aspect
        sk = np.bincount(self.idx, (M[:, 0] + M[:, 3]) / 2,
                         self.nstate) / self.nper
        e = M.copy()
        e[:, 0] -= sk[self.idx]
        e[:, 3] -= sk[self.idx]
        norm = wt["rigid"] * self.rigid_w[self.idx] / (
            self.nstate * self.nper[self.idx] * sk[self.idx] ** 2)
        val += (norm * (e ** 2).sum(1)).sum()
        gJ += (2 * norm)[:, None] * e * self.aspect

        # Cores well inside their rectangles.
        sel = self.core
        sd, gsd = inside_depth(T[sel], self.rect[sel])
        margin = np.minimum(2.0, 0.3 * np.minimum(
            self.rect[sel, 1] - self.rect[sel, 0],
            self.rect[sel, 3] - self.rect[sel, 2]))
        short = np.maximum(margin - sd, 0)
        ncore = np.bincount(self.idx[sel], minlength=self.nstate)
        per = 1.0 / ncore[self.idx[sel]]
        val += wt["core"] * (per * short ** 2).sum()
        gT[sel] += (wt["core"] * per * -2 * short)[:, None] * gsd
        gcx, gcy = self.back(self.B, self.Bx, self.By, gT, gJ)

        for (pa, sid, Ma) in self.anchors:
            Ta = pa + np.array([Ma @ cx, Ma @ cy]).ravel()
            ra = rect_array([sid])
            sd, gsd = inside_depth(Ta[None], ra)
            mg = min(2.5, 0.35 * min(ra[0, 1] - ra[0, 0],
                                     ra[0, 3] - ra[0, 2]))
            s = max(mg - sd[0], 0)
            val += wt["anchor"] * s * s
            gg = wt["anchor"] * -2 * s * gsd[0]
            gcx = gcx + Ma.T.toarray().ravel() * gg[0]
            gcy = gcy + Ma.T.toarray().ravel() * gg[1]

        # Fold-free, bounded stretch over the whole window.
        Jq = self.jac(self.Qx, self.Qy, cx, cy)
        dq = Jq[:, 0] * Jq[:, 3] - Jq[:, 1] * Jq[:, 2]
        cq = np.stack([Jq[:, 3], -Jq[:, 2], -Jq[:, 1], Jq[:, 0]], 1)
        S = (Jq ** 2).sum(1)
        R = np.sqrt(np.maximum(S * S - 4 * dq * dq, 0) + 1e-9)
        s1sq = (S + R) / 2
        ds1sq = Jq + (S[:, None] * Jq - 2 * dq[:, None] * cq) / R[:, None]
        ls1 = 0.5 * np.log(s1sq)
        dls1 = ds1sq / (2 * s1sq[:, None])
        dpos = np.maximum(dq, 1e-3)
        ldet = np.log(dpos)
        dldet = np.where((dq > 1e-3)[:, None], cq / dpos[:, None], 0)
        ls2 = ldet - ls1
        lim = np.log(MAX_STRETCH)
        nq = len(dq)
        rho = wt["stretch"] / nq
        e1 = np.maximum(ls1 - lim, 0)
        e2 = np.maximum(-ls2 - lim, 0)
        # Mean excess over the window plus every point's own excess, so
        # that a few badly stretched spots cannot hide in the mean.
        rho = rho + wt["hard"]
        val += rho * (e1 ** 2 + e2 ** 2).sum()
        gJq = rho * (2 * e1[:, None] * dls1
                     - 2 * e2[:, None] * (dldet - dls1))
        fold = np.maximum(0.35 - dq, 0)
        val += 50 * rho * (fold ** 2).sum()
        gJq += 50 * rho * (-2 * fold)[:, None] * cq
        # Mild preference for equal stretch in all directions.
        an = ls1 - ls2
        val += wt["shape"] / nq * (an ** 2).sum()
        gJq += (wt["shape"] / nq * 2 * an)[:, None] * (2 * dls1 - dldet)
        qx, qy = self.back(None, self.Qx, self.Qy, None, gJq)
        gcx += qx
        gcy += qy

        lx, ly = self.L @ cx, self.L @ cy
        bw = wt["bend"] / K
        val += bw * (lx @ lx + ly @ ly)
        gcx += 2 * bw * (self.L.T @ lx)
        gcy += 2 * bw * (self.L.T @ ly)
        return val, np.concatenate([gcx, gcy])


def evaluate(warp, states):
    """Click figures and shape IoU of the warped states (each state's
    pixels at least half covered)."""
    polys = mapgeom.warped_states(warp, states)
    masks = mapgeom.state_masks(polys)
    tot, rows = measure.agreement(masks)
    for r in rows:
        r["iou"] = figures.shape_iou(masks[r["code"]], states[r["code"]])
    tot["iou"] = float(np.mean([r["iou"] for r in rows]))
    return (tot, rows), polys


def summary(tot, rows, rep):
    return ("right %.4f (lowest %.3f), wrong %.4f (highest %.3f), iou "
            "%.3f (lowest %.3f), deepest ok %d/26, stretch %.3f..%.3f" % (
                tot["agree"], min(r["agree"] for r in rows), tot["wrong"],
                max(r["wrong"] for r in rows), tot["iou"],
                min(r["iou"] for r in rows), sum(r["deep_ok"] for r in rows),
                rep["min_stretch"], rep["max_stretch"]))


def warp_report(warp):
    g = np.arange(0, WINDOW + 1e-9, 2.0)
    q = np.stack(np.meshgrid(g, g), -1).reshape(-1, 2)
    s1, s2, det = stretch(warp.jacobian_base(q))
    return {"max_stretch": float(s1.max()), "min_stretch": float(s2.min()),
            "max_ratio": float((s1 / s2).max()), "min_det": float(det.min())}


def log_fit(path, out, weights, init, tot, rows, rep):
    with open(path, "a", encoding="utf-8") as f:
        f.write(json.dumps({
            "out": out, "weights": weights, "init": init,
            "right": tot["agree"], "wrong": tot["wrong"], "iou": tot["iou"],
            "right_min": min(r["agree"] for r in rows),
            "wrong_max": max(r["wrong"] for r in rows),
            "iou_min": min(r["iou"] for r in rows),
            "deep": sum(r["deep_ok"] for r in rows),
            "stretch": rep["max_stretch"], "min_stretch": rep["min_stretch"],
            "min_det": rep["min_det"]}) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(HERE, "warp.json"))
    ap.add_argument("--init", help="warp.json to start from (same grid)")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--step", type=float, default=SAMPLE_STEP,
                    help="spacing of the area samples, base pixels")
    ap.add_argument("--weights", default="{}",
                    help="JSON object overriding objective weights")
    ap.add_argument("--log", help="append the fit's figures (JSON) here")
    ap.add_argument("--walk", action="store_true",
                    help="walk along the best shapes that keep the click "
                    "goals: each round strengthens the shapes or clicks")
    args = ap.parse_args()
    t0 = time.time()

    states = geodata.projected_states()
    if args.init:
        warp = Warp.load(args.init)
        affine, grid = warp.affine.ravel(), warp.grid
        c = np.concatenate([warp.dx, warp.dy])
        step_merc = args.step / affine[0]
        samples = Samples(states, step_merc)
    else:
        allb = np.array([g.bounds for g in states.values()])
        mx0, my0 = allb[:, 0].min(), allb[:, 1].min()
        mx1, my1 = allb[:, 2].max(), allb[:, 3].max()
        # Start from the box of the rectangles.
        sx = (579 - 14) / (mx1 - mx0)
        sy = (600 - 10) / (my1 - my0)
        init = [sx, sy, 14 - sx * mx0, 10 - sy * my0]
        samples = Samples(states, args.step / sx)
        pa = fit_affine(samples, init)
        affine = [pa[0], 0, pa[2], 0, pa[1], pa[3]]
        n = int(np.ceil((DOMAIN[1] - DOMAIN[0]) / SPACING)) + 3
        grid = Grid((DOMAIN[0] - SPACING, DOMAIN[0] - SPACING), SPACING, n,
                    n)
        c = np.zeros(2 * grid.size)
    print("samples: %d" % len(samples.labels))
    warp = Warp(affine, grid, c[:grid.size], c[grid.size:])
    (tot, rows), _ = evaluate(warp, states)
    print("start: " + summary(tot, rows, warp_report(warp)))

    weights = {"min": 0.04, "core": 0.02, "anchor": 0.05, "stretch": 40.0,
               "shape": 0.003, "bend": 0.006, "right": 1.0, "wrong": 1.0,
               "wrong_max": 0.2, "rigid": 0.05, "hard": 10.0, "boost": 1.0,
               "iou_floor": IOU_FLOOR}
    weights.update(json.loads(args.weights))
    prob = Problem(samples, warp, weights)
    schedule = [(6.0, 150), (3.0, 150), (1.5, 200), (0.75, 250)]
    if args.init:
        schedule = schedule[-2:]
    for rnd in range(args.rounds):
        for tau, iters in schedule if rnd == 0 else schedule[-2:]:
            res = optimize.minimize(prob, c, args=(tau,), jac=True,
                                    method="L-BFGS-B",
                                    options={"maxiter": iters,
                                             "ftol": 1e-12, "gtol": 1e-9})
            c = res.x
            if os.environ.get("FIT_VERBOSE"):
                print("  tau %.2f: %d iterations, objective %.5f, %.0f s"
                      % (tau, res.nit, res.fun, time.time() - t0))
        warp = Warp(affine, grid, c[:grid.size], c[grid.size:])
        (tot, rows), polys = evaluate(warp, states)
        rep = warp_report(warp)
        print("round %d: %s, %.0f s" % (rnd + 1, summary(tot, rows, rep),
                                         time.time() - t0))
        if args.log:
            # Every round is a fit of its own: keep it for the frontier.
            out = "%s.round%d.json" % (os.path.splitext(args.out)[0], rnd + 1)
            warp.save(out)
            log_fit(args.log, out, weights, args.init, tot, rows, rep)
        misses = [r for r in rows if not r["deep_ok"]]
        # States whose shapes stay far from the truth get a stronger
        # shape term in the next round; with --walk only while the click
        # goals hold (with a margin), else the click terms get stronger.
        poor = [r for r in rows if r["iou"] < weights["iou_floor"]]
        clicks_ok = (tot["agree"] >= 0.805
                     and min(r["agree"] for r in rows) >= 0.71
                     and tot["wrong"] <= 0.0140
                     and max(r["wrong"] for r in rows) <= 0.076
                     and rep["max_stretch"] <= 1.59)
        if args.walk and not clicks_ok:
            for key in ("min", "right", "wrong", "wrong_max"):
                weights[key] *= 1.5
            weights["hard"] *= 1.5
            poor = [None]
        elif weights["boost"] > 1:
            for r in poor:
                prob.rigid_w[r["id"] - 1] *= weights["boost"]
        if not misses and (not poor or weights["boost"] <= 1):
            break
        # Anchor the failing states' deepest points (pulled back to the
        # base space through the nearest sample) inside their rectangles.
        T = warp.apply_base(prob.p)
        for r in misses:
            sel = np.nonzero(prob.labels == r["id"])[0]
            dd = ((T[sel] - np.array(r["deepest"]) - 0.5) ** 2).sum(1)
            pa_ = prob.p[sel[np.argmin(dd)]]
            M, _, _ = grid.matrices(pa_[None])
            prob.anchors.append((pa_, r["id"], M))
    print(measure.table(tot, rows))
    print("iou: " + " ".join("%s %.2f" % (r["code"], r["iou"]) for r in rows))
    print("warp: max stretch %.3f, min stretch %.3f, max anisotropy %.3f, "
          "min det %.3f" % (rep["max_stretch"], rep["min_stretch"],
                            rep["max_ratio"], rep["min_det"]))
    warp.save(args.out)
    print("wrote %s in %.1f s" % (args.out, time.time() - t0))


if __name__ == "__main__":
    main()
