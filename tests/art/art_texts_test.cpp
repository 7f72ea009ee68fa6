// The game's fixed texts in its font: each fits the window, the counters stay on the info bar's
// opaque panel, and each text reads against what is drawn under it.
#include <allegro5/allegro_font.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "art_pictures.h"
#include "game_files.h"
#include "state_catalogue.h"

namespace {

// Uses the advance width from the x where each text starts. The right end may be at most 600 - 8 =
// 592, so a state name at x = 100 has 492 pixels.
TEST_F(ArtTest, EveryFixedTextFitsTheWindow) {
    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    ASSERT_NE(fonts.large, nullptr);
    constexpr int kMargin = 8;
    struct TextCase {
        std::string text;
        bool large;
        int x;
    };
    std::vector<TextCase> cases = {
        {"Clique para jogar!", false, 185},
        {"A lista de estados para memorizar eh:", false, 50},
        {"Clique para continuar", false, 150},
        {"Clique para jogar novamente!", false, 113},
    };
    for (StateId id = 1; id <= kStateCount; ++id) {
        cases.push_back({stateName(id), true, 100});
    }
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        const int width = al_get_text_width(c.large ? fonts.large : fonts.small, c.text.c_str());
        // A width of 0 would pass the fit check below without anything having been measured.
        EXPECT_GT(width, 0);
        EXPECT_LE(c.x + width, kWindow - kMargin);
    }
}

TEST_F(ArtTest, CountersStayOnTheInfoBarsOpaquePanel) {
    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    const Picture& bar = cachedPicture(kInfoBarPicturePath);
    ASSERT_FALSE(bar.empty());
    constexpr int kX = 113;
    // The full line height, not just the digits' ink, sets how many rows of the panel are checked.
    const int lineHeight = al_get_font_line_height(fonts.small);
    for (int row : {465, 501}) {
        SCOPED_TRACE(row);
        // The panel must be fully opaque from x = 113 on, over the whole line, so that drawing
        // the bar again erases the old number.
        int panelEnd = kWindow;
        // The row that ends soonest decides. A row that is not opaque at x = 113, or lies below
        // the picture, gives 113, and then every number fails.
        for (int y = row; y < row + lineHeight; ++y) {
            int x = kX;
            while (x < bar.width && bar.alpha(x, y) == 255) {
                ++x;
            }
            panelEnd = std::min(panelEnd, x);
        }
        for (int n = 0; n <= 5; ++n) {
            const std::string digits = std::to_string(n);
            // Keeps 4 pixels spare: with a panel ending at 200, a number may be at most 82 wide,
            // as 113 + 82 + 4 = 199.
            EXPECT_LT(kX + al_get_text_width(fonts.small, digits.c_str()) + 4, panelEnd)
                << "number " << n;
        }
    }
}

// Rebuilds each background without its text, then compares the text's colour with every background
// pixel in the box its ink would cover. The texts themselves are never drawn, so smoothed glyph
// edges play no part.
TEST_F(ArtTest, EveryFixedTextReadsAgainstWhatIsUnderIt) {
    Fonts fonts;
    ASSERT_NE(fonts.small, nullptr);
    ASSERT_NE(fonts.large, nullptr);
    const Picture& start = cachedPicture(kStartPicturePath);
    const Picture& top = cachedPicture(kTopBarPicturePath);
    const Picture& scroll = cachedPicture(kScrollPicturePath);
    const Picture& map = cachedPicture(kMapPicturePath);
    const Picture& bar = cachedPicture(kInfoBarPicturePath);
    const Picture& win = cachedPicture(kWinPicturePath);
    const Picture& lose = cachedPicture(kLosePicturePath);
    for (const Picture* p : {&start, &top, &scroll, &map, &bar, &win, &lose}) {
        ASSERT_FALSE(p->empty());
    }
    // The order of the draws matters: the top bar goes over the start picture, which itself sits
    // 20 pixels down.
    Screen startScreen(0, 153, 0);
    startScreen.draw(start, 0, 20);
    startScreen.draw(top);
    Screen memorise(215, 0, 0);
    memorise.draw(scroll);
    Screen playing(215, 0, 0);
    playing.draw(map);
    playing.draw(bar);
    // The end prompt lies over the bottom of the map, where Rio Grande do Sul may be lit or red.
    std::vector<Screen> ends;
    // Two end pictures over three states of the map make six backgrounds. Each starts from its own
    // copy of playing, so no layer carries over into the next.
    for (const Picture* over : {&win, &lose}) {
        for (const char* state : {"", "img/estados/RS.png", "img/estadosRed/RS.png"}) {
            Screen s = playing;
            if (*state != '\0') {
                s.draw(cachedPicture(state));
            }
            s.draw(*over);
            ends.push_back(s);
        }
    }
    struct TextCase {
        std::string text;
        bool large;
        int x, y;
        std::uint8_t r, g, b;
        const Screen* under;
    };
    const std::uint8_t white = 255;
    std::vector<TextCase> cases = {
        {"Clique para jogar!", false, 185, 20, 255, 204, 51, &startScreen},
        {"A lista de estados para memorizar eh:", false, 50, 20, white, white, white, &memorise},
        {"Clique para continuar", false, 150, 500, white, white, white, &memorise},
    };
    // Any state may be tried in any slot, so each name is measured at all five heights: 100, 180,
    // 260, 340 and 420.
    for (StateId id = 1; id <= kStateCount; ++id) {
        for (int slot = 0; slot < 5; ++slot) {
            cases.push_back({stateName(id), true, 100, 100 + 80 * slot, 102, 0, 0, &memorise});
        }
    }
    for (int n = 0; n <= 5; ++n) {
        cases.push_back({std::to_string(n), false, 113, 465, white, white, white, &playing});
        cases.push_back({std::to_string(n), false, 113, 501, white, white, white, &playing});
    }
    // Has to loop by reference and run after ends is complete: the cases keep pointers to its
    // elements, which a later push_back could move.
    for (const Screen& s : ends) {
        cases.push_back({"Clique para jogar novamente!", false, 113, 565, white, white, white, &s});
    }
    double worst = 1e9;
    std::string worstText;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        ALLEGRO_FONT* font = c.large ? fonts.large : fonts.small;
        int bx, by, bw, bh;
        // Gives the ink box as an offset from the drawing point, so bx and by must be added to the
        // text's position.
        al_get_text_dimensions(font, c.text.c_str(), &bx, &by, &bw, &bh);
        const double textLum = luminance(c.r, c.g, c.b);
        std::vector<double> ratios;
        // Clipped to the window because lum does not check its coordinates. A text wholly past the
        // right or bottom edge leaves no ratios and fails the assertion below.
        for (int y = c.y + by; y < c.y + by + bh && y < kWindow; ++y) {
            for (int x = c.x + bx; x < c.x + bx + bw && x < kWindow; ++x) {
                ratios.push_back(contrast(textLum, c.under->lum(x, y)));
            }
        }
        ASSERT_FALSE(ratios.empty());
        // Ascending, so the index counts up from the poorest contrast. With 1000 pixels it is 0.05
        // * 999 = 49.95, cut to 49: the 50th lowest, so a few stray pixels do not decide the
        // result.
        std::sort(ratios.begin(), ratios.end());
        // The worst 5 % of the pixels under the text's ink box.
        const double ratio = ratios[static_cast<std::size_t>(0.05 * (ratios.size() - 1))];
        // Only for the line printed at the end. The start value of 1e9 is far above the highest
        // possible ratio, 21, so the first case replaces it.
        if (ratio < worst) {
            worst = ratio;
            worstText = c.text;
        }
        // WCAG's AA minimum for normal text, applied here to the 40 px names as well.
        EXPECT_GE(ratio, 4.5);
    }
    std::printf("fixed texts: lowest contrast %.1f:1 (\"%s\")\n", worst, worstText.c_str());
}

} // namespace
