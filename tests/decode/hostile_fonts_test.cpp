// Hostile fonts, made here from the shipped one: the game's check refuses each, by its own rule,
// before Allegro is given it, and lets the shipped font and harmless variants of it through.
// The texts checked are those the screens draw, where they draw them.
#include "font_check.h"
#include "font_files.h"
#include "game_texts.h"
#include "truetype_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

FontVerdict verdictOf(const Bytes& font, CheckedFont* checked = nullptr, int width = 600,
                      int height = 600) {
    return checkFont(font.data(), font.size(), gameTextsAsDrawn(), width, height, checked);
}

#define SKIP_WITHOUT_THE_SHIPPED_FONT()                                                            \
    if (shippedFont().empty()) {                                                                   \
        GTEST_SKIP() << "img/SHOWG.ttf is not built (tools/build-img)";                            \
    }

} // namespace

TEST(HostileFonts, AreRefusedEachByItsRule) {
    SKIP_WITHOUT_THE_SHIPPED_FONT();
    for (const FontCase& font : kHostileFonts) {
        SCOPED_TRACE(font.what);
        Bytes bytes = font.make();
        // As the game reads it: no font file is larger than 2 MiB.
        EXPECT_LE(bytes.size(), 2u * 1024 * 1024);
        EXPECT_STREQ(verdictName(verdictOf(bytes)), verdictName(font.verdict));
    }
}

// The harmless fonts draw the texts where the shipped one does, all but the one whose em is
// twice as large, whose texts are half as large; the one at every bound lays 64 copies of each
// outline over each other, which darkens the faintest pixels at the edges into ink.
TEST(HarmlessFonts, ShowEveryTextWhereTheShippedFontDoes) {
    SKIP_WITHOUT_THE_SHIPPED_FONT();
    CheckedFont checked;
    ASSERT_EQ(verdictOf(shippedFont(), &checked), FontVerdict::Sound);
    const std::vector<TextInk>& shipped = checked.inks;
    for (const FontCase& font : kHarmlessFonts) {
        SCOPED_TRACE(font.what);
        CheckedFont harmless;
        ASSERT_STREQ(verdictName(verdictOf(font.make(), &harmless)), "sound");
        const std::vector<TextInk>& inks = harmless.inks;
        ASSERT_EQ(inks.size(), shipped.size());
        for (std::size_t i = 0; i < inks.size(); ++i) {
            SCOPED_TRACE(gameTextsAsDrawn()[i].text);
            if (std::string(font.what) == "unitsPerEm 2048") {
                EXPECT_LT(inks[i].right - inks[i].left, shipped[i].right - shipped[i].left);
                continue;
            }
            long edge = std::string(font.what) == "a font at every bound" ? 1 : 0;
            EXPECT_LE(std::abs(inks[i].left - shipped[i].left), edge);
            EXPECT_LE(std::abs(inks[i].top - shipped[i].top), edge);
            EXPECT_LE(std::abs(inks[i].right - shipped[i].right), edge);
            EXPECT_LE(std::abs(inks[i].bottom - shipped[i].bottom), edge);
        }
    }
}

// Whatever programs a font holds, none of them reaches FreeType through the game: the drawn
// font's one program is its fixed prep, every glyph's instructions are empty, and maxp asks
// for no room to run any.
TEST(HarmlessFonts, DrawNoneOfTheirHintingPrograms) {
    SKIP_WITHOUT_THE_SHIPPED_FONT();
    for (const FontCase& font : kHarmlessFonts) {
        SCOPED_TRACE(font.what);
        CheckedFont checked;
        ASSERT_EQ(verdictOf(font.make(), &checked), FontVerdict::Sound);
        std::vector<FontTable> tables = fontTables(checked.drawn);
        std::set<std::string> tags;
        for (const FontTable& table : tables) {
            tags.insert(table.tag);
            if (table.tag == "prep") {
                EXPECT_EQ(table.data, Bytes(kDrawnPrep, kDrawnPrep + 7));
            }
            if (table.tag == "maxp") {
                // Twilight points, storage, functions, instructions, the glyphs' programs.
                for (std::size_t at : {16, 18, 20, 22, 26}) {
                    EXPECT_EQ(table.data[at] << 8 | table.data[at + 1], 0) << at;
                }
            }
        }
        EXPECT_EQ(tags, (std::set<std::string>{"OS/2", "cmap", "glyf", "head", "hhea", "hmtx",
                                               "loca", "maxp", "post", "prep"}));
        TrueTypeFont read;
        ASSERT_EQ(readTrueTypeFont(checked.drawn.data(), checked.drawn.size(), read),
                  FontFault::None);
        for (unsigned glyph = 0; glyph < unsigned(read.glyphCount); ++glyph) {
            std::size_t start = 0, end = 0;
            ASSERT_EQ(glyphBytes(read, glyph, start, end), GlyphFault::None);
            const unsigned char* bytes = read.bytes + read.glyf.offset + start;
            int contours = end - start < 10 ? 0 : std::int16_t(bytes[0] << 8 | bytes[1]);
            if (contours > 0) {
                std::size_t length = 10 + 2 * std::size_t(contours);
                EXPECT_EQ(bytes[length] << 8 | bytes[length + 1], 0) << glyph;
            }
        }
    }
}

// Every bound with room to spare over the shipped font's own figure, the figures literal.
TEST(HarmlessFonts, TheShippedFontStaysFarInsideEveryBound) {
    SKIP_WITHOUT_THE_SHIPPED_FONT();
    CheckedFont checked;
    ASSERT_EQ(verdictOf(shippedFont(), &checked), FontVerdict::Sound);
    const FontFigures& shipped = checked.figures;
    EXPECT_EQ(shipped.unitsPerEm, 1000);
    EXPECT_NEAR(shipped.narrowestAdvance, 0.28, 0.005);
    EXPECT_NEAR(shipped.widestAdvance, 0.951, 0.005);
    EXPECT_NEAR(shipped.tallestText, 1.115, 0.005);
    EXPECT_NEAR(shipped.mostOverlap, 0.154, 0.005);
    EXPECT_NEAR(shipped.leastSolidShare, 0.252, 0.005);
    EXPECT_GE(shipped.unitsPerEm, 2 * kSmallestEm);
    EXPECT_LE(shipped.unitsPerEm * 2, kLargestEm);
    EXPECT_GE(shipped.narrowestAdvance, 2.0 / kNarrowestAdvanceDivisor);
    EXPECT_LE(shipped.widestAdvance * 2, kWidestGlyphEm);
    EXPECT_LE(shipped.tallestText * 1.5, kTallestTextEm);
    EXPECT_LE(shipped.mostOverlap * 1.5, kMostOverlapEm);
    EXPECT_GE(shipped.leastSolidShare, 2 * kLeastSolidShare);
}

// The ink rule to the pixel: the play-again prompt's descenders reach the window's last row,
// and a window one row shorter leaves them out.
TEST(HostileFonts, TheShippedFontsLowestInkIsTheWindowsLastRow) {
    SKIP_WITHOUT_THE_SHIPPED_FONT();
    CheckedFont checked;
    ASSERT_EQ(verdictOf(shippedFont(), &checked), FontVerdict::Sound);
    long lowest = 0;
    for (const TextInk& ink : checked.inks) {
        lowest = std::max(lowest, ink.bottom);
    }
    EXPECT_EQ(lowest, 600);
    EXPECT_EQ(verdictOf(shippedFont(), nullptr, 600, 599), FontVerdict::TextOffWindow);
}

// The shipped font with hmtx's length reaching 4 bytes into the table after it.
Bytes hmtxIntoCmap(Bytes font) {
    for (std::size_t entry = 12; entry < 12 + 16 * std::size_t(font[4] << 8 | font[5]);
         entry += 16) {
        if (std::equal(font.begin() + long(entry), font.begin() + long(entry) + 4, "hmtx")) {
            font[entry + 15] = static_cast<unsigned char>(font[entry + 15] + 8);
        }
    }
    return font;
}

// The reader of the tables: what is not a plain TrueType font, or not whole, is seen before
// FreeType opens it.
TEST(TrueTypeTables, RefuseWhatIsNoPlainTrueTypeFont) {
    SKIP_WITHOUT_THE_SHIPPED_FONT();
    Bytes shipped = shippedFont();
    std::vector<FontTable> tables = fontTables(shipped);
    std::vector<FontTable> tooMany = tables;
    while (tooMany.size() <= std::size_t(kMostTables)) {
        tooMany.push_back({"Qv" + std::to_string(tooMany.size() % 100), Bytes(4)});
    }
    std::vector<FontTable> twice = tables;
    twice.push_back(tables.front());
    Bytes cffNamed = fontOf(tables);
    std::copy_n("OTTO", 4, cffNamed.begin());
    const struct {
        const char* what;
        Bytes font;
        FontFault fault;
    } cases[] = {
        {"the shipped font", shipped, FontFault::None},
        {"its tables again, in a file of our own", fontOf(tables), FontFault::None},
        {"the version 'true'", fontOf(tables, 0x74727565), FontFault::None},
        {"WOFF", woffWithZeros(shipped, 1), FontFault::NotTrueType},
        {"OTTO", cffNamed, FontFault::NotTrueType},
        {"version 2.0", fontOf(tables, 0x00020000), FontFault::NotTrueType},
        {"eleven bytes", Bytes(shipped.begin(), shipped.begin() + 11), FontFault::NotTrueType},
        {"a table past the end", Bytes(shipped.begin(), shipped.end() - 1),
         FontFault::TableOutside},
        {"a directory past the end", Bytes(shipped.begin(), shipped.begin() + 100),
         FontFault::TableOutside},
        {"65 tables", fontOf(tooMany), FontFault::TooManyTables},
        {"a table twice", fontOf(twice), FontFault::TableTwice},
        {"hmtx claiming the next table's bytes", hmtxIntoCmap(shipped), FontFault::TablesOverlap},
    };
    for (const auto& font : cases) {
        SCOPED_TRACE(font.what);
        TrueTypeFont read;
        EXPECT_EQ(int(readTrueTypeFont(font.font.data(), font.font.size(), read)), int(font.fault));
    }
    for (const char* tag : {"glyf", "loca", "head", "maxp", "hhea", "hmtx", "cmap", "post"}) {
        SCOPED_TRACE(tag);
        std::vector<FontTable> without = tables;
        without.erase(std::find_if(without.begin(), without.end(),
                                   [tag](const FontTable& table) { return table.tag == tag; }));
        Bytes font = fontOf(without);
        TrueTypeFont read;
        EXPECT_EQ(int(readTrueTypeFont(font.data(), font.size(), read)),
                  int(FontFault::TableMissing));
    }
}

// Each needed glyph's cost, walked over the glyf table's bytes: a limit passed is named, and
// a glyph within them all costs what its components add up to.
TEST(TrueTypeTables, WalkEachGlyphsComponentsWithinTheLimits) {
    SKIP_WITHOUT_THE_SHIPPED_FONT();
    const struct {
        const char* what;
        Bytes font;
        GlyphFault fault;
        // When within the limits: the references, the levels, and how many times the
        // outline is loaded.
        int components, depth, copies;
    } cases[] = {
        {"the shipped font", shippedFont(), GlyphFault::None, 0, 0, 1},
        {"three deep", compositesDeep(3, 1, true), GlyphFault::None, 3, 3, 1},
        {"eight deep", compositesDeep(8, 1, true), GlyphFault::None, 8, 8, 1},
        {"nine deep", compositesDeep(9, 1, true), GlyphFault::TooDeep, 0, 0, 0},
        {"64 components", compositesDeep(1, 64, true), GlyphFault::None, 64, 1, 64},
        {"65 components", compositesDeep(1, 65, true), GlyphFault::TooManyComponents, 0, 0, 0},
        {"7 of 7 components", compositesDeep(2, 7, true), GlyphFault::None, 56, 2, 49},
        {"five deep, 60 a level, empty below", compositesDeep(5, 60, false),
         GlyphFault::TooManyComponents, 0, 0, 0},
        {"five deep, 60 a level", compositesDeep(5, 60, true), GlyphFault::TooManyComponents, 0, 0,
         0},
    };
    Bytes shipped = shippedFont();
    unsigned c = glyphOf(shipped, 'C');
    TrueTypeFont original;
    ASSERT_EQ(readTrueTypeFont(shipped.data(), shipped.size(), original), FontFault::None);
    GlyphCost own;
    ASSERT_EQ(glyphCost(original, c, kGlyphLimits, own), GlyphFault::None);
    EXPECT_GT(own.points, 10);
    for (const auto& font : cases) {
        SCOPED_TRACE(font.what);
        TrueTypeFont read;
        ASSERT_EQ(readTrueTypeFont(font.font.data(), font.font.size(), read), FontFault::None);
        GlyphCost cost;
        EXPECT_EQ(int(glyphCost(read, c, kGlyphLimits, cost)), int(font.fault));
        if (font.fault == GlyphFault::None) {
            EXPECT_EQ(cost.components, font.components);
            EXPECT_EQ(cost.depth, font.depth);
            EXPECT_EQ(cost.points, own.points * font.copies);
        } else {
            // Stopped at the first limit passed, so that the walk itself stays cheap.
            EXPECT_LE(cost.components, kGlyphLimits.components + 1);
        }
    }
    TrueTypeFont read = original;
    GlyphCost cost;
    EXPECT_EQ(glyphCost(read, unsigned(read.glyphCount), kGlyphLimits, cost), GlyphFault::BadIndex);
}

// What the screens draw, where the game's screens draw it: the check sees every text there.
TEST(GameTexts, AreCheckedWhereTheScreensDrawThem) {
    std::vector<PlacedText> texts = gameTextsAsDrawn();
    auto has = [&texts](const char* text, int size, int x, int y) {
        return std::any_of(texts.begin(), texts.end(), [&](const PlacedText& placed) {
            return placed.text == text && placed.fontSize == size && placed.x == x && placed.y == y;
        });
    };
    EXPECT_TRUE(has("Clique para jogar!", 26, 185, 20));
    EXPECT_TRUE(has("A lista de estados para memorizar eh:", 26, 50, 20));
    for (int y : {100, 180, 260, 340, 420}) {
        for (const char* name : {"Roraima", "Rio Grande do Norte", "Rio Grande do Sul"}) {
            EXPECT_TRUE(has(name, 40, 100, y)) << name << " at " << y;
        }
    }
    EXPECT_TRUE(has("Clique para continuar", 26, 150, 500));
    // At most the fourth error and the fifth hit.
    EXPECT_TRUE(has("0", 26, 113, 465));
    EXPECT_TRUE(has("4", 26, 113, 465));
    EXPECT_FALSE(has("5", 26, 113, 465));
    EXPECT_TRUE(has("5", 26, 113, 501));
    EXPECT_FALSE(has("6", 26, 113, 501));
    EXPECT_TRUE(has("Clique para jogar novamente!", 26, 113, 565));
}
