#include "font_check.h"

#include "truetype_tables.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// FreeType's memory for the check: counted, and refused past kMostCheckBytes, so that no font
// makes the check itself large. Each block keeps its size in front of it.
struct CheckMemory {
    std::size_t inUse = 0;
    bool over = false;
};

constexpr std::size_t kBlockHeader = 16; // keeps malloc's alignment

void* allocate(FT_Memory memory, long size) {
    auto* counted = static_cast<CheckMemory*>(memory->user);
    if (size <= 0 || std::size_t(size) > kMostCheckBytes - counted->inUse) {
        counted->over = counted->over || size > 0;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(std::size_t(size) + kBlockHeader));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    counted->inUse += std::size_t(size);
    return block + kBlockHeader;
}

void release(FT_Memory memory, void* at) {
    if (at == nullptr) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(at) - kBlockHeader;
    long size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<CheckMemory*>(memory->user)->inUse -= std::size_t(size);
    std::free(block);
}

void* reallocate(FT_Memory memory, long, long size, void* at) {
    void* moved = allocate(memory, size);
    if (moved != nullptr && at != nullptr) {
        long old = 0;
        std::memcpy(&old, static_cast<unsigned char*>(at) - kBlockHeader, sizeof old);
        std::memcpy(moved, at, std::size_t(old < size ? old : size));
        release(memory, at);
    }
    return moved;
}

// FreeType's library and face, released however the check ends.
struct FontFace {
    CheckMemory counted;
    FT_MemoryRec_ memory{&counted, allocate, release, reallocate};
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
            FT_Done_Library(library);
        }
    }
};

// A glyph as Allegro places it at one size, from the point a text is drawn at: its ink's box
// (empty when it leaves no pixel) and how far it moves the pen.
struct PlacedGlyph {
    FT_UInt index = 0;
    long left = 0, top = 0, right = 0, bottom = 0;
    long advance = 0;
};

bool hintingWithinBounds(const TrueTypeFont& font) {
    for (const char* tag : {"cvt ", "fpgm", "prep"}) {
        if (tableNamed(font, tag).length > kLargestHintingTable) {
            return false;
        }
    }
    const BytecodeLimits& limits = font.bytecode;
    const BytecodeLimits& most = kBytecodeLimits;
    return limits.twilightPoints <= most.twilightPoints && limits.storage <= most.storage &&
           limits.functionDefs <= most.functionDefs &&
           limits.instructionDefs <= most.instructionDefs &&
           limits.stackElements <= most.stackElements;
}

// Loads and renders the glyph at the face's current size, as Allegro's TTF add-on does
// (FT_LOAD_RENDER | FT_LOAD_NO_BITMAP), and finds its ink.
FontVerdict placeGlyph(FT_Face face, char character, int pixelSize, PlacedGlyph& placed) {
    if (FT_Load_Glyph(face, placed.index, FT_LOAD_NO_BITMAP) != 0) {
        return FontVerdict::GlyphFails;
    }
    FT_GlyphSlot glyph = face->glyph;
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return FontVerdict::GlyphFails;
    }
    // Allegro keeps the advance as whole pixels.
    placed.advance = glyph->advance.x >> 6;
    if (placed.advance < 0 || placed.advance > long(kWidestGlyphEm) * pixelSize) {
        return FontVerdict::AdvanceTooWide;
    }
    if (glyph->outline.n_points > 0) {
        // Before rendering, so that the bitmap rendered is never larger than a text may be.
        FT_BBox box;
        FT_Outline_Get_CBox(&glyph->outline, &box);
        if (box.xMax - box.xMin > FT_Pos(kWidestGlyphEm) * pixelSize * 64 ||
            box.yMax - box.yMin > FT_Pos(kTallestTextEm) * pixelSize * 64) {
            return FontVerdict::GlyphTooLarge;
        }
        if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0 ||
            glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            return FontVerdict::GlyphFails;
        }
    }
    const FT_Bitmap& bitmap = glyph->bitmap;
    int firstRow = -1, lastRow = -1, firstColumn = int(bitmap.width), lastColumn = -1;
    for (unsigned row = 0; glyph->outline.n_points > 0 && row < bitmap.rows; ++row) {
        const unsigned char* pixels = bitmap.buffer + long(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            if (pixels[column] != 0) {
                firstRow = firstRow < 0 ? int(row) : firstRow;
                lastRow = int(row);
                firstColumn = int(column) < firstColumn ? int(column) : firstColumn;
                lastColumn = int(column) > lastColumn ? int(column) : lastColumn;
            }
        }
    }
    if (lastRow < 0) {
        // The space is the one character drawn without ink.
        return character == ' ' ? FontVerdict::Sound : FontVerdict::NoInk;
    }
    // Allegro draws the bitmap bitmap_left to the right of the pen and ascender - bitmap_top
    // below the text's y.
    long below = (face->size->metrics.ascender >> 6) - glyph->bitmap_top;
    placed.left = glyph->bitmap_left + firstColumn;
    placed.right = glyph->bitmap_left + lastColumn + 1;
    placed.top = below + firstRow;
    placed.bottom = below + lastRow + 1;
    return FontVerdict::Sound;
}

// Places the glyphs of every text of one size at that size, each character once, and checks
// each text's ink against the window.
FontVerdict checkSize(FT_Face face, const std::vector<PlacedText>& texts, int pixelSize,
                      std::map<FT_UInt, bool>& walked, const TrueTypeFont& font, int windowWidth,
                      int windowHeight, std::vector<TextInk>& inks) {
    // A fresh size, as each of the game's fonts is a face of its own: nothing a font's hinting
    // kept from another size is seen here.
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0 || FT_Activate_Size(size) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        return FontVerdict::FreeTypeRefuses;
    }
    PlacedGlyph glyphs[256];
    bool placed[256] = {};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const PlacedText& text = texts[i];
        if (text.fontSize != pixelSize) {
            continue;
        }
        for (char character : text.text) {
            unsigned char code = static_cast<unsigned char>(character);
            if (placed[code]) {
                continue;
            }
            PlacedGlyph& glyph = glyphs[code];
            glyph.index = FT_Get_Char_Index(face, code);
            if (glyph.index == 0) {
                return FontVerdict::MissingGlyph;
            }
            // Each glyph is walked once, before FreeType first loads it.
            if (walked.count(glyph.index) == 0) {
                GlyphCost cost;
                switch (glyphCost(font, glyph.index, kGlyphLimits, cost)) {
                case GlyphFault::None:
                    break;
                case GlyphFault::TooDeep:
                case GlyphFault::TooManyComponents:
                case GlyphFault::TooManyPoints:
                    return FontVerdict::GlyphTooCostly;
                default:
                    return FontVerdict::GlyphMalformed;
                }
                walked[glyph.index] = true;
            }
            FontVerdict verdict = placeGlyph(face, character, pixelSize, glyph);
            if (verdict != FontVerdict::Sound) {
                return verdict;
            }
            placed[code] = true;
        }
        // Along the text as Allegro draws it: each glyph moved by its kerning with the one
        // before, the pen by the advance and that kerning.
        long pen = text.x;
        long left = 0, top = 0, right = 0, bottom = 0;
        bool inked = false;
        FT_UInt previous = 0;
        for (char character : text.text) {
            const PlacedGlyph& glyph = glyphs[static_cast<unsigned char>(character)];
            long kerning = 0;
            FT_Vector delta{0, 0};
            if (previous != 0 &&
                FT_Get_Kerning(face, previous, glyph.index, FT_KERNING_DEFAULT, &delta) == 0) {
                kerning = delta.x >> 6;
            }
            if (glyph.right > glyph.left) {
                long x = pen + kerning;
                left = inked && left < x + glyph.left ? left : x + glyph.left;
                right = inked && right > x + glyph.right ? right : x + glyph.right;
                top = inked && top < text.y + glyph.top ? top : text.y + glyph.top;
                bottom = inked && bottom > text.y + glyph.bottom ? bottom : text.y + glyph.bottom;
                inked = true;
            }
            pen += glyph.advance + kerning;
            previous = glyph.index;
        }
        if (!inked || left < 0 || top < 0 || right > windowWidth || bottom > windowHeight) {
            return FontVerdict::TextOffWindow;
        }
        if (bottom - top > long(kTallestTextEm) * pixelSize) {
            return FontVerdict::TextTooTall;
        }
        inks[i] = TextInk{left, top, right, bottom};
    }
    return FontVerdict::Sound;
}

FontVerdict checkOpenedFont(FontFace& font, const TrueTypeFont& tables,
                            const std::vector<PlacedText>& texts, int windowWidth, int windowHeight,
                            std::vector<TextInk>& inks) {
    if (FT_New_Library(&font.memory, &font.library) != 0) {
        return FontVerdict::FreeTypeRefuses;
    }
    FT_Add_Default_Modules(font.library);
    FT_Set_Default_Properties(font.library);
    // The TrueType driver alone: the one that opens this font in the game too, the others
    // not being given the chance.
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY | FT_OPEN_DRIVER;
    args.memory_base = tables.bytes;
    args.memory_size = FT_Long(tables.size);
    args.driver = FT_Get_Module(font.library, "truetype");
    if (args.driver == nullptr || FT_Open_Face(font.library, &args, 0, &font.face) != 0) {
        return FontVerdict::FreeTypeRefuses;
    }
    FT_Face face = font.face;
    if (FT_HAS_MULTIPLE_MASTERS(face)) {
        return FontVerdict::NotPlainTrueType;
    }
    if (!FT_IS_SCALABLE(face) || face->num_fixed_sizes != 0 || face->units_per_EM < 16 ||
        face->units_per_EM > 16384) {
        return FontVerdict::FreeTypeRefuses;
    }
    std::map<FT_UInt, bool> walked;
    std::map<int, bool> checked;
    for (const PlacedText& text : texts) {
        if (!checked[text.fontSize]) {
            checked[text.fontSize] = true;
            FontVerdict verdict = checkSize(face, texts, text.fontSize, walked, tables, windowWidth,
                                            windowHeight, inks);
            if (verdict != FontVerdict::Sound) {
                return verdict;
            }
        }
    }
    return FontVerdict::Sound;
}

} // namespace

FontVerdict checkFont(const unsigned char* bytes, std::size_t size,
                      const std::vector<PlacedText>& texts, int windowWidth, int windowHeight,
                      std::vector<TextInk>* inks) {
    TrueTypeFont tables;
    if (readTrueTypeFont(bytes, size, tables) != FontFault::None) {
        return FontVerdict::NotPlainTrueType;
    }
    if (!hintingWithinBounds(tables)) {
        return FontVerdict::HintingTooLarge;
    }
    FontFace font;
    std::vector<TextInk> placed(texts.size());
    FontVerdict verdict = checkOpenedFont(font, tables, texts, windowWidth, windowHeight, placed);
    if (font.counted.over) {
        return FontVerdict::TooMuchMemory;
    }
    if (verdict == FontVerdict::Sound && inks != nullptr) {
        *inks = placed;
    }
    return verdict;
}

const char* verdictName(FontVerdict verdict) {
    switch (verdict) {
    case FontVerdict::Sound:
        return "sound";
    case FontVerdict::NotPlainTrueType:
        return "not a plain TrueType font";
    case FontVerdict::HintingTooLarge:
        return "hinting past the bounds";
    case FontVerdict::FreeTypeRefuses:
        return "FreeType refuses it";
    case FontVerdict::MissingGlyph:
        return "a character without a glyph";
    case FontVerdict::GlyphMalformed:
        return "a glyph's bytes malformed";
    case FontVerdict::GlyphTooCostly:
        return "a glyph past the component limits";
    case FontVerdict::GlyphFails:
        return "a glyph FreeType cannot load";
    case FontVerdict::GlyphTooLarge:
        return "a glyph larger than a text may be";
    case FontVerdict::AdvanceTooWide:
        return "an advance past the bound";
    case FontVerdict::NoInk:
        return "a glyph without ink";
    case FontVerdict::TextTooTall:
        return "a text too tall";
    case FontVerdict::TextOffWindow:
        return "a text's ink outside the window";
    case FontVerdict::TooMuchMemory:
        return "FreeType asks for too much memory";
    }
    return "?";
}
