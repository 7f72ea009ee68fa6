// Whether a TrueType font can draw the game's texts: FreeType alone, no graphics library, so
// that it can be tested on bytes. Allegro's TTF add-on takes any font FreeType can open and
// ignores a glyph that fails to load, which leaves the screens without their texts; and it
// makes a glyph page as large as the largest glyph, 256 MB for a font whose em is tiny.
#pragma once

#include <cstddef>
#include <string>

// True when the font in `bytes` is an outline font with the tables every such font has
// (cmap, head, hhea, hmtx, maxp, post), of a sound em (16 to 16384 units), and, at
// each pixel size of `sizes` (as Allegro sets them), every character of `characters` maps to a
// glyph that loads without error, has an outline (the space aside) and fits in a box of
// kLargestGlyphPixels on each side.
bool fontDrawsCharacters(const unsigned char* bytes, std::size_t size,
                         const std::string& characters, const int* sizes, int sizeCount);

// Far above the largest glyph of a 40-pixel font, far below what would strain memory.
constexpr int kLargestGlyphPixels = 600;
