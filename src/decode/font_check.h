// Whether a TrueType font shows every text of the game where the screens draw it, legibly and at
// a cost like the shipped font's, and the font the game then hands Allegro: its bytes alone and
// FreeType, no graphics library, so that it can be tested on bytes. Allegro's TTF add-on takes
// any font FreeType can open, ignores a glyph that fails to load, draws wherever the outlines and
// metrics put the ink (off the window too), makes glyph pages as large as the largest glyph and
// leaves each face's hinting to the font; so the game gives it the drawn font (drawn_font.h),
// which holds no hinting program, and checks that font as Allegro draws it.
#pragma once

#include "drawn_font.h"
#include "game_texts.h"
#include "truetype_tables.h"

#include <cstddef>
#include <vector>

// What a font is refused for, or Sound.
enum class FontVerdict {
    Sound,
    NotPlainTrueType,  // a wrapper, a collection, CFF, a variable font; tables missing or broken
    HintingTooLarge,   // cvt, fpgm, prep or maxp's bytecode limits past the bounds below
    EmOutOfRange,      // unitsPerEm outside kSmallestEm to kLargestEm
    MetricsBroken,     // numberOfHMetrics 0, or hmtx too short for every glyph
    FreeTypeRefuses,   // FreeType cannot open it as scalable outlines
    MissingGlyph,      // a character of a text maps to no glyph
    GlyphMalformed,    // a glyph's bytes point outside glyf or run past its end
    GlyphTooCostly,    // a glyph past the component, depth or point limits
    GlyphFails,        // FreeType cannot load or render a needed glyph
    GlyphTooLarge,     // a glyph's outline taller or wider than any text may be
    AdvanceOutOfRange, // a glyph moves the pen less than kNarrowestAdvance or past kWidestGlyphEm
    NoInk,             // a character other than the space leaves no pixel
    GlyphsAlike,       // two characters of the texts draw the same bitmap
    TextTooTall,       // a text's ink taller than kTallestTextEm
    TextOffWindow,     // some of a text's ink falls outside the window
    TextPilesUp,       // a glyph's ink starts more than kMostOverlapEm before the previous one ends
    TextTooFaint,      // a text's solid ink less than kLeastSolidShare of its box
    TooMuchMemory,     // FreeType asked for more than kMostCheckBytes
};

// The box of a text's ink in the window, right and bottom excluded.
struct TextInk {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// A font's own figures against the bounds below, over every text at both sizes (the em ones as
// fractions of the em, or of the font's size in pixels).
struct FontFigures {
    int unitsPerEm = 0;
    double narrowestAdvance = 0; // in the font's units, over unitsPerEm
    double widestAdvance = 0;
    double tallestText = 0;     // a text's ink height over its size
    double mostOverlap = 0;     // the most a glyph's ink starts before the previous one's ends
    double leastSolidShare = 0; // a text's solid pixels over its box
};

// What the check gives of a sound font.
struct CheckedFont {
    std::vector<unsigned char> drawn; // the font to hand Allegro
    std::vector<TextInk> inks;        // each text's ink, in the order of the texts
    FontFigures figures;
};

// Checks the font in `bytes` against every text of `texts` (each in the font of its size, at
// its place) in a window of windowWidth x windowHeight pixels: the file's tables, then its drawn
// font, each glyph loaded as Allegro does (its flags: rendered, no embedded bitmaps) and placed
// as Allegro does (its bitmap's offset under the font's ascender, the advance and the kerning as
// whole pixels). With `checked`, gives the drawn font, the inks and the figures of a sound font.
FontVerdict checkFont(const unsigned char* bytes, std::size_t size,
                      const std::vector<PlacedText>& texts, int windowWidth, int windowHeight,
                      CheckedFont* checked = nullptr);

// Why a font is refused, as the player reads it after the file's name ("its ... "); "sound".
const char* verdictName(FontVerdict verdict);

// The bounds. The shipped font (Leckerli One) stays far inside each (its figures beside them);
// real fonts, hinted ones among them, stay inside the hinting and glyph bounds; and a font at
// every bound at once costs the game 2 MB more than the shipped one.

// A text's ink at most twice as tall as its font's size: the shipped font's tallest text, with
// its capitals and descenders, is 1.12 times as tall.
constexpr int kTallestTextEm = 2;
// No glyph advances the pen by more than 2 em, nor has ink wider than that: the shipped font's
// widest advance is 0.95 em and its widest glyph 1.05 em. With the height, it bounds each
// glyph's place on Allegro's glyph pages.
constexpr int kWidestGlyphEm = 2;
// Each character of the texts moves the pen at least 1/20 em, the space included: the shipped
// font's narrowest moves it 0.28 em.
constexpr int kNarrowestAdvanceDivisor = 20;
// The em between 256 and 4096 units, as real TrueType fonts have it (1000, 1024, 2048 mostly):
// the shipped font's is 1000.
constexpr int kSmallestEm = 256;
constexpr int kLargestEm = 4096;
// Each glyph's ink starts at most 0.3 of the font's size before the ink of the one before it
// ends: the shipped font's letters, whose strokes reach into their neighbours, overlap by at
// most 0.154 of it; letters at half their advance, 0.25 to 0.5.
constexpr double kMostOverlapEm = 0.3;
// At least 1/12 of each text's box (as wide as its pen moves, as tall as its size) is solid ink,
// at least half covered: the shipped font's faintest text has 0.252 of its box.
constexpr double kLeastSolidShare = 1.0 / 12;

// Composite glyphs, counted over every level: real fonts nest them up to 4 deep, with up to 8
// components in all; the shipped font has none. Points are those of every simple glyph reached,
// each time it is reached: real glyphs have up to about 850 (the shipped font's 108). Within
// these, a glyph costs FreeType at most 64 loads and 8,192 points (about 400 KB) however it is
// made; past them, a composite can make FreeType load one glyph hundreds of millions of times.
// Every character the drawn font keeps is walked, as FreeType's auto-hinter loads some of them.
constexpr GlyphLimits kGlyphLimits{64, 8, 8192};

// The hinting tables and maxp's bytecode limits: the drawn font holds none of them, but no real
// font has more (real hinted fonts have up to about 2 KB of each table, 160 storage slots, 1,500
// stack elements, 25 function definitions and 16 twilight points; the shipped font has a 7-byte
// prep and no cvt or fpgm).
constexpr std::size_t kLargestHintingTable = 64 * 1024;
constexpr BytecodeLimits kBytecodeLimits{1024, 1024, 1024, 256, 8192};

// What FreeType may hold at once during the check, so that no font makes the check itself
// large: the shipped font's check needs 27 KB, a font at every bound 1.5 MB.
constexpr std::size_t kMostCheckBytes = 4 * 1024 * 1024;
