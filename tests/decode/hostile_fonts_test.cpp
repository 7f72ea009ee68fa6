// Hostile fonts, made here from the shipped one: the game's check refuses each before Allegro
// is given it, and lets the shipped font through. The characters checked are those of every
// text the game draws.
#include "font_check.h"
#include "game_texts.h"
#include "picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

// The shipped font, which every hostile font below is made from.
Bytes shippedFont() {
    std::ifstream in("img/SHOWG.ttf", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint16_t bigEndian16(const Bytes& bytes, std::size_t at) {
    return std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

// Where a table's entry lies in the font's table directory, or 0.
std::size_t tableEntry(const Bytes& font, const char* tag) {
    int tables = bigEndian16(font, 4);
    for (int i = 0; i < tables; ++i) {
        std::size_t entry = 12 + 16 * std::size_t(i);
        if (std::memcmp(font.data() + entry, tag, 4) == 0) {
            return entry;
        }
    }
    return 0;
}

std::size_t tableAt(const Bytes& font, const char* tag) {
    return bigEndian(font, tableEntry(font, tag) + 8);
}

std::size_t tableLength(const Bytes& font, const char* tag) {
    return bigEndian(font, tableEntry(font, tag) + 12);
}

Bytes withUnitsPerEm(int units) {
    Bytes font = shippedFont();
    std::size_t head = tableAt(font, "head");
    font[head + 18] = static_cast<unsigned char>(units >> 8);
    font[head + 19] = static_cast<unsigned char>(units);
    return font;
}

Bytes unitsPerEm16() {
    return withUnitsPerEm(16);
}

Bytes unitsPerEm62() {
    return withUnitsPerEm(62);
}

// Every offset of `loca` 0: every glyph is empty.
Bytes everyGlyphEmpty() {
    Bytes font = shippedFont();
    std::size_t loca = tableAt(font, "loca");
    std::fill(font.begin() + long(loca), font.begin() + long(loca + tableLength(font, "loca")), 0);
    return font;
}

Bytes glyfRandom() {
    Bytes font = shippedFont();
    std::size_t glyf = tableAt(font, "glyf");
    std::mt19937 random(25);
    for (std::size_t i = 0; i < tableLength(font, "glyf"); ++i) {
        font[glyf + i] = static_cast<unsigned char>(random());
    }
    return font;
}

Bytes cutAt(std::size_t size) {
    Bytes font = shippedFont();
    font.resize(size);
    return font;
}

Bytes cutAt3000() {
    return cutAt(3000);
}

Bytes cutAt20000() {
    return cutAt(20000);
}

// The table's entry taken out of the directory; the tables stay where they are.
Bytes without(const char* tag) {
    Bytes font = shippedFont();
    std::size_t entry = tableEntry(font, tag);
    int tables = bigEndian16(font, 4);
    std::size_t end = 12 + 16 * std::size_t(tables);
    std::copy(font.begin() + long(entry + 16), font.begin() + long(end),
              font.begin() + long(entry));
    std::fill(font.begin() + long(end - 16), font.begin() + long(end), 0);
    font[4] = static_cast<unsigned char>((tables - 1) >> 8);
    font[5] = static_cast<unsigned char>(tables - 1);
    return font;
}

Bytes withoutCmap() {
    return without("cmap");
}

Bytes withoutPost() {
    return without("post");
}

struct HostileFont {
    const char* what;
    Bytes (*make)();
};

const HostileFont kHostileFonts[] = {
    {"unitsPerEm 16", unitsPerEm16},
    {"unitsPerEm 62", unitsPerEm62},
    {"every glyph empty", everyGlyphEmpty},
    {"glyf random", glyfRandom},
    {"cut at 3,000 bytes", cutAt3000},
    {"cut at 20,000 bytes", cutAt20000},
    {"no cmap", withoutCmap},
    {"no post", withoutPost},
};

const int kFontSizes[] = {kSmallFontSize, kLargeFontSize};

bool fontDrawsTheGame(const Bytes& font) {
    return fontDrawsCharacters(font.data(), font.size(), gameTextCharacters(), kFontSizes, 2);
}

} // namespace

TEST(HostileFonts, TheShippedFontDrawsEveryTextOfTheGame) {
    Bytes font = shippedFont();
    if (font.empty()) {
        GTEST_SKIP() << "img/SHOWG.ttf is not built (tools/build-img)";
    }
    EXPECT_TRUE(fontDrawsTheGame(font));
    // An em four times smaller than the shipped one's still leaves every glyph well inside
    // the window.
    EXPECT_TRUE(fontDrawsTheGame(withUnitsPerEm(250)));
}

TEST(HostileFonts, AreRefused) {
    if (shippedFont().empty()) {
        GTEST_SKIP() << "img/SHOWG.ttf is not built (tools/build-img)";
    }
    for (const HostileFont& font : kHostileFonts) {
        SCOPED_TRACE(font.what);
        EXPECT_FALSE(fontDrawsTheGame(font.make()));
    }
}

// The characters come from the texts themselves: each text's, the names' and the digits'.
TEST(HostileFonts, TheCheckedCharactersAreThoseOfEveryText) {
    std::string characters = gameTextCharacters();
    for (std::string text :
         {std::string(kStartPrompt), std::string(kMemorizeHeading), std::string(kContinuePrompt),
          std::string(kPlayAgainPrompt), std::string("0123456789"),
          std::string("Rio Grande do Sul"), std::string("Amapa")}) {
        for (char character : text) {
            EXPECT_NE(characters.find(character), std::string::npos) << character << " of " << text;
        }
    }
    EXPECT_EQ(characters.find('!'), characters.rfind('!'));
}
