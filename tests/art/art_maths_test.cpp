// The art tests' measuring against values known without it: distances worked out by hand and by
// brute force, and WCAG's published luminances and contrast ratios.
#include "art_maths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A mask from rows of text: '#' inside, '.' outside.
Mask maskOf(const std::vector<std::string>& rows) {
    Mask m{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
    for (const std::string& row : rows) {
        for (char c : row) {
            m.on.push_back(c == '#');
        }
    }
    return m;
}

double at(const std::vector<double>& depth, const Mask& m, int x, int y) {
    return depth[static_cast<std::size_t>(y) * m.width + x];
}

TEST(ArtMaths, DistanceAlongALineIsTheSquareOfTheStepsToTheNearestOutside) {
    const double in = 1e18;
    std::vector<double> d(7);
    distanceLine({0, in, in, in, in, in, 0}, d);
    EXPECT_EQ(d, (std::vector<double>{0, 1, 4, 9, 4, 1, 0}));
    // Outside points already carrying a cost (as after the first pass) take part as such.
    distanceLine({5, in, 0}, d = std::vector<double>(3));
    EXPECT_EQ(d, (std::vector<double>{4, 1, 0}));
}

TEST(ArtMaths, DepthInsideShapesOfKnownDepth) {
    // A lone pixel, and a bar one pixel thick: one step from outside everywhere.
    for (const auto& rows : {std::vector<std::string>{"#"}, std::vector<std::string>{"#####"}}) {
        const Mask m = maskOf(rows);
        const auto depth = depthSquared(m);
        EXPECT_TRUE(std::all_of(depth.begin(), depth.end(), [](double v) { return v == 1; }));
    }
    // A full 7x7 square (its edges touch the outside): 1 on the rim, 16 at the centre.
    const Mask square = maskOf(std::vector<std::string>(7, "#######"));
    const auto depth = depthSquared(square);
    EXPECT_EQ(at(depth, square, 0, 0), 1);
    EXPECT_EQ(at(depth, square, 3, 0), 1);
    EXPECT_EQ(at(depth, square, 1, 1), 4);
    EXPECT_EQ(at(depth, square, 2, 3), 9);
    EXPECT_EQ(at(depth, square, 3, 3), 16);
    // A hole in the middle: its neighbours are one step from it, a diagonal one 2.
    const Mask ring =
        maskOf({"#######", "#######", "#######", "###.###", "#######", "#######", "#######"});
    const auto around = depthSquared(ring);
    EXPECT_EQ(at(around, ring, 3, 3), 0);
    EXPECT_EQ(at(around, ring, 3, 2), 1);
    EXPECT_EQ(at(around, ring, 2, 2), 2);
    EXPECT_EQ(at(around, ring, 1, 1), 4);
}

TEST(ArtMaths, DepthMatchesTheNearestOutsidePixelFoundOneByOne) {
    const Mask m = maskOf({"..........", ".######...", ".#########", ".####.####", "#########.",
                           ".#######..", "...###....", "..........", ".##.......", ".##......#"});
    const auto depth = depthSquared(m);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            double nearest = 1e18;
            // Beyond the edges is outside too: look one pixel further all round.
            for (int oy = -1; oy <= m.height; ++oy) {
                for (int ox = -1; ox <= m.width; ++ox) {
                    if (!m(ox, oy)) {
                        nearest =
                            std::min(nearest, double((ox - x) * (ox - x) + (oy - y) * (oy - y)));
                    }
                }
            }
            EXPECT_EQ(at(depth, m, x, y), m(x, y) ? nearest : 0) << x << "," << y;
        }
    }
}

TEST(ArtMaths, LuminanceAndContrastAsWcagGivesThem) {
    EXPECT_DOUBLE_EQ(luminance(0, 0, 0), 0);
    EXPECT_NEAR(luminance(255, 255, 255), 1, 1e-12);
    // The channels' weights.
    EXPECT_NEAR(luminance(255, 0, 0), 0.2126, 1e-12);
    EXPECT_NEAR(luminance(0, 255, 0), 0.7152, 1e-12);
    EXPECT_NEAR(luminance(0, 0, 255), 0.0722, 1e-12);
    // The linear piece below 0.04045, and sRGB's mid grey.
    EXPECT_NEAR(luminance(10, 10, 10), 10 / 255.0 / 12.92, 1e-12);
    EXPECT_NEAR(luminance(128, 128, 128), 0.21586, 1e-5);

    EXPECT_NEAR(contrast(luminance(0, 0, 0), luminance(255, 255, 255)), 21, 1e-9);
    EXPECT_DOUBLE_EQ(contrast(0.3, 0.3), 1);
    // Either order; #777777 on white is WCAG's example just below 4.5:1.
    const double grey = luminance(0x77, 0x77, 0x77);
    EXPECT_DOUBLE_EQ(contrast(grey, 1), contrast(1, grey));
    EXPECT_NEAR(contrast(grey, 1), 4.48, 0.005);
    EXPECT_LT(contrast(grey, 1), 4.5);
    EXPECT_NEAR(contrast(luminance(0x76, 0x76, 0x76), 1), 4.54, 0.005);
}

} // namespace
