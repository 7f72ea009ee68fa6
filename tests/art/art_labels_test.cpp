// The names on the missed pictures: every missed state is named, on no other state nor under
// a panel, and its name stands out from what lies around it on the lose screen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "art_pictures.h"
#include "game_files.h"
#include "state_catalogue.h"

namespace {

// The letters of a label: white pixels of the red picture (no fill or plate is that light).
bool isLetter(const Picture& red, int x, int y) {
    if (red.alpha(x, y) < 250) {
        return false;
    }
    const std::uint8_t* p = red.at(x, y);
    return std::min({p[0], p[1], p[2]}) >= 200;
}

TEST_F(ArtTest, EveryMissedStateIsNamedWithoutCoveringAnother) {
    // Pixels of any state's picture, and of the panels drawn over the map on the lose screen.
    std::vector<int> stateOwner(kWindow * kWindow, 0);
    for (StateId id = 1; id <= kStateCount; ++id) {
        const Picture& found = cachedPicture(stateEntry(id).picturePath);
        for (int y = 0; y < found.height; ++y) {
            for (int x = 0; x < found.width; ++x) {
                if (found.alpha(x, y) > 0) {
                    stateOwner[y * kWindow + x] = id;
                }
            }
        }
    }
    const Picture& lose = cachedPicture(kLosePicturePath);
    const Picture& bar = cachedPicture(kInfoBarPicturePath);
    const Picture& map = cachedPicture(kMapPicturePath);
    ASSERT_FALSE(lose.empty());
    ASSERT_FALSE(bar.empty());
    ASSERT_FALSE(map.empty());

    std::vector<int> labelOwner(kWindow * kWindow, 0);
    double worstContrast = 1e9;
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        const Picture& found = cachedPicture(e.picturePath);
        const Picture& red = cachedPicture(e.redPicturePath);
        ASSERT_FALSE(red.empty());
        long letters = 0, onOther = 0, underPanel = 0, clash = 0;
        for (int y = 0; y < red.height; ++y) {
            for (int x = 0; x < red.width; ++x) {
                const bool beyond = red.alpha(x, y) > 0 && found.alpha(x, y) == 0;
                const bool letter = isLetter(red, x, y);
                if (!beyond && !letter) {
                    continue;
                }
                const int i = y * kWindow + x;
                letters += letter;
                // Beyond its own shape a label lies where no state is drawn.
                onOther += beyond && stateOwner[i] != 0;
                underPanel += lose.alpha(x, y) > 0 || bar.alpha(x, y) > 0;
                clash += labelOwner[i] != 0 && labelOwner[i] != id;
                labelOwner[i] = id;
            }
        }
        EXPECT_GT(letters, 0) << "the missed picture carries no name";
        EXPECT_EQ(onOther, 0) << "label pixels on another state";
        EXPECT_EQ(underPanel, 0) << "label pixels under the lose screen's panels";
        EXPECT_EQ(clash, 0) << "label pixels shared with another state's label";

        // Contrast of the letters against what lies around them on the lose screen, three to four
        // pixels from their solid core (past the soft edge of the letters): the brightest 5 % of
        // it counts.
        Screen screen(215, 0, 0);
        screen.draw(map);
        screen.draw(red);
        double letterLum = 0;
        long core = 0;
        int x0 = kWindow, y0 = kWindow, x1 = -1, y1 = -1;
        for (int y = 0; y < red.height; ++y) {
            for (int x = 0; x < red.width; ++x) {
                if (isLetter(red, x, y)) {
                    letterLum += screen.lum(x, y);
                    ++core;
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        constexpr int kReach = 4;
        std::vector<double> around;
        for (int y = std::max(y0 - kReach, 0); y <= std::min(y1 + kReach, kWindow - 1); ++y) {
            for (int x = std::max(x0 - kReach, 0); x <= std::min(x1 + kReach, kWindow - 1); ++x) {
                int nearest = kReach + 1;
                for (int dy = -kReach; dy <= kReach; ++dy) {
                    for (int dx = -kReach; dx <= kReach; ++dx) {
                        if (isLetter(red, x + dx, y + dy)) {
                            nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
                        }
                    }
                }
                if (nearest >= 3 && nearest <= kReach) {
                    around.push_back(screen.lum(x, y));
                }
            }
        }
        ASSERT_GT(core, 0);
        ASSERT_FALSE(around.empty());
        std::sort(around.begin(), around.end());
        const double ground = around[static_cast<std::size_t>(0.95 * (around.size() - 1))];
        const double c = contrast(letterLum / core, ground);
        worstContrast = std::min(worstContrast, c);
        EXPECT_GE(c, 4.5) << "the label does not stand out";
    }
    std::printf("labels: lowest contrast %.1f:1\n", worstContrast);
}

} // namespace
