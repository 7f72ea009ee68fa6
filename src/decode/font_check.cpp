/*
 * Judges whether a font file can carry the game's texts, and builds the reduced font that is drawn
 * in its place. checkFont first makes the checks that need only the file's tables; checkTables
 * then opens the file in FreeType, has readFile collect glyph numbers and kerning, makes the drawn
 * font from them and opens that instead. checkSize lays out the texts of one size with the glyphs
 * placeGlyph has rendered, and measures their ink. The first rule broken ends the check. Both
 * faces live in turn in one FontFace, whose memory count covers the whole run.
 */
#include "font_check.h"

#include "truetype_tables.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// FreeType's memory for the check: counted, and refused past kMostCheckBytes, so that no font
// makes the check itself large. Each block keeps its size in front of it.
struct CheckMemory {
    std::size_t inUse = 0;
    // Set once a request is refused for the limit, and never cleared: checkFont reads it after the
    // run, whatever FreeType made of the refusal.
    bool over = false;
};

constexpr std::size_t kBlockHeader = 16; // keeps malloc's alignment

void* allocate(FT_Memory memory, long size) {
    auto* counted = static_cast<CheckMemory*>(memory->user);
    // inUse never passes kMostCheckBytes, so the subtraction cannot wrap round. A size of zero or
    // less gets null without counting as over the limit, and so does a failure of malloc itself.
    if (size <= 0 || std::size_t(size) > kMostCheckBytes - counted->inUse) {
        counted->over = counted->over || size > 0;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(std::size_t(size) + kBlockHeader));
    if (block == nullptr) {
        return nullptr;
    }
    // The size is stored as a long at the start of the header; release and reallocate read it back
    // as the same type, so the three must change together. The header's own 16 bytes are not
    // counted.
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

// Always moves the block, taking the old size from its header rather than from FreeType's
// argument. Both blocks count until the copy is done: growing 1000 bytes to 1500 needs 1500 more
// under the limit, not 500. When the new block is refused the old one stays valid and counted, as
// FreeType expects of a failed reallocation.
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
    // Points at `counted`, which is why `counted` is declared first and why the object must not be
    // copied: a copy's memory record would still count in the original.
    FT_MemoryRec_ memory{&counted, allocate, release, reallocate};
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    // The face goes before the library that owns it. Members outlive the destructor's body, so
    // `counted` is still there for the blocks FreeType gives back here.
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
// (empty when it leaves no pixel), how far it moves the pen, and its bitmap.
struct PlacedGlyph {
    FT_UInt index = 0;
    // Pixels with y growing downwards; right and bottom are one past the last inked pixel, so
    // right - left is the ink's width and a glyph without ink has left == right.
    long left = 0, top = 0, right = 0, bottom = 0;
    long advance = 0;
    // The bitmap's rows, its width and its place from the pen and the text's y.
    std::vector<unsigned char> pixels;
    long width = 0, x = 0, y = 0;
};

// Compares the sizes of the file's hinting tables, and the limits it declares for the bytecode
// interpreter, with fixed maxima. checkFont calls it before FreeType is given the file. A value
// equal to its maximum passes.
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
    // FT_LOAD_RENDER is left out here and the rendering done as a second step below, so that the
    // outline can be measured in between.
    if (FT_Load_Glyph(face, placed.index, FT_LOAD_NO_BITMAP) != 0) {
        return FontVerdict::GlyphFails;
    }
    FT_GlyphSlot glyph = face->glyph;
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return FontVerdict::GlyphFails;
    }
    // Allegro keeps the advance as whole pixels.
    placed.advance = glyph->advance.x >> 6;
    // The shift drops the fraction of a 26.6 value: 850 is 13.28 pixels and gives 13. A negative
    // advance is refused as well, so the pen goes back only by kerning.
    if (placed.advance < 0 || placed.advance > long(kWidestGlyphEm) * pixelSize) {
        return FontVerdict::AdvanceOutOfRange;
    }
    if (glyph->outline.n_points > 0) {
        // Before rendering, so that the bitmap rendered is never larger than a text may be.
        FT_BBox box;
        // The control box holds every point of the outline, those off the curve too, so it is
        // never smaller than the glyph and is cheap to get. Its units are 1/64 pixel, hence the 64
        // in the limits.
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
    placed.pixels.clear();
    // A glyph without points was not rendered, so its bitmap is not looked at. Rows are copied at
    // the bitmap's width and not its pitch, which leaves out any padding and lets solidPixels find
    // the number of rows by division.
    for (unsigned row = 0; glyph->outline.n_points > 0 && row < bitmap.rows; ++row) {
        const unsigned char* pixels = bitmap.buffer + long(row) * bitmap.pitch;
        placed.pixels.insert(placed.pixels.end(), pixels, pixels + bitmap.width);
        for (unsigned column = 0; column < bitmap.width; ++column) {
            if (pixels[column] != 0) {
                firstRow = firstRow < 0 ? int(row) : firstRow;
                lastRow = int(row);
                firstColumn = int(column) < firstColumn ? int(column) : firstColumn;
                lastColumn = int(column) > lastColumn ? int(column) : lastColumn;
            }
        }
    }
    // lastRow is still -1 when no pixel has any coverage. The ink's box then keeps its zeros,
    // which is how checkSize knows to move the pen and draw nothing.
    if (lastRow < 0) {
        // The space is the one character drawn without ink.
        placed.pixels.clear();
        return character == ' ' ? FontVerdict::Sound : FontVerdict::NoInk;
    }
    // Allegro draws the bitmap bitmap_left to the right of the pen and ascender - bitmap_top
    // below the text's y.
    long below = (face->size->metrics.ascender >> 6) - glyph->bitmap_top;
    placed.width = long(bitmap.width);
    placed.x = glyph->bitmap_left;
    placed.y = below;
    // With bitmap_left 2 and ink in columns 1 to 3, left is 3 and right is 6: three pixels of ink.
    // The box leaves out the bitmap's empty borders, while x, y and width above describe the whole
    // bitmap.
    placed.left = glyph->bitmap_left + firstColumn;
    placed.right = glyph->bitmap_left + lastColumn + 1;
    placed.top = below + firstRow;
    placed.bottom = below + lastRow + 1;
    return FontVerdict::Sound;
}

// The solid pixels (at least half covered) of a text's glyphs laid over each other, as Allegro
// blends them, inside the text's ink box.
long solidPixels(const std::vector<const PlacedGlyph*>& glyphs, const std::vector<long>& xs,
                 const TextInk& ink, long textY, std::vector<unsigned char>& canvas) {
    // The canvas is only as large as the ink's box, which checkSize has already found to lie
    // inside the window; calling this before that test would let the font choose the canvas's
    // size.
    long width = ink.right - ink.left, height = ink.bottom - ink.top;
    canvas.assign(std::size_t(width * height), 0);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph& glyph = *glyphs[i];
        // Only glyphs with ink are passed in, so the width is not zero.
        long rows = long(glyph.pixels.size()) / glyph.width;
        for (long row = 0; row < rows; ++row) {
            long y = textY + glyph.y + row - ink.top;
            for (long column = 0; column < glyph.width; ++column) {
                long x = xs[i] + glyph.x + column - ink.left;
                unsigned cover = glyph.pixels[std::size_t(row * glyph.width + column)];
                if (cover != 0 && x >= 0 && x < width && y >= 0 && y < height) {
                    unsigned char& at = canvas[std::size_t(y * width + x)];
                    // Coverage adds up without passing 255: two pixels of 100 give 100 + 100 - 39
                    // = 161, which counts as solid though neither does alone.
                    at = static_cast<unsigned char>(at + cover - at * cover / 255);
                }
            }
        }
    }
    return long(std::count_if(canvas.begin(), canvas.end(),
                              [](unsigned char cover) { return cover >= 128; }));
}

// Places the glyphs of every text of one size at that size, each character once, and checks
// each text's ink against the window and the rules of legibility.
FontVerdict checkSize(FT_Face face, const std::vector<PlacedText>& texts, int pixelSize,
                      int windowWidth, int windowHeight, std::vector<TextInk>& inks,
                      FontFigures& figures) {
    // A fresh size, as each of the game's fonts is a face of its own: nothing kept from another
    // size is seen here.
    FT_Size size = nullptr;
    // The new size must be made the active one before the pixel size is set, since
    // FT_Set_Pixel_Sizes works on the active size. The face owns it and releases it with itself. A
    // width of 0 means the same as the height.
    if (FT_New_Size(face, &size) != 0 || FT_Activate_Size(size) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        return FontVerdict::FreeTypeRefuses;
    }
    // Indexed by the character's unsigned code. The vector is not resized after this, so the
    // pointers kept in `drawn` stay valid.
    std::vector<PlacedGlyph> glyphs(256);
    bool placed[256] = {};
    for (const PlacedText& text : texts) {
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
            FontVerdict verdict = placeGlyph(face, character, pixelSize, glyph);
            if (verdict != FontVerdict::Sound) {
                return verdict;
            }
            placed[code] = true;
        }
    }
    std::vector<unsigned char> canvas;
    std::map<std::string, double> shares;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const PlacedText& text = texts[i];
        if (text.fontSize != pixelSize) {
            continue;
        }
        // Along the text as Allegro draws it: each glyph moved by its kerning with the one
        // before, the pen by the advance and that kerning.
        long pen = text.x;
        // The ink's box in window pixels, grown glyph by glyph; its values mean something only
        // once `inked` is true.
        TextInk ink;
        bool inked = false;
        long overlap = 0, lastRight = 0;
        FT_UInt previous = 0;
        std::vector<const PlacedGlyph*> drawn;
        std::vector<long> xs;
        for (char character : text.text) {
            const PlacedGlyph& glyph = glyphs[static_cast<unsigned char>(character)];
            long kerning = 0;
            FT_Vector delta{0, 0};
            // FT_KERNING_DEFAULT gives the distance scaled to the current size and rounded to
            // whole pixels, in 26.6 units: -64 becomes -1. `previous` is 0 only before the first
            // character, since glyph 0 was refused above.
            if (previous != 0 &&
                FT_Get_Kerning(face, previous, glyph.index, FT_KERNING_DEFAULT, &delta) == 0) {
                kerning = delta.x >> 6;
            }
            if (glyph.right > glyph.left) {
                long x = pen + kerning;
                if (!drawn.empty()) {
                    // How far the last inked glyph reaches past the left edge of this one: ink
                    // ending at 112 with the next starting at 109 overlaps by 3. Gaps come out
                    // negative and leave the maximum alone.
                    overlap = std::max(overlap, lastRight - (x + glyph.left));
                }
                lastRight = x + glyph.right;
                ink.left = inked ? std::min(ink.left, x + glyph.left) : x + glyph.left;
                ink.right = inked ? std::max(ink.right, x + glyph.right) : x + glyph.right;
                ink.top = inked ? std::min(ink.top, text.y + glyph.top) : text.y + glyph.top;
                ink.bottom =
                    inked ? std::max(ink.bottom, text.y + glyph.bottom) : text.y + glyph.bottom;
                inked = true;
                drawn.push_back(&glyph);
                xs.push_back(x);
            }
            // The kerning moves the pen as well as the glyph. From a pen at 100, an advance of 12
            // leads to 112; a kerning of -1 then draws the next glyph at 111, and its own advance
            // counts from 111.
            pen += glyph.advance + kerning;
            previous = glyph.index;
        }
        if (!inked || ink.left < 0 || ink.top < 0 || ink.right > windowWidth ||
            ink.bottom > windowHeight) {
            return FontVerdict::TextOffWindow;
        }
        // Measured in ems, so that one limit serves each font size: 30 pixels of ink at size 20
        // are 1.5.
        double tall = double(ink.bottom - ink.top) / pixelSize;
        if (tall > kTallestTextEm) {
            return FontVerdict::TextTooTall;
        }
        double overlapEm = double(overlap) / pixelSize;
        // A text whose pen ends where it began, or before, is refused here, which also keeps the
        // divisor of the share below above zero.
        if (overlapEm > kMostOverlapEm || pen <= text.x) {
            return FontVerdict::TextPilesUp;
        }
        // The same text draws the same pixels wherever it stands: a name on five lines once.
        auto known = shares.find(text.text);
        // The solid pixels over the area the pen travels by one em: 300 of them in a text 100
        // pixels long at size 20 give 300 / 2000 = 0.15. `shares` belongs to this call, so the
        // same text at another size is measured anew.
        double share = known != shares.end() ? known->second
                                             : double(solidPixels(drawn, xs, ink, text.y, canvas)) /
                                                   double((pen - text.x) * pixelSize);
        shares[text.text] = share;
        if (share < kLeastSolidShare) {
            return FontVerdict::TextTooFaint;
        }
        figures.tallestText = std::max(figures.tallestText, tall);
        figures.mostOverlap = std::max(figures.mostOverlap, overlapEm);
        figures.leastSolidShare =
            figures.leastSolidShare == 0 ? share : std::min(figures.leastSolidShare, share);
        // Written at the text's own index; texts of other sizes were skipped and have their
        // entries filled by the call for their size.
        inks[i] = ink;
    }
    // Two characters that look the same read as one: each bitmap, with its width, once.
    std::set<std::vector<unsigned char>> bitmaps;
    // Slots of characters the texts do not use, and the space when it has no ink, hold no pixels
    // and are passed over.
    for (const PlacedGlyph& glyph : glyphs) {
        if (!glyph.pixels.empty()) {
            std::vector<unsigned char> key = glyph.pixels;
            // Without the width, a bitmap of 2 by 6 and one of 3 by 4 with the same 12 bytes would
            // pass for the same shape.
            for (long part : {glyph.width, long(glyph.pixels.size())}) {
                key.insert(key.end(), reinterpret_cast<const unsigned char*>(&part),
                           reinterpret_cast<const unsigned char*>(&part) + sizeof part);
            }
            if (!bitmaps.insert(key).second) {
                return FontVerdict::GlyphsAlike;
            }
        }
    }
    return FontVerdict::Sound;
}

// FreeType's face of a font in memory, through the TrueType driver alone: the one that opens
// the game's font too, the others not being given the chance.
FT_Error openFace(FT_Library library, const unsigned char* bytes, std::size_t size, FT_Face& face) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY | FT_OPEN_DRIVER;
    // FreeType reads from these bytes for as long as the face is open and makes no copy of them,
    // so they must outlive it.
    args.memory_base = bytes;
    args.memory_size = FT_Long(size);
    args.driver = FT_Get_Module(library, "truetype");
    // Given no driver, FreeType would try its others in turn; a library without this module is
    // therefore an error of its own.
    return args.driver == nullptr ? FT_Err_Missing_Module : FT_Open_Face(library, &args, 0, &face);
}

// The font file's tables as FreeType reads them: each character's glyph and the kerning of the
// pairs the texts hold, and the rules on the file's own glyphs and metrics.
FontVerdict readFile(FontFace& font, const TrueTypeFont& tables,
                     const std::vector<PlacedText>& texts, unsigned (&glyphOf)[kDrawnCharacters],
                     std::vector<KerningPair>& kerning, FontFigures& figures) {
    if (openFace(font.library, tables.bytes, tables.size, font.face) != 0) {
        return FontVerdict::FreeTypeRefuses;
    }
    FT_Face face = font.face;
    if (FT_HAS_MULTIPLE_MASTERS(face)) {
        return FontVerdict::NotPlainTrueType;
    }
    if (!FT_IS_SCALABLE(face) || face->num_fixed_sizes != 0) {
        return FontVerdict::FreeTypeRefuses;
    }
    // Covers every printable ASCII character and not just those of the texts, as makeDrawnFont
    // keeps them all and needs each one walked beforehand. A character without a glyph is no fault
    // yet: it is noted as 0 and refused below only if a text uses it.
    for (unsigned c = kFirstDrawnCharacter; c <= kLastDrawnCharacter; ++c) {
        unsigned glyph = FT_Get_Char_Index(face, c);
        glyphOf[c - kFirstDrawnCharacter] = glyph < unsigned(tables.glyphCount) ? glyph : 0;
        // Each glyph is walked once, before FreeType first loads it.
        GlyphCost cost;
        switch (glyph == 0 ? GlyphFault::None : glyphCost(tables, glyph, kGlyphLimits, cost)) {
        case GlyphFault::None:
            break;
        case GlyphFault::TooDeep:
        case GlyphFault::TooManyComponents:
        case GlyphFault::TooManyPoints:
            return FontVerdict::GlyphTooCostly;
        default:
            return FontVerdict::GlyphMalformed;
        }
    }
    double em = tables.unitsPerEm;
    figures.unitsPerEm = tables.unitsPerEm;
    for (const PlacedText& text : texts) {
        unsigned previous = 0;
        for (char character : text.text) {
            unsigned char code = static_cast<unsigned char>(character);
            unsigned glyph = code >= kFirstDrawnCharacter && code <= kLastDrawnCharacter
                                 ? glyphOf[code - kFirstDrawnCharacter]
                                 : 0;
            if (glyph == 0) {
                return FontVerdict::MissingGlyph;
            }
            unsigned advance = glyphMetric(tables, glyph).advance;
            // Multiplying the advance instead of dividing the em keeps the comparison exact in
            // whole numbers.
            if (advance * kNarrowestAdvanceDivisor < unsigned(tables.unitsPerEm) ||
                advance > unsigned(kWidestGlyphEm * tables.unitsPerEm)) {
                return FontVerdict::AdvanceOutOfRange;
            }
            figures.narrowestAdvance = figures.narrowestAdvance == 0
                                           ? advance / em
                                           : std::min(figures.narrowestAdvance, advance / em);
            figures.widestAdvance = std::max(figures.widestAdvance, advance / em);
            FT_Vector delta{0, 0};
            // Font units, since these values go into the drawn font's kern table and no pixel size
            // has been set. A pair met in several texts is added each time; makeDrawnFont drops
            // the repeats.
            if (previous != 0 &&
                FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &delta) == 0 &&
                delta.x != 0) {
                kerning.push_back({previous, glyph, int(delta.x)});
            }
            previous = glyph;
        }
    }
    return FontVerdict::Sound;
}

// Does all the work that needs FreeType. It returns early without releasing anything, because the
// caller's FontFace does that.
FontVerdict checkTables(FontFace& font, const TrueTypeFont& tables,
                        const std::vector<PlacedText>& texts, int windowWidth, int windowHeight,
                        CheckedFont& checked) {
    if (FT_New_Library(&font.memory, &font.library) != 0) {
        return FontVerdict::FreeTypeRefuses;
    }
    // FT_New_Library takes the counting allocator but starts without modules. These two calls add
    // what FT_Init_FreeType would, including the properties set through the environment, such as
    // the choice of hinter.
    FT_Add_Default_Modules(font.library);
    FT_Set_Default_Properties(font.library);
    unsigned glyphOf[kDrawnCharacters] = {};
    std::vector<KerningPair> kerning;
    FontVerdict verdict = readFile(font, tables, texts, glyphOf, kerning, checked.figures);
    if (verdict != FontVerdict::Sound) {
        return verdict;
    }
    FT_Done_Face(font.face);
    // Cleared so that the destructor does not release the same face again if one of the returns
    // below is taken. The library stays, and its memory count carries on.
    font.face = nullptr;
    if (makeDrawnFont(tables, glyphOf, kerning, checked.drawn) != GlyphFault::None) {
        return FontVerdict::GlyphMalformed;
    }
    // From here FreeType sees only the drawn font, so what is measured is what the game will draw.
    // The face reads checked.drawn in place, which must not change while it is open.
    if (openFace(font.library, checked.drawn.data(), checked.drawn.size(), font.face) != 0) {
        return FontVerdict::FreeTypeRefuses;
    }
    std::map<int, bool> done;
    for (const PlacedText& text : texts) {
        // One pass for each distinct size, in the order the texts bring them up; checkSize picks
        // the texts of that size itself.
        if (!done[text.fontSize]) {
            done[text.fontSize] = true;
            verdict = checkSize(font.face, texts, text.fontSize, windowWidth, windowHeight,
                                checked.inks, checked.figures);
            if (verdict != FontVerdict::Sound) {
                return verdict;
            }
        }
    }
    return FontVerdict::Sound;
}

} // namespace

// Tests run from the cheapest up, and FreeType is started only when the tables have passed.
// `checked` may be null, and is written only for a sound font: on any other verdict the caller's
// object keeps what it held.
FontVerdict checkFont(const unsigned char* bytes, std::size_t size,
                      const std::vector<PlacedText>& texts, int windowWidth, int windowHeight,
                      CheckedFont* checked) {
    TrueTypeFont tables;
    if (readTrueTypeFont(bytes, size, tables) != FontFault::None) {
        return FontVerdict::NotPlainTrueType;
    }
    if (!hintingWithinBounds(tables)) {
        return FontVerdict::HintingTooLarge;
    }
    if (tables.unitsPerEm < kSmallestEm || tables.unitsPerEm > kLargestEm) {
        return FontVerdict::EmOutOfRange;
    }
    if (!metricsCoverEveryGlyph(tables)) {
        return FontVerdict::MetricsBroken;
    }
    CheckedFont result;
    // One entry for each text, at the same index; checkSize writes into them without growing the
    // vector.
    result.inks.resize(texts.size());
    FontVerdict verdict;
    {
        // Declared after `result` and closed before it is moved out, so the face is released while
        // the drawn font's bytes it reads are still in place.
        FontFace font;
        verdict = checkTables(font, tables, texts, windowWidth, windowHeight, result);
        // Takes precedence over the verdict: a refused block can show up as a font that does not
        // open or a glyph that fails, or be passed over by FreeType altogether.
        if (font.counted.over) {
            return FontVerdict::TooMuchMemory;
        }
    }
    if (verdict == FontVerdict::Sound && checked != nullptr) {
        *checked = std::move(result);
    }
    return verdict;
}

// Apart from "sound", each text is a clause that gives the reason a font was refused. The switch
// has no default, so a compiler can warn when a new verdict is left out; the "?" at the end
// answers for values outside the enumeration.
const char* verdictName(FontVerdict verdict) {
    switch (verdict) {
    case FontVerdict::Sound:
        return "sound";
    case FontVerdict::NotPlainTrueType:
        return "it is not a plain TrueType font";
    case FontVerdict::HintingTooLarge:
        return "its hinting tables are larger than any font's";
    case FontVerdict::EmOutOfRange:
        // The bounds are written out in the text, so it has to change along with kSmallestEm and
        // kLargestEm.
        return "its em is not between 256 and 4096 units";
    case FontVerdict::MetricsBroken:
        return "its horizontal metrics do not cover its glyphs";
    case FontVerdict::FreeTypeRefuses:
        return "FreeType cannot open it as scalable outlines";
    case FontVerdict::MissingGlyph:
        return "it has no glyph for a character of the game's texts";
    case FontVerdict::GlyphMalformed:
        return "one of its glyphs is malformed";
    case FontVerdict::GlyphTooCostly:
        return "one of its glyphs is made of too many parts";
    case FontVerdict::GlyphFails:
        return "FreeType cannot draw one of its glyphs";
    case FontVerdict::GlyphTooLarge:
        return "one of its glyphs is larger than a text may be";
    case FontVerdict::AdvanceOutOfRange:
        return "one of its glyphs moves the pen too little or too far";
    case FontVerdict::NoInk:
        return "one of its characters leaves no ink";
    case FontVerdict::GlyphsAlike:
        return "two characters of the game's texts look the same in it";
    case FontVerdict::TextTooTall:
        return "a text drawn in it is too tall";
    case FontVerdict::TextOffWindow:
        return "a text drawn in it falls outside the window";
    case FontVerdict::TextPilesUp:
        return "the letters of a text drawn in it pile on one another";
    case FontVerdict::TextTooFaint:
        return "a text drawn in it is too faint to read";
    case FontVerdict::TooMuchMemory:
        return "FreeType needs too much memory for it";
    }
    return "?";
}
