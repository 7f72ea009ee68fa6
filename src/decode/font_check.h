// Whether a TrueType font shows every text of the game where the screens draw it, at a cost
// like the shipped font's: its bytes alone and FreeType, no graphics library, so that it can be
// tested on bytes. Allegro's TTF add-on takes any font FreeType can open, ignores a glyph that
// fails to load, draws wherever the outlines and metrics put the ink (off the window too),
// makes glyph pages as large as the largest glyph and leaves each face's hinting to the font.
#pragma once

#include "game_texts.h"
#include "truetype_tables.h"

#include <cstddef>
#include <vector>

// What a font is refused for, or Sound.
enum class FontVerdict {
    Sound,
    NotPlainTrueType, // a wrapper, a collection, CFF, a variable font; tables missing or broken
    HintingTooLarge,  // cvt, fpgm, prep or maxp's bytecode limits past the bounds below
    FreeTypeRefuses,  // FreeType cannot open it as scalable outlines with a sound em
    MissingGlyph,     // a character of a text maps to no glyph
    GlyphMalformed,   // a needed glyph's bytes point outside glyf or run past its end
    GlyphTooCostly,   // a needed glyph past the component, depth or point limits
    GlyphFails,       // FreeType cannot load or render a needed glyph
    GlyphTooLarge,    // a glyph's outline taller or wider than any text may be
    AdvanceTooWide,   // a glyph moves the pen back, or on by more than kWidestAdvanceEm
    NoInk,            // a character other than the space leaves no pixel
    TextTooTall,      // a text's ink taller than kTallestTextEm
    TextOffWindow,    // some of a text's ink falls outside the window
    TooMuchMemory,    // FreeType asked for more than kMostCheckBytes
};

// The box of a text's ink in the window, right and bottom excluded.
struct TextInk {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// Checks the font in `bytes` against every text of `texts` (each in the font of its size, at
// its place) in a window of windowWidth x windowHeight pixels, loading each glyph as Allegro
// does (hinted, no embedded bitmaps) and placing it as Allegro does (its bitmap's offset under
// the font's ascender, the advance and the kerning as whole pixels). With `inks`, gives the
// ink of each text of a sound font, in the order of `texts`.
FontVerdict checkFont(const unsigned char* bytes, std::size_t size,
                      const std::vector<PlacedText>& texts, int windowWidth, int windowHeight,
                      std::vector<TextInk>* inks = nullptr);

// The verdict's name, for messages.
const char* verdictName(FontVerdict verdict);

// The bounds. The shipped font (Leckerli One) stays far inside each; real fonts, hinted ones
// among them, stay inside the hinting and glyph bounds; and a font at every bound at once costs
// the game 2 MB more than the shipped one.

// A text's ink at most twice as tall as its font's size: the shipped font's tallest text, with
// its capitals and descenders, is 1.12 times as tall.
constexpr int kTallestTextEm = 2;
// No glyph advances the pen by more than 2 em, nor has ink wider than that: the shipped font's
// widest advance is 0.95 em and its widest glyph 1.05 em. With the height, it bounds each
// glyph's place on Allegro's glyph pages.
constexpr int kWidestGlyphEm = 2;

// Composite glyphs, counted over every level: real fonts nest them up to 4 deep, with up to 8
// components in all; the shipped font has none. Points are those of every simple glyph reached,
// each time it is reached: real glyphs have up to about 850 (the shipped font's 108). Within
// these, a glyph costs FreeType at most 64 loads and 8,192 points (about 400 KB) however it is
// made; past them, a composite can make FreeType load one glyph hundreds of millions of times.
constexpr GlyphLimits kGlyphLimits{64, 8, 8192};

// The hinting tables and maxp's bytecode limits, from which FreeType allocates for each size of
// each face and which it runs: real hinted fonts have up to about 2 KB of each table, 160
// storage slots, 1,500 stack elements, 25 function definitions and 16 twilight points; the
// shipped font has a 7-byte prep and no cvt or fpgm.
constexpr std::size_t kLargestHintingTable = 64 * 1024;
constexpr BytecodeLimits kBytecodeLimits{1024, 1024, 1024, 256, 8192};

// What FreeType may hold at once during the check, so that no font makes the check itself
// large: the shipped font's check needs 27 KB, a font at every bound 1.5 MB.
constexpr std::size_t kMostCheckBytes = 4 * 1024 * 1024;
