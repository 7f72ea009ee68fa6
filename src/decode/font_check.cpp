#include "font_check.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace {

// FreeType's library and face, released however the check ends.
struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

bool glyphDraws(FT_Face face, char character) {
    FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(character));
    // Allegro loads with hinting and without embedded bitmaps: the same here, but the glyph is
    // not rendered, its outline's box tells the bitmap's size.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    FT_GlyphSlot glyph = face->glyph;
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    if (character == ' ') {
        return true;
    }
    if (glyph->outline.n_contours <= 0 || glyph->outline.n_points <= 0) {
        return false;
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&glyph->outline, &box);
    // In 26.6 fixed point.
    const FT_Pos largest = FT_Pos(kLargestGlyphPixels) * 64;
    return box.xMax > box.xMin && box.yMax > box.yMin && box.xMax - box.xMin <= largest &&
           box.yMax - box.yMin <= largest;
}

} // namespace

bool fontDrawsCharacters(const unsigned char* bytes, std::size_t size,
                         const std::string& characters, const int* sizes, int sizeCount) {
    FontFace font;
    if (FT_Init_FreeType(&font.library) != 0 ||
        FT_New_Memory_Face(font.library, bytes, static_cast<FT_Long>(size), 0, &font.face) != 0) {
        return false;
    }
    FT_Face face = font.face;
    // The tables every TrueType or OpenType font has. FreeType would make up a character map
    // from the glyph names where there is none, and Allegro draws with whatever it gets.
    for (const char* tag : {"cmap", "head", "hhea", "hmtx", "maxp", "post"}) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]), 0, nullptr,
                               &length) != 0 ||
            length == 0) {
            return false;
        }
    }
    if (!FT_IS_SCALABLE(face) || face->num_fixed_sizes != 0 || face->units_per_EM < 16 ||
        face->units_per_EM > 16384) {
        return false;
    }
    for (int i = 0; i < sizeCount; ++i) {
        // As Allegro's al_load_font(path, size, 0) sets the size.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(sizes[i])) != 0) {
            return false;
        }
        for (char character : characters) {
            if (!glyphDraws(face, character)) {
                return false;
            }
        }
    }
    return true;
}
