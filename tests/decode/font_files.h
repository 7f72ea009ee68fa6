// Fonts made from the shipped one (img/SHOWG.ttf, read from the working directory), each as
// one hostile or harmless case of the font check: taken apart into tables and glyphs, changed,
// and put together again. The unit tests check each case's verdict; the window tests put each
// file in place of the game's font (tests/decode/write_fonts.cpp writes them).
#pragma once

#include "font_check.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The shipped font's bytes; empty when img/ is not built.
Bytes shippedFont();

struct FontCase {
    const char* what;
    Bytes (*make)();
    // What the check says of it: Sound for the harmless ones.
    FontVerdict verdict;
};

// The hostile fonts, each with the rule that refuses it, and the harmless ones, which pass.
extern const std::vector<FontCase> kHostileFonts;
extern const std::vector<FontCase> kHarmlessFonts;

// The harmless font at every bound of the check at once: the hinting tables at their largest
// (zeros, which the interpreter runs as no-ops), maxp's bytecode limits at theirs, and every
// glyph of the texts made of as many copies of its own outline as one glyph may refer to. It
// draws as the shipped font does, and costs what the most a font may cost.
Bytes fontAtEveryBound();

// Every glyph of the shipped font that has an outline made a composite `levels` deep, each
// level referring `fanOut` times to the one below; the last to a copy of the glyph's outline
// (a real bottom) or to an empty glyph.
Bytes compositesDeep(int levels, int fanOut, bool realBottom);

// The glyph that the font's character map gives a character of the game's texts.
unsigned glyphOf(const Bytes& font, char character);

// The font's tables, in directory order, and a font of them again (offsets in order, each
// table padded to 4 bytes, checksums computed).
struct FontTable {
    std::string tag;
    Bytes data;
};
std::vector<FontTable> fontTables(const Bytes& font);
Bytes fontOf(const std::vector<FontTable>& tables, std::uint32_t version = 0x00010000);

// The font in a WOFF wrapper, its tables compressed, with one more table of `zeroMiB` MiB of
// zeros (as FreeType would unpack it) that compresses to about 1 KB a MiB.
Bytes woffWithZeros(const Bytes& font, int zeroMiB);
