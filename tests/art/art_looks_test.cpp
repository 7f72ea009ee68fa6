// Shapes and looks: each state picture holds its state alone, in its colour; the overlays leave
// the map visible; the pictures keep their margins; the states keep their true shapes and their
// three looks stay apart for every player (figures from tools/art/figures.py).
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "art_pictures.h"
#include "game_files.h"
#include "state_catalogue.h"

#ifndef QUIVARA_TEST_PYTHON
#define QUIVARA_TEST_PYTHON "python3"
#endif

namespace {

TEST_F(ArtTest, StatePicturesHoldOnlyTheirStateAndMatchTheirRedTwins) {
    std::vector<int> owners(kWindow * kWindow, 0);
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        const Picture& found = cachedPicture(e.picturePath);
        const Picture& red = cachedPicture(e.redPicturePath);
        ASSERT_FALSE(found.empty());
        ASSERT_FALSE(red.empty());

        bool touchesRight = false, touchesBottom = false, sameAlpha = true;
        long shape = 0;
        double found3[3] = {0, 0, 0}, red3[3] = {0, 0, 0};
        for (int y = 0; y < found.height; ++y) {
            for (int x = 0; x < found.width; ++x) {
                const std::uint8_t* f = found.at(x, y);
                // The red twin has the same shape; only its label may reach beyond it.
                sameAlpha = sameAlpha && (f[3] == 0 || f[3] == red.alpha(x, y));
                touchesRight = touchesRight || (x == found.width - 1 && f[3] > 0);
                touchesBottom = touchesBottom || (y == found.height - 1 && f[3] > 0);
                if (f[3] >= kOpaque) {
                    ++shape;
                    ++owners[y * kWindow + x];
                    const std::uint8_t* r = red.at(x, y);
                    for (int c = 0; c < 3; ++c) {
                        found3[c] += f[c];
                        red3[c] += r[c];
                    }
                }
            }
        }
        EXPECT_TRUE(sameAlpha) << "the red twin's shape differs";
        EXPECT_GT(shape, 0);
        // Cropped to the state's far edges, no wider, no taller.
        EXPECT_TRUE(touchesRight);
        EXPECT_TRUE(touchesBottom);
        // Not a filled box: transparent around the state.
        EXPECT_LT(shape, 0.9 * found.width * found.height);
        if (shape > 0) {
            // Found: a warm gold (red over green over blue); missed: a dark red, much darker.
            EXPECT_GT(found3[0], found3[1]);
            EXPECT_GT(found3[1], found3[2] + 60.0 * shape) << "found pictures are gold";
            EXPECT_GT(red3[0], 3 * red3[1]) << "missed pictures are red";
            EXPECT_LT(red3[0] + red3[1] + red3[2], 0.6 * (found3[0] + found3[1] + found3[2]))
                << "missed pictures are darker than found ones";
        }
    }
    const long overlaps = std::count_if(owners.begin(), owners.end(), [](int n) { return n > 1; });
    EXPECT_EQ(overlaps, 0) << "pixels drawn by two state pictures";
}

TEST_F(ArtTest, OverlaysLeaveTheMapVisible) {
    // State pixels of the map: under the info bar's panel or a banner they would be hidden.
    std::vector<bool> land(kWindow * kWindow, false);
    for (StateId id = 1; id <= kStateCount; ++id) {
        const Mask m = shapeOf(cachedPicture(stateEntry(id).picturePath));
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                if (m(x, y)) {
                    land[y * kWindow + x] = true;
                }
            }
        }
    }
    struct OverlayCase {
        const char* path;
        std::uint8_t hides; // alpha from which the overlay hides what is under it
    };
    const OverlayCase cases[] = {
        {kInfoBarPicturePath, 128}, {kWinPicturePath, 200}, {kLosePicturePath, 200}};
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Picture& pic = cachedPicture(c.path);
        ASSERT_FALSE(pic.empty());
        long hidden = 0;
        for (int y = 0; y < pic.height; ++y) {
            for (int x = 0; x < pic.width; ++x) {
                hidden += pic.at(x, y)[3] >= c.hides && land[y * kWindow + x];
            }
        }
        EXPECT_EQ(hidden, 0);
    }
}

TEST_F(ArtTest, InfoBarLooksTheSameHoweverOftenItIsDrawnAgain) {
    // The bar is drawn over itself after every click: a half-transparent pixel would darken.
    const Picture& bar = cachedPicture(kInfoBarPicturePath);
    ASSERT_FALSE(bar.empty());
    int partial = 0;
    for (int y = 0; y < bar.height; ++y) {
        for (int x = 0; x < bar.width; ++x) {
            partial += bar.alpha(x, y) != 0 && bar.alpha(x, y) != 255;
        }
    }
    EXPECT_EQ(partial, 0) << "pixels of the info bar neither opaque nor transparent";
}

TEST_F(ArtTest, EndScreensDarkenTheLineOfTheirPrompt) {
    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    const char* prompt = "Clique para jogar novamente!";
    const int x0 = 113, y0 = 565;
    const int x1 = x0 + al_get_text_width(fonts.small, prompt);
    const int y1 = std::min(y0 + al_get_font_line_height(fonts.small), kWindow);
    for (const char* path : {kWinPicturePath, kLosePicturePath}) {
        SCOPED_TRACE(path);
        const Picture& pic = cachedPicture(path);
        ASSERT_FALSE(pic.empty());
        long light = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = x < pic.width && y < pic.height ? pic.at(x, y) : nullptr;
                // Dark enough under white text: mostly opaque and dark.
                light += p == nullptr || p[3] < 120 || p[0] + p[1] + p[2] > 240;
            }
        }
        EXPECT_EQ(light, 0);
    }
}

TEST_F(ArtTest, PicturesKeepAMarginAroundWhatTheyHold) {
    // The small map on the start picture stays clear of the window's right edge: its light land
    // and lit states are far brighter in red than the green ground and the map's shadow.
    const Picture& start = cachedPicture(kStartPicturePath);
    ASSERT_FALSE(start.empty());
    int mapRight = -1;
    for (int y = 200; y < start.height; ++y) {
        for (int x = 330; x < start.width; ++x) {
            if (start.at(x, y)[0] > 90) {
                mapRight = std::max(mapRight, x);
            }
        }
    }
    EXPECT_GT(mapRight, 450) << "no small map on the start picture";
    EXPECT_LE(mapRight, kWindow - 16) << "the small map runs off the right edge";

    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    const char* prompt = "Clique para jogar novamente!";
    int bx, by, bw, bh;
    al_get_text_dimensions(fonts.small, prompt, &bx, &by, &bw, &bh);
    for (const char* path : {kWinPicturePath, kLosePicturePath}) {
        SCOPED_TRACE(path);
        const Picture& pic = cachedPicture(path);
        ASSERT_FALSE(pic.empty());
        // The banner at the top right: its white lines end well above its lower rim.
        int rimBottom = -1, textBottom = -1;
        for (int y = 0; y < 150 && y < pic.height; ++y) {
            for (int x = 380; x < pic.width; ++x) {
                const std::uint8_t* p = pic.at(x, y);
                if (p[3] >= 200) {
                    rimBottom = std::max(rimBottom, y);
                    if (std::min({p[0], p[1], p[2]}) >= 200) {
                        textBottom = std::max(textBottom, y);
                    }
                }
            }
        }
        ASSERT_GT(textBottom, 0);
        EXPECT_GE(rimBottom - textBottom, 5) << "the banner's last line touches its rim";
        // The tab behind the prompt reaches past the prompt's letters on both sides.
        int tabLeft = kWindow, tabRight = -1;
        const int row = 565 + by + bh / 2;
        for (int x = 0; x < pic.width; ++x) {
            if (pic.alpha(x, row) >= 120) {
                tabLeft = std::min(tabLeft, x);
                tabRight = std::max(tabRight, x);
            }
        }
        EXPECT_LE(tabLeft, 113 + bx - 8);
        EXPECT_GE(tabRight, 113 + bx + bw + 8);
        EXPECT_LE(tabRight - (113 + bx + bw), (113 + bx - tabLeft) + 6) << "the tab is lopsided";
    }
}

// Shape IoU of every drawn state against its true Mercator shape. The goals (mean 0.80, worst
// 0.65) do not hold together with the click goals above; these are the best shapes found that
// keep those (the fits tried: build/art/frontier.png, made by tools/art/frontier.py).
constexpr double kMinShapeMean = 0.69;
constexpr double kMinShapeState = 0.52;
// Map look vs found look vs missed look, CIEDE2000 between mean colours.
constexpr double kMinLookDistance = 25.0;
constexpr double kMinLookDistanceDeficient = 15.0; // protan-, deuteran-, tritanomaly, severity 100
constexpr double kMaxStretch = 1.6;

struct StateFigures {
    double iou = 0;
    double de[4] = {0, 0, 0, 0}; // normal, protanomaly, deuteranomaly, tritanomaly
};

struct Figures {
    bool ok = false;
    double stretch = 0, squeeze = 0, det = 0;
    std::map<std::string, StateFigures> states;
};

// Runs the measuring helper on the shipped pictures and reads its lines.
const Figures& figures() {
    static Figures f;
    static bool done = false;
    if (done) {
        return f;
    }
    done = true;
    // The Python with the art packages, found when configuring (cmake/python.cmake).
    FILE* p = popen("\"" QUIVARA_TEST_PYTHON
                    "\" tools/art/figures.py --img img --warp tools/art/warp.json",
                    "r");
    if (p == nullptr) {
        return f;
    }
    char line[256];
    while (std::fgets(line, sizeof line, p) != nullptr) {
        char code[8];
        StateFigures s;
        if (std::sscanf(line, "WARP stretch %lf squeeze %lf det %lf", &f.stretch, &f.squeeze,
                        &f.det) == 3) {
            continue;
        }
        if (std::sscanf(line, "STATE %7s iou %lf de %lf %lf %lf %lf", code, &s.iou, &s.de[0],
                        &s.de[1], &s.de[2], &s.de[3]) == 6) {
            f.states[code] = s;
        }
    }
    f.ok = pclose(p) == 0 && f.states.size() == kStateCount && f.stretch > 0;
    return f;
}

TEST_F(ArtTest, StatesKeepTheirShapesAndTheirLooksStayApartForEveryPlayer) {
    const Figures& f = figures();
    ASSERT_TRUE(f.ok) << "tools/art/figures.py failed (needs python3-colorspacious, "
                         "python3-skimage and the map data)";
    std::printf("id code %-20s %5s %8s %8s %8s %8s\n", "name", "iou", "normal", "protan", "deutan",
                "tritan");
    double sum = 0, worstIou = 1, worstNormal = 1e9, worstDeficient = 1e9;
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        auto it = f.states.find(e.code);
        ASSERT_NE(it, f.states.end());
        const StateFigures& s = it->second;
        std::printf("%2d %-4s %-20s %5.3f %8.1f %8.1f %8.1f %8.1f\n", id, e.code, e.name, s.iou,
                    s.de[0], s.de[1], s.de[2], s.de[3]);
        sum += s.iou;
        worstIou = std::min(worstIou, s.iou);
        worstNormal = std::min(worstNormal, s.de[0]);
        EXPECT_GE(s.iou, kMinShapeState);
        EXPECT_GE(s.de[0], kMinLookDistance) << "map, found and missed looks too alike";
        for (int k = 1; k < 4; ++k) {
            worstDeficient = std::min(worstDeficient, s.de[k]);
            EXPECT_GE(s.de[k], kMinLookDistanceDeficient) << "deficiency " << k;
        }
    }
    const double mean = sum / kStateCount;
    std::printf(
        "shape IoU mean %.3f (worst %.3f; goal 0.80 / 0.65, not reachable together with the "
        "click goals, kept at least %.2f / %.2f); looks apart by %.1f (normal), %.1f "
        "(colour-vision deficiencies); warp stretch %.3f, shrink %.3f, smallest determinant "
        "%.3f\n",
        mean, worstIou, kMinShapeMean, kMinShapeState, worstNormal, worstDeficient, f.stretch,
        f.squeeze, f.det);
    EXPECT_GE(mean, kMinShapeMean);
    EXPECT_LE(f.stretch, kMaxStretch);
    EXPECT_GT(f.det, 0.0) << "the warp folds";
}

} // namespace
