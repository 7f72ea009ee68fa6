// The font check's ink against Allegro's own drawing: each text of the game drawn with
// Allegro's TTF add-on from the drawn font where its screen draws it, in a window of memory,
// covers exactly the pixels the check placed it on, for the shipped font and each harmless
// font; and the shipped font's drawn font, without its programs, draws every text pixel for
// pixel as the file itself does. No display.
#include "font_check.h"
#include "font_files.h"
#include "game_texts.h"
#include "picture_files.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

class FontPlacement : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_font_addon());
        ASSERT_TRUE(al_init_ttf_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    }
};

// The box of the pixels Allegro inks, drawing the text white on a transparent window.
TextInk drawnInk(ALLEGRO_BITMAP* window, ALLEGRO_FONT* font, const PlacedText& text) {
    al_set_target_bitmap(window);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_draw_text(font, al_map_rgb(255, 255, 255), float(text.x), float(text.y), 0,
                 text.text.c_str());
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(window, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    TextInk ink{600, 600, 0, 0};
    for (int y = 0; y < 600; ++y) {
        const auto* row = static_cast<const unsigned char*>(region->data) + y * region->pitch;
        for (int x = 0; x < 600; ++x) {
            if (row[4 * x + 3] != 0) {
                ink = TextInk{std::min(ink.left, long(x)), std::min(ink.top, long(y)),
                              std::max(ink.right, long(x) + 1), std::max(ink.bottom, long(y) + 1)};
            }
        }
    }
    al_unlock_bitmap(window);
    return ink;
}

// The window's pixels after drawing the text white on transparent.
std::vector<unsigned char> drawnPixels(ALLEGRO_BITMAP* window, ALLEGRO_FONT* font,
                                       const PlacedText& text) {
    al_set_target_bitmap(window);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_draw_text(font, al_map_rgb(255, 255, 255), float(text.x), float(text.y), 0,
                 text.text.c_str());
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(window, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 600; ++y) {
        const auto* row = static_cast<const unsigned char*>(region->data) + y * region->pitch;
        pixels.insert(pixels.end(), row, row + 4 * 600);
    }
    al_unlock_bitmap(window);
    return pixels;
}

} // namespace

// The way the game keeps hinting programs from running is to leave them out of the font it
// hands Allegro: FreeType must draw that font as it draws the shipped file.
TEST_F(FontPlacement, TheDrawnFontDrawsEveryTextAsTheShippedFile) {
    if (shippedFont().empty()) {
        GTEST_SKIP() << "img/SHOWG.ttf is not built (tools/build-img)";
    }
    Bytes shipped = shippedFont();
    CheckedFont checked;
    ASSERT_EQ(checkFont(shipped.data(), shipped.size(), gameTextsAsDrawn(), 600, 600, &checked),
              FontVerdict::Sound);
    // A font of a few kilobytes: the shipped characters' outlines, metrics and kerning alone.
    EXPECT_LT(checked.drawn.size(), shipped.size() / 2);
    std::string drawnPath = temporaryFile(checked.drawn, "ttf");
    ALLEGRO_BITMAP* window = al_create_bitmap(600, 600);
    ASSERT_NE(window, nullptr);
    std::set<std::string> done;
    for (int size : {kSmallFontSize, kLargeFontSize}) {
        ALLEGRO_FONT* file = al_load_ttf_font("img/SHOWG.ttf", size, 0);
        ALLEGRO_FONT* drawn = al_load_ttf_font(drawnPath.c_str(), size, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(drawn, nullptr);
        for (const PlacedText& text : gameTextsAsDrawn()) {
            if (text.fontSize == size && done.insert(text.text).second) {
                SCOPED_TRACE(text.text);
                EXPECT_TRUE(drawnPixels(window, file, text) == drawnPixels(window, drawn, text));
            }
        }
        al_destroy_font(file);
        al_destroy_font(drawn);
    }
    al_destroy_bitmap(window);
    std::remove(drawnPath.c_str());
}

TEST_F(FontPlacement, TheCheckSeesTheInkWhereAllegroDrawsIt) {
    if (shippedFont().empty()) {
        GTEST_SKIP() << "img/SHOWG.ttf is not built (tools/build-img)";
    }
    std::vector<PlacedText> texts = gameTextsAsDrawn();
    ALLEGRO_BITMAP* window = al_create_bitmap(600, 600);
    ASSERT_NE(window, nullptr);
    for (const FontCase& font : kHarmlessFonts) {
        SCOPED_TRACE(font.what);
        Bytes bytes = font.make();
        CheckedFont checked;
        ASSERT_EQ(checkFont(bytes.data(), bytes.size(), texts, 600, 600, &checked),
                  FontVerdict::Sound);
        const std::vector<TextInk>& inks = checked.inks;
        // The font the game hands Allegro.
        std::string path = temporaryFile(checked.drawn, "ttf");
        std::map<int, ALLEGRO_FONT*> fonts;
        for (int size : {kSmallFontSize, kLargeFontSize}) {
            fonts[size] = al_load_ttf_font(path.c_str(), size, 0);
            ASSERT_NE(fonts[size], nullptr);
        }
        // Each text once at each x and in each size; a name's other lines only move it down.
        std::set<std::string> drawn;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const PlacedText& text = texts[i];
            std::string key =
                text.text + "@" + std::to_string(text.x) + "," + std::to_string(text.fontSize);
            if (!drawn.insert(key).second && text.y != 420) {
                continue;
            }
            SCOPED_TRACE(text.text + " at " + std::to_string(text.y));
            TextInk ink = drawnInk(window, fonts[text.fontSize], text);
            EXPECT_EQ(ink.left, inks[i].left);
            EXPECT_EQ(ink.top, inks[i].top);
            EXPECT_EQ(ink.right, inks[i].right);
            EXPECT_EQ(ink.bottom, inks[i].bottom);
        }
        for (auto& [size, loaded] : fonts) {
            al_destroy_font(loaded);
        }
        std::remove(path.c_str());
    }
    al_destroy_bitmap(window);
}
