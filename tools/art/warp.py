"""The map's warp: Mercator -> base affine -> smooth cubic B-spline
displacement, taking the projected states to window pixels.

A point m (Mercator) goes to p = A m + b (the plain fit), then to
T(p) = p + D(p), where D is a uniform cubic B-spline over a grid of
control displacements. The fitted values live in warp.json.
"""

import json

import numpy as np
from scipy import sparse


def _basis(t):
    """Cubic B-spline weights and their derivatives for t in [0, 1)."""
    t2 = t * t
    t3 = t2 * t
    w = np.stack([(1 - t) ** 3 / 6,
                  (3 * t3 - 6 * t2 + 4) / 6,
                  (-3 * t3 + 3 * t2 + 3 * t + 1) / 6,
                  t3 / 6], axis=-1)
    dw = np.stack([-(1 - t) ** 2 / 2,
                   (3 * t2 - 4 * t) / 2,
                   (-3 * t2 + 2 * t + 1) / 2,
                   t2 / 2], axis=-1)
    return w, dw


class Grid:
    """Control lattice: node (i, j) sits at origin + (i, j) * spacing."""

    def __init__(self, origin, spacing, nx, ny):
        self.origin = np.asarray(origin, dtype=float)
        self.spacing = float(spacing)
        self.nx = int(nx)
        self.ny = int(ny)

    @property
    def size(self):
        return self.nx * self.ny

    def _cell(self, pts, axis, n):
        u = (pts[:, axis] - self.origin[axis]) / self.spacing
        # Clamp so that the four nodes used are inside the lattice: beyond
        # it the displacement just stays as at the lattice's edge.
        u = np.clip(u, 1.0, n - 2.0 - 1e-9)
        i = np.floor(u).astype(np.int64)
        return i - 1, u - i

    def matrices(self, pts):
        """Sparse (N x size) matrices giving D, dD/dx and dD/dy at pts
        from the node values (one coordinate at a time)."""
        pts = np.asarray(pts, dtype=float)
        n = len(pts)
        ix, tx = self._cell(pts, 0, self.nx)
        iy, ty = self._cell(pts, 1, self.ny)
        wx, dwx = _basis(tx)
        wy, dwy = _basis(ty)
        h = self.spacing
        rows = np.repeat(np.arange(n), 16)
        cols = ((iy[:, None, None] + np.arange(4)[:, None]) * self.nx
                + ix[:, None, None] + np.arange(4)[None, :]).reshape(n, 16)
        val = (wy[:, :, None] * wx[:, None, :]).reshape(n, 16)
        valx = (wy[:, :, None] * dwx[:, None, :]).reshape(n, 16) / h
        valy = (dwy[:, :, None] * wx[:, None, :]).reshape(n, 16) / h
        shape = (n, self.size)
        cols = cols.ravel()

        def make(v):
            return sparse.csr_matrix((v.ravel(), (rows, cols)), shape=shape)

        return make(val), make(valx), make(valy)


class Warp:
    def __init__(self, affine, grid, dx, dy):
        self.affine = np.asarray(affine, dtype=float).reshape(2, 3)
        self.grid = grid
        self.dx = np.asarray(dx, dtype=float).ravel()
        self.dy = np.asarray(dy, dtype=float).ravel()

    def base(self, merc):
        merc = np.asarray(merc, dtype=float)
        return merc @ self.affine[:, :2].T + self.affine[:, 2]

    def apply_base(self, p):
        """Window position of base-space points p."""
        B, _, _ = self.grid.matrices(p)
        return np.stack([p[:, 0] + B @ self.dx, p[:, 1] + B @ self.dy], 1)

    def __call__(self, merc):
        return self.apply_base(self.base(merc))

    def jacobian_base(self, p):
        """Jacobians (N x 2 x 2) of T at base-space points p."""
        _, Bx, By = self.grid.matrices(p)
        J = np.empty((len(p), 2, 2))
        J[:, 0, 0] = 1 + Bx @ self.dx
        J[:, 0, 1] = By @ self.dx
        J[:, 1, 0] = Bx @ self.dy
        J[:, 1, 1] = 1 + By @ self.dy
        return J

    def to_json(self):
        g = self.grid
        return {
            "about": "Quivara map warp: window = T(A * mercator + b), "
                     "T = identity + cubic B-spline displacement",
            "affine": [round(v, 9) for v in self.affine.ravel()],
            "grid": {"origin": [float(v) for v in g.origin],
                     "spacing": g.spacing, "nx": g.nx, "ny": g.ny},
            "dx": [round(float(v), 4) for v in self.dx],
            "dy": [round(float(v), 4) for v in self.dy],
        }

    @staticmethod
    def from_json(d):
        g = d["grid"]
        grid = Grid(g["origin"], g["spacing"], g["nx"], g["ny"])
        return Warp(d["affine"], grid, d["dx"], d["dy"])

    def save(self, path):
        with open(path, "w", encoding="utf-8") as f:
            json.dump(self.to_json(), f, separators=(",", ":"))
            f.write("\n")

    @staticmethod
    def load(path):
        with open(path, encoding="utf-8") as f:
            return Warp.from_json(json.load(f))


def stretch(J):
    """Largest and smallest singular values of 2x2 Jacobians."""
    S = (J ** 2).sum(axis=(1, 2))
    det = J[:, 0, 0] * J[:, 1, 1] - J[:, 0, 1] * J[:, 1, 0]
    R = np.sqrt(np.maximum(S * S - 4 * det * det, 0))
    s1 = np.sqrt((S + R) / 2)
    s2 = det / np.maximum(s1, 1e-12)
    return s1, s2, det
