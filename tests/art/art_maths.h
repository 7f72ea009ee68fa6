// The measuring the art tests do on pictures, apart from the pictures themselves: how deep a
// pixel lies inside a shape (an exact Euclidean distance transform), and how far two colours
// stand apart in light (WCAG relative luminance and contrast ratio).
#pragma once

#include <vector>

// A shape in pixels, row by row; everything beyond its edges is outside.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<bool> on;

    bool operator()(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               on[static_cast<std::size_t>(y) * width + x];
    }
};

// Exact squared Euclidean distance transform along one line: d[q] = min over p of
// (q - p)^2 + f[p] (the lower envelope of parabolas). f holds 0 outside and a huge value inside.
void distanceLine(const std::vector<double>& f, std::vector<double>& d);

// Squared distance from each pixel of the shape to the nearest pixel outside it (0 outside);
// everything beyond the mask's edges counts as outside. Indexed like the mask.
std::vector<double> depthSquared(const Mask& m);

// WCAG relative luminance of an 8-bit sRGB colour: 0 for black, 1 for white.
double luminance(double r, double g, double b);

// WCAG contrast ratio of two relative luminances, from 1 (the same) to 21 (black on white).
double contrast(double la, double lb);
