// The font the game hands Allegro, made from the font file: the outlines and metrics of the
// printable ASCII characters (all the game's texts are made of; and all FreeType's auto-hinter
// measures a Latin font by), their kerning in the game's texts, and none of the file's hinting
// programs. FreeType runs a font's programs as they are written, bounded only by a million
// instructions a run, for every glyph at every size; without them, drawing costs the same
// whatever the file holds. The one program left is a fixed prep of 7 bytes that sets the scan
// converter, as the shipped font's does: with it, and no fpgm, FreeType draws any font as it
// draws the shipped one (2.12 with its TrueType hinter and no instructions to run, 2.13 and later
// with its auto-hinter). Every table is as long as its content, so that FreeType, which copies
// each table it reads through Allegro's stream, copies a few kilobytes for each of the two fonts.
#pragma once

#include "truetype_tables.h"

#include <vector>

// The characters the drawn font keeps.
constexpr unsigned kFirstDrawnCharacter = 0x20;
constexpr unsigned kLastDrawnCharacter = 0x7E;
constexpr unsigned kDrawnCharacters = kLastDrawnCharacter - kFirstDrawnCharacter + 1;

// A kerning pair of the file's glyphs, in font units.
struct KerningPair {
    unsigned left = 0, right = 0;
    int value = 0;
};

// Makes the drawn font of `font`: `glyphOf[c - kFirstDrawnCharacter]` is the file's glyph for
// character c (0 for none), `kerning` the pairs to keep. Every glyph reached must have been
// walked with glyphCost (within its limits); a glyph whose bytes are malformed gives its fault.
GlyphFault makeDrawnFont(const TrueTypeFont& font, const unsigned (&glyphOf)[kDrawnCharacters],
                         const std::vector<KerningPair>& kerning,
                         std::vector<unsigned char>& drawn);

// The prep every drawn font has: PUSHW 511, SCANCTRL, PUSHB 4, SCANTYPE.
extern const unsigned char kDrawnPrep[7];
