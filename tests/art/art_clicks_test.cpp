// Click fairness: a click on what the player sees of a state counts for that state, and a
// click on its deepest point always does.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "art_pictures.h"
#include "map_regions.h"
#include "state_catalogue.h"

namespace {

// Goals for the click areas, measured on the drawn pixels of the found pictures.
constexpr double kMaxWrongOverall = 0.015; // share scoring as another state
constexpr double kMaxWrongState = 0.08;
constexpr double kMinRightOverall = 0.80; // share scoring as the state itself
constexpr double kMinRightState = 0.70;

TEST_F(ArtTest, ClicksOnWhatThePlayerSeesCountForThatState) {
    long totalPixels = 0, totalRight = 0, totalWrong = 0;
    int deepOk = 0;
    std::printf("id code %-20s %7s %6s %6s %6s %10s %5s\n", "name", "pixels", "right", "wrong",
                "none", "deepest", "hit");
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        const Picture& pic = cachedPicture(e.picturePath);
        ASSERT_FALSE(pic.empty());
        const Mask m = shapeOf(pic);
        long pixels = 0, right = 0, wrong = 0;
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                if (m(x, y)) {
                    ++pixels;
                    const StateId hit = hitTestMap(x, y);
                    right += hit == id;
                    wrong += hit != id && hit != 0;
                }
            }
        }
        ASSERT_GT(pixels, 0);
        totalPixels += pixels;
        totalRight += right;
        totalWrong += wrong;

        // The deepest interior point(s): a click there must find the state.
        const std::vector<double> depth = depthSquared(m);
        const double deepest = *std::max_element(depth.begin(), depth.end());
        int firstX = -1, firstY = -1;
        bool allHit = true;
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                if (depth[static_cast<std::size_t>(y) * m.width + x] == deepest) {
                    if (firstX < 0) {
                        firstX = x;
                        firstY = y;
                    }
                    allHit = allHit && hitTestMap(x, y) == id;
                }
            }
        }
        deepOk += allHit;
        const double rightShare = double(right) / double(pixels);
        const double wrongShare = double(wrong) / double(pixels);
        std::printf("%2d %-4s %-20s %7ld %6.3f %6.3f %6.3f  (%3d,%3d) %5s\n", id, e.code, e.name,
                    pixels, rightShare, wrongShare, 1 - rightShare - wrongShare, firstX, firstY,
                    allHit ? "ok" : "MISS");
        EXPECT_TRUE(allHit) << "deepest point (" << firstX << "," << firstY << ") hits "
                            << hitTestMap(firstX, firstY);
        EXPECT_GE(rightShare, kMinRightState);
        EXPECT_LE(wrongShare, kMaxWrongState);
    }
    const double right = double(totalRight) / double(totalPixels);
    const double wrong = double(totalWrong) / double(totalPixels);
    std::printf("all states: right %.4f (goal >= %.2f), wrong %.4f (goal <= %.3f), deepest points "
                "%d/26\n",
                right, kMinRightOverall, wrong, kMaxWrongOverall, deepOk);
    EXPECT_GE(right, kMinRightOverall);
    EXPECT_LE(wrong, kMaxWrongOverall);
}

} // namespace
