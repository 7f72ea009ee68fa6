/*
 * Measures pictures as numbers. distanceLine solves the distance problem along one line, and
 * depthSquared makes it two-dimensional by running it down every column and then along every row
 * of the columns' results. luminance and contrast are separate: the first turns a colour into
 * light, the second compares two such lights.
 */
#include "art_maths.h"

#include <algorithm>
#include <cmath>
#include <limits>

void distanceLine(const std::vector<double>& f, std::vector<double>& d) {
    const int n = static_cast<int>(f.size());
    std::vector<int> v(n);
    std::vector<double> z(n + 1);
    auto meet = [&f](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
    };
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    for (int q = 1; q < n; ++q) {
        // With f = {5, 1e18, 0}, q = 2 meets q = 1 at about -5e17, left of where that one starts,
        // so it is dropped; against q = 0 the meeting is (4 - 5) / 4 = -0.25.
        double s = meet(q, v[k]);
        // Stops at k = 0 at the latest, since a finite s is never <= minus infinity.
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) {
            ++k;
        }
        const double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

std::vector<double> depthSquared(const Mask& m) {
    // One pixel of outside all round, so that the edges count as outside.
    const int w = m.width + 2;
    const int h = m.height + 2;
    // Huge but finite: with a true infinity, meet would subtract infinity from infinity and get
    // NaN.
    const double inf = 1e18;
    std::vector<double> grid(static_cast<std::size_t>(w) * h, 0.0);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            grid[static_cast<std::size_t>(y + 1) * w + x + 1] = m(x, y) ? inf : 0.0;
        }
    }
    std::vector<double> f, d;
    f.resize(h);
    d.resize(h);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            f[y] = grid[static_cast<std::size_t>(y) * w + x];
        }
        distanceLine(f, d);
        for (int y = 0; y < h; ++y) {
            grid[static_cast<std::size_t>(y) * w + x] = d[y];
        }
    }
    f.resize(w);
    d.resize(w);
    // Needs the finished columns: their squared vertical distances are the costs to which this
    // pass adds squared horizontal steps.
    for (int y = 0; y < h; ++y) {
        std::copy(&grid[static_cast<std::size_t>(y) * w],
                  &grid[static_cast<std::size_t>(y) * w] + w, f.begin());
        distanceLine(f, d);
        std::copy(d.begin(), d.end(), &grid[static_cast<std::size_t>(y) * w]);
    }
    std::vector<double> out(static_cast<std::size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            out[static_cast<std::size_t>(y) * m.width + x] =
                grid[static_cast<std::size_t>(y + 1) * w + x + 1];
        }
    }
    return out;
}

double luminance(double r, double g, double b) {
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

double contrast(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
