/*
 * Makes variants of the shipped TrueType font in memory and lists each with the verdict it should
 * get. A variant usually starts with fontTables, which splits the font into tables; helpers then
 * edit glyphs, metrics or single fields, and fontOf writes a new directory with matching offsets,
 * lengths and checksums. Variants whose directory or signature must itself be wrong patch the
 * finished bytes instead, since fontOf would write correct values. FreeType serves here only to
 * look up which glyph a character has. The two lists at the end name the builders, which throw
 * when the shipped font is missing.
 */
#include "font_files.h"

#include "game_texts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

namespace {

// Font files store numbers high byte first, so the bytes 01 02 give 258. The checked at() makes a
// read past the end throw instead of returning stray memory.
std::uint32_t get16(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes.at(at)) << 8 | bytes.at(at + 1);
}

std::uint32_t get32(const Bytes& bytes, std::size_t at) {
    return get16(bytes, at) << 16 | get16(bytes, at + 2);
}

// Overwrites in place and never grows the data; a position past the end throws. Bits above the low
// 16 are dropped, which lets put32 pass its whole value for the lower half.
void put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes.at(at) = static_cast<unsigned char>(value >> 8);
    bytes.at(at + 1) = static_cast<unsigned char>(value);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value >> 16);
    put16(bytes, at + 2, value);
}

// Keeps the low 16 bits only, so a negative number converted to unsigned comes out in two's
// complement: -5 is written as FF FB. encodeSimple and the kern builders depend on this.
void append16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    bytes.push_back(static_cast<unsigned char>(value));
}

void append32(Bytes& bytes, std::uint32_t value) {
    append16(bytes, value >> 16);
    append16(bytes, value);
}

// The reference points into the vector, so a later push_back on `tables` may leave it dangling.
// With a tag listed twice the first one is found. A missing tag throws, so a new table has to be
// added with push_back.
Bytes& table(std::vector<FontTable>& tables, const char* tag) {
    for (FontTable& table : tables) {
        if (table.tag == tag) {
            return table.data;
        }
    }
    throw std::runtime_error(std::string("the font has no table ") + tag);
}

// A missing file and an empty one look the same here. Throwing stops a case from editing nothing
// and being judged on that.
Bytes shippedFontOrThrow() {
    Bytes font = shippedFont();
    if (font.empty()) {
        throw std::runtime_error("img/SHOWG.ttf is not built (tools/build-img)");
    }
    return font;
}

// -- glyphs and metrics

std::vector<Bytes> glyphsOf(std::vector<FontTable>& tables) {
    const Bytes& loca = table(tables, "loca");
    const Bytes& glyf = table(tables, "glyf");
    // Byte 50 of head tells how loca stores its offsets: 1 for 32-bit numbers, 0 for 16-bit ones.
    bool longOffsets = get16(table(tables, "head"), 50) == 1;
    std::size_t count = get16(table(tables, "maxp"), 4);
    std::vector<Bytes> glyphs;
    for (std::size_t i = 0; i < count; ++i) {
        // The 16-bit form stores half the offset, so a stored 100 means byte 200 of glyf.
        std::size_t start = longOffsets ? get32(loca, 4 * i) : 2 * get16(loca, 2 * i);
        // loca has one entry more than there are glyphs, so entry i + 1 exists for the last glyph
        // too. Equal start and end mean an empty glyph.
        std::size_t end = longOffsets ? get32(loca, 4 * i + 4) : 2 * get16(loca, 2 * i + 2);
        // The range is copied without a check, so the offsets must ascend and stay within glyf.
        // That is why glyphs are read from a consistent font before anything is damaged.
        glyphs.emplace_back(glyf.begin() + long(start), glyf.begin() + long(end));
    }
    return glyphs;
}

// glyf and loca (32-bit offsets) of these glyphs, and maxp's glyph count.
void setGlyphs(std::vector<FontTable>& tables, const std::vector<Bytes>& glyphs) {
    Bytes glyf, loca;
    for (const Bytes& glyph : glyphs) {
        append32(loca, std::uint32_t(glyf.size()));
        glyf.insert(glyf.end(), glyph.begin(), glyph.end());
        // Pads to a multiple of 4, so that the next glyph starts aligned: 13 bytes become 16. The
        // padding falls inside the glyph's loca range.
        glyf.resize((glyf.size() + 3) / 4 * 4);
    }
    // The closing entry, which gives the last glyph its end.
    append32(loca, std::uint32_t(glyf.size()));
    table(tables, "glyf") = glyf;
    table(tables, "loca") = loca;
    // Must change together with loca: with the old 16-bit setting a reader would take each half of
    // these 32-bit offsets for an entry.
    put16(table(tables, "head"), 50, 1);
    // When glyphs were added, setMetrics has to follow with a metric for each, or hmtx would cover
    // fewer glyphs than maxp announces.
    put16(table(tables, "maxp"), 4, std::uint32_t(glyphs.size()));
}

struct Metric {
    std::uint32_t advance;
    std::uint32_t leftBearing; // as stored: a signed 16-bit number
};

// Gives one metric per glyph. hmtx holds full pairs for the first `longCount` glyphs and only a
// bearing for the rest, which share the last pair's advance. `longCount` must be at least 1, or
// there is no advance to repeat.
std::vector<Metric> metricsOf(std::vector<FontTable>& tables) {
    const Bytes& hmtx = table(tables, "hmtx");
    std::size_t longCount = get16(table(tables, "hhea"), 34);
    std::size_t count = get16(table(tables, "maxp"), 4);
    std::vector<Metric> metrics;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < longCount) {
            metrics.push_back({get16(hmtx, 4 * i), get16(hmtx, 4 * i + 2)});
        } else {
            // With 3 pairs, glyph 5 has its bearing at byte 4 * 3 + 2 * (5 - 3) = 16.
            metrics.push_back(
                {metrics.back().advance, get16(hmtx, 4 * longCount + 2 * (i - longCount))});
        }
    }
    return metrics;
}

// Writes a full pair for each glyph, so the count in hhea becomes the glyph count and no shared
// advances remain. `metrics` needs as many entries as maxp has glyphs.
void setMetrics(std::vector<FontTable>& tables, const std::vector<Metric>& metrics) {
    Bytes hmtx;
    for (const Metric& metric : metrics) {
        append16(hmtx, metric.advance);
        append16(hmtx, metric.leftBearing);
    }
    table(tables, "hmtx") = hmtx;
    put16(table(tables, "hhea"), 34, std::uint32_t(metrics.size()));
}

// A simple glyph's outline, its points as coordinates.
struct Outline {
    // The index of each contour's last point, so the last entry plus one is the number of points.
    // Whoever adds or removes points must correct it.
    std::vector<std::uint32_t> ends;
    Bytes instructions;
    // One entry per point, 1 on the curve and 0 for a control point. The other flag bits are not
    // kept, as they only describe how the coordinates were packed or drawn.
    std::vector<unsigned char> onCurve;
    // Absolute font units, wider than the file's 16 bits, so that an edit can overshoot and
    // encodeSimple can notice it.
    std::vector<long> x, y;
};

// Returns false and leaves `outline` alone for an empty glyph, for one without contours and for a
// composite, whose contour count is negative. Otherwise it unpacks the flags and sums the
// coordinate steps into positions.
bool decodeSimple(const Bytes& glyph, Outline& outline) {
    if (glyph.size() < 10 || std::int16_t(get16(glyph, 0)) <= 0) {
        return false;
    }
    outline = Outline{};
    std::size_t contours = get16(glyph, 0);
    // Skips the contour count and the box. The box is not kept because encodeSimple works it out
    // again from the points.
    std::size_t at = 10;
    for (std::size_t i = 0; i < contours; ++i, at += 2) {
        outline.ends.push_back(get16(glyph, at));
    }
    std::size_t points = outline.ends.back() + 1;
    std::size_t instructionLength = get16(glyph, at);
    at += 2;
    outline.instructions.assign(glyph.begin() + long(at),
                                glyph.begin() + long(at + instructionLength));
    at += instructionLength;
    std::vector<unsigned char> flags;
    while (flags.size() < points) {
        unsigned char flag = glyph.at(at++);
        flags.push_back(flag);
        // This bit says that the next byte counts further points with the same flag: flag 09
        // followed by 3 covers four points.
        if ((flag & 0x08) != 0) {
            for (int repeat = glyph.at(at++); repeat > 0; --repeat) {
                flags.push_back(flag);
            }
        }
    }
    // All x steps come before all y steps, each axis having its own pair of flag bits, so one loop
    // serves both.
    for (int axis = 0; axis < 2; ++axis) {
        unsigned char shortBit = axis == 0 ? 0x02 : 0x04;
        unsigned char sameBit = axis == 0 ? 0x10 : 0x20;
        std::vector<long>& coordinates = axis == 0 ? outline.x : outline.y;
        long value = 0;
        for (std::size_t i = 0; i < points; ++i) {
            // A short step is one byte, with the second bit as its sign: from 100, a byte of 30
            // with that bit clear leads to 70. Without the short bit, the second bit set means no
            // step and no bytes, and clear means a signed 16-bit step.
            if ((flags[i] & shortBit) != 0) {
                long delta = glyph.at(at++);
                value += (flags[i] & sameBit) != 0 ? delta : -delta;
            } else if ((flags[i] & sameBit) == 0) {
                value += std::int16_t(get16(glyph, at));
                at += 2;
            }
            coordinates.push_back(value);
        }
    }
    for (unsigned char flag : flags) {
        outline.onCurve.push_back(flag & 0x01);
    }
    return true;
}

// Every point with a flag of its own and 16-bit coordinates; the box from the points.
Bytes encodeSimple(const Outline& outline) {
    // Needs at least one point, as the box starts from the first. `x`, `y` and `onCurve` must be
    // equally long, and the last entry of `ends` must be that length less one, or a reader would
    // find the wrong number of points.
    Bytes glyph;
    append16(glyph, std::uint32_t(outline.ends.size()));
    long box[4] = {outline.x[0], outline.y[0], outline.x[0], outline.y[0]};
    for (std::size_t i = 0; i < outline.x.size(); ++i) {
        box[0] = std::min(box[0], outline.x[i]);
        box[1] = std::min(box[1], outline.y[i]);
        box[2] = std::max(box[2], outline.x[i]);
        box[3] = std::max(box[3], outline.y[i]);
    }
    for (long edge : box) {
        // Every point lies within the box, so checking its four edges checks all coordinates.
        // Without this, append16 would silently cut an edge down to another number.
        if (edge < -32768 || edge > 32767) {
            throw std::runtime_error("a coordinate past 16 bits");
        }
        append16(glyph, std::uint32_t(edge));
    }
    for (std::uint32_t end : outline.ends) {
        append16(glyph, end);
    }
    append16(glyph, std::uint32_t(outline.instructions.size()));
    glyph.insert(glyph.end(), outline.instructions.begin(), outline.instructions.end());
    for (unsigned char on : outline.onCurve) {
        // The value 0 or 1 is the whole flag byte. With the short and same bits clear, a reader
        // expects a 16-bit step for each coordinate, which is what the loop below writes.
        glyph.push_back(on);
    }
    for (const std::vector<long>* coordinates : {&outline.x, &outline.y}) {
        long previous = 0;
        for (long value : *coordinates) {
            // The first step counts from 0 and the others from the point before: 100 then 70 is
            // written as 100 and -30 (FF E2).
            append16(glyph, std::uint32_t(value - previous));
            previous = value;
        }
    }
    return glyph;
}

// A composite glyph of these components, each placed at (0, 0), with the box given (FreeType
// places the glyph by the box's left edge and the left side bearing, as for a simple glyph).
Bytes compositeOf(const std::vector<unsigned>& components, const Bytes& boxFrom) {
    Bytes glyph;
    // -1 as a signed 16-bit number, the contour count that marks a composite.
    append16(glyph, 0xFFFF);
    for (std::size_t at = 2; at < 10; ++at) {
        // Copies the four box edges from the other glyph's header, or writes zeros when that glyph
        // is empty.
        glyph.push_back(boxFrom.size() >= 10 ? boxFrom[at] : 0);
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        // ARGS_ARE_XY_VALUES, byte arguments, and MORE_COMPONENTS but for the last.
        append16(glyph, 0x0002 | (i + 1 < components.size() ? 0x0020 : 0));
        append16(glyph, components[i]);
        // The two argument bytes, x and y offset, both 0. No flag announces instructions, so the
        // glyph ends after its last component.
        glyph.push_back(0);
        glyph.push_back(0);
    }
    return glyph;
}

// The glyph of each character the game draws, as the shipped font's character map gives it.
std::map<char, unsigned> glyphsOfTheTexts(const Bytes& font) {
    // When FreeType cannot open the font the map stays empty, and callers that use at() then
    // throw.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::map<char, unsigned> glyphs;
    if (FT_Init_FreeType(&library) == 0 &&
        FT_New_Memory_Face(library, font.data(), FT_Long(font.size()), 0, &face) == 0) {
        for (const PlacedText& text : gameTextsAsDrawn()) {
            for (char character : text.text) {
                // The cast keeps a character above 127 from turning negative and then into a huge
                // code. FreeType answers 0 for a character the font does not map.
                glyphs[character] = FT_Get_Char_Index(face, static_cast<unsigned char>(character));
            }
        }
        // A memory face reads from `font` without copying it, so it is closed here while those
        // bytes still exist.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyphs;
}

// -- the cases

// Each glyph with an outline replaced by what `make` makes of it, which may add glyphs at the
// end; their metrics are those of the glyph they were made for.
template <typename Make> Bytes everyOutlineGlyph(Make make) {
    Bytes font = shippedFontOrThrow();
    std::vector<FontTable> tables = fontTables(font);
    std::vector<Bytes> glyphs = glyphsOf(tables);
    std::vector<Metric> metrics = metricsOf(tables);
    // Taken before the loop, because `make` may append glyphs and these must not be turned into
    // something else in their turn.
    std::size_t original = glyphs.size();
    for (std::size_t i = 0; i < original; ++i) {
        // Skips empty glyphs and composites, so `make` only receives glyphs that decodeSimple
        // accepts.
        if (glyphs[i].size() >= 10 && std::int16_t(get16(glyphs[i], 0)) > 0) {
            // `make` may grow the vector and move its elements. Since C++17 the right side of an
            // assignment is evaluated first, so glyphs[i] is looked up afterwards, in the new
            // storage.
            glyphs[i] = make(glyphs, unsigned(i));
            Metric own = metrics[i];
            // Adds one copy for each glyph `make` appended and none if it appended nothing, which
            // keeps metrics and glyphs equally long.
            metrics.resize(glyphs.size(), own);
        }
    }
    setGlyphs(tables, glyphs);
    setMetrics(tables, metrics);
    return fontOf(tables);
}

// A glyph added at the end; its index.
unsigned added(std::vector<Bytes>& glyphs, Bytes glyph) {
    glyphs.push_back(std::move(glyph));
    return unsigned(glyphs.size() - 1);
}

} // namespace

// Turns each outline into `levels` composites stacked on one bottom glyph, each naming the one
// below `fanOut` times. Few bytes ask for much work: 5 levels of 60 references reach the bottom
// 60^5 = 777,600,000 times, though only five glyphs were added.
Bytes compositesDeep(int levels, int fanOut, bool realBottom) {
    // The levels below the first, over an empty glyph: made once, shared by every glyph.
    unsigned shared = 0;
    return everyOutlineGlyph([&](std::vector<Bytes>& glyphs, unsigned glyph) {
        // A copy, not a reference, because added() may move the vector's elements.
        Bytes own = glyphs[glyph];
        std::vector<unsigned> below;
        // 0 stands for not made yet. It cannot be a real value, since added glyphs come after the
        // existing ones. With a real bottom the stack holds this glyph's own outline and has to be
        // made anew each time.
        if (realBottom || shared == 0) {
            unsigned bottom = added(glyphs, realBottom ? own : Bytes());
            // Makes levels - 1 composites, as the one returned below is the top level. With 3
            // levels, two are added here.
            for (int level = levels; level > 1; --level) {
                bottom = added(
                    glyphs, compositeOf(std::vector<unsigned>(std::size_t(fanOut), bottom), own));
            }
            shared = realBottom ? 0 : bottom;
            below.assign(std::size_t(fanOut), bottom);
        } else {
            below.assign(std::size_t(fanOut), shared);
        }
        return compositeOf(below, own);
    });
}

// Throws for a character that the game's texts do not contain.
unsigned glyphOf(const Bytes& font, char character) {
    return glyphsOfTheTexts(font).at(character);
}

namespace {

Bytes compositesFiveDeepFanOut() {
    return compositesDeep(5, 60, false);
}

Bytes compositesFiveDeepFanOutRealBottom() {
    return compositesDeep(5, 60, true);
}

// With a fan-out of 1 the composites form a plain chain, so this case and the one nine deep differ
// in depth alone.
Bytes compositesThreeDeep() {
    return compositesDeep(3, 1, true);
}

Bytes compositesNineDeep() {
    return compositesDeep(9, 1, true);
}

// Each glyph names itself as its only component, so following the references never reaches an
// outline.
Bytes compositesReferringToThemselves() {
    return everyOutlineGlyph([](std::vector<Bytes>& glyphs, unsigned glyph) {
        return compositeOf({glyph}, glyphs[glyph]);
    });
}

// The result of decodeSimple can be ignored, since everyOutlineGlyph passes on simple glyphs only.
// `move` has to leave the outline in the state encodeSimple needs.
template <typename Move> Bytes everyOutlineMoved(Move move) {
    return everyOutlineGlyph([&](std::vector<Bytes>& glyphs, unsigned glyph) {
        Outline outline;
        decodeSimple(glyphs[glyph], outline);
        move(outline);
        return encodeSimple(outline);
    });
}

Bytes everyGlyphScaledTo14000() {
    return everyOutlineMoved([](Outline& outline) {
        auto [xLow, xHigh] = std::minmax_element(outline.x.begin(), outline.x.end());
        auto [yLow, yHigh] = std::minmax_element(outline.y.begin(), outline.y.end());
        // From the box's lower left corner, which stays where it is.
        long left = *xLow, bottom = *yLow;
        // The longer side becomes 14,000 and the shape is kept: a box of 700 by 1,000 is scaled by
        // 14 to 9,800 by 14,000. The scale is worked out before the loop, which overwrites the
        // points the iterators refer to.
        double scale = 14000.0 / double(std::max(*xHigh - left, *yHigh - bottom));
        for (std::size_t i = 0; i < outline.x.size(); ++i) {
            outline.x[i] = left + std::lround(double(outline.x[i] - left) * scale);
            outline.y[i] = bottom + std::lround(double(outline.y[i] - bottom) * scale);
        }
    });
}

// The moved outline still has to fit 16 bits: a top edge up to 32767 - 28000 = 4767 does, and a
// higher one makes encodeSimple throw.
Bytes outlinesMoved28000() {
    return everyOutlineMoved([](Outline& outline) {
        for (long& y : outline.y) {
            y += 28000;
        }
    });
}

// The glyph of 'C', the first character drawn, given a contour of 9,000 points in a row.
Bytes glyphOf9000Points() {
    Bytes font = shippedFontOrThrow();
    std::vector<FontTable> tables = fontTables(font);
    std::vector<Bytes> glyphs = glyphsOf(tables);
    unsigned c = glyphsOfTheTexts(font).at('C');
    Outline outline;
    decodeSimple(glyphs[c], outline);
    // The new points extend the last contour, each one unit to the right of the one before.
    while (outline.x.size() < 9000) {
        outline.x.push_back(outline.x.back() + 1);
        outline.y.push_back(outline.y.back());
        outline.onCurve.push_back(1);
    }
    // The last contour now ends at the last of the 9,000 points, counted from 0.
    outline.ends.back() = 8999;
    glyphs[c] = encodeSimple(outline);
    setGlyphs(tables, glyphs);
    return fontOf(tables);
}

// The glyph of 'a' emptied: no contour, no bytes.
Bytes glyphOfAEmpty() {
    Bytes font = shippedFontOrThrow();
    std::vector<FontTable> tables = fontTables(font);
    std::vector<Bytes> glyphs = glyphsOf(tables);
    // Without bytes the glyph gets equal loca entries for start and end. Its metric stays, so it
    // still takes up room in the text.
    glyphs[glyphsOfTheTexts(font).at('a')].clear();
    setGlyphs(tables, glyphs);
    return fontOf(tables);
}

// The loca entry after the glyph of 'a' pointing past the end of glyf.
Bytes glyphOfAPastGlyf() {
    Bytes font = shippedFontOrThrow();
    std::vector<FontTable> tables = fontTables(font);
    // Writes the same glyphs back, but with 32-bit loca entries, so that the entry patched below
    // is 4 bytes wide whatever the shipped font uses.
    setGlyphs(tables, glyphsOf(tables));
    Bytes& loca = table(tables, "loca");
    // Entry index + 1 is both the end of 'a' and the start of the glyph after it. The patch
    // follows setGlyphs, which would otherwise write the correct offset over it.
    put32(loca, 4 * (glyphsOfTheTexts(font).at('a') + 1),
          std::uint32_t(table(tables, "glyf").size() + 64));
    return fontOf(tables);
}

Bytes everyAdvance65535() {
    Bytes font = shippedFontOrThrow();
    std::vector<FontTable> tables = fontTables(font);
    std::vector<Metric> metrics = metricsOf(tables);
    for (Metric& metric : metrics) {
        // 0x8000 is -32768 as a signed number, the lowest bearing that can be stored, next to the
        // highest advance.
        metric = Metric{65535, 0x8000};
    }
    setMetrics(tables, metrics);
    return fontOf(tables);
}

// A kern table moving each glyph that follows another in a text `units` further on.
Bytes kernedApart(int units) {
    Bytes font = shippedFontOrThrow();
    std::map<char, unsigned> glyphs = glyphsOfTheTexts(font);
    // The set drops repeated pairs and sorts by left, then right glyph. Format 0 needs that order
    // because readers may search it by halving.
    std::set<std::pair<unsigned, unsigned>> pairs;
    for (const PlacedText& text : gameTextsAsDrawn()) {
        for (std::size_t i = 1; i < text.text.size(); ++i) {
            pairs.insert({glyphs[text.text[i - 1]], glyphs[text.text[i]]});
        }
    }
    Bytes kern;
    append16(kern, 0); // version
    append16(kern, 1); // one subtable
    append16(kern, 0); // its version
    // The subtable's length: 14 bytes of header and 6 for each pair, so 100 pairs give 614.
    append16(kern, std::uint32_t(14 + 6 * pairs.size()));
    append16(kern, 0x0001); // horizontal, format 0
    append16(kern, std::uint32_t(pairs.size()));
    // Finds the largest power of two not above the number of pairs, for the header's search
    // fields. For 100 pairs that is 64 with selector 6, written as 384, 6 and 216.
    unsigned range = 1, selector = 0;
    while (range * 2 <= pairs.size()) {
        range *= 2;
        ++selector;
    }
    append16(kern, 6 * range);
    append16(kern, selector);
    append16(kern, std::uint32_t(6 * (pairs.size() - range)));
    for (auto [left, right] : pairs) {
        append16(kern, left);
        append16(kern, right);
        append16(kern, std::uint32_t(units));
    }
    std::vector<FontTable> tables = fontTables(font);
    tables.push_back({"kern", kern});
    return fontOf(tables);
}

Bytes kernedApart1000() {
    return kernedApart(1000);
}

// `change` edits the table in place and may also resize it, since fontOf works out lengths and
// offsets afterwards. The tag must exist, or table() throws.
template <typename Change> Bytes tableChanged(const char* tag, Change change) {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    change(table(tables, tag));
    return fontOf(tables);
}

// Byte 18 of head is unitsPerEm. The outlines stay as they are, so their size relative to the em
// changes: half the units make the letters twice as large.
Bytes withUnitsPerEm(std::uint32_t units) {
    return tableChanged("head", [units](Bytes& head) { put16(head, 18, units); });
}

Bytes unitsPerEm16() {
    return withUnitsPerEm(16);
}

Bytes unitsPerEm62() {
    return withUnitsPerEm(62);
}

Bytes unitsPerEm250() {
    return withUnitsPerEm(250);
}

Bytes unitsPerEm2048() {
    return withUnitsPerEm(2048);
}

// Byte 4 of hhea is the ascender, a signed number, so 20,000 still fits.
Bytes ascender20000() {
    return tableChanged("hhea", [](Bytes& hhea) { put16(hhea, 4, 20000); });
}

Bytes maxpLimits65535() {
    return tableChanged("maxp", [](Bytes& maxp) {
        // Bytes 16 to 24 hold five limits: twilight points, storage, function definitions,
        // instruction definitions and stack elements.
        for (std::size_t at = 16; at <= 24; at += 2) {
            put16(maxp, at, 65535);
        }
    });
}

// Adds the table without looking for one of the same tag. The tag must have four characters,
// spaces included as in "cvt ", because fontOf writes it as it is and a shorter one would shift
// the directory.
Bytes withTable(const char* tag, Bytes data) {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    tables.push_back({tag, std::move(data)});
    return fontOf(tables);
}

Bytes cvtOf972800() {
    // An entry takes 2 bytes, so this is a table of 1,945,600 zero bytes.
    return withTable("cvt ", Bytes(2 * 972800));
}

Bytes fpgmPastTheBound() {
    // The smallest size over the limit. fontAtEveryBound has the same table at exactly the limit,
    // so the two cases hold the bound from both sides.
    return withTable("fpgm", Bytes(kLargestHintingTable + 1));
}

Bytes cffUnderTrueType() {
    return withTable("CFF ", Bytes(64, 1));
}

Bytes cmapTwice() {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    // The copy is complete before push_back can move the tables. Both entries end up with the same
    // bytes at different offsets.
    tables.push_back({"cmap", table(tables, "cmap")});
    return fontOf(tables);
}

Bytes extraTable() {
    Bytes data(4096);
    // With a fixed seed this generator gives the same numbers on every platform, so a failure can
    // be repeated.
    std::mt19937 random(31);
    for (unsigned char& byte : data) {
        byte = static_cast<unsigned char>(random());
    }
    return withTable("Qvra", data);
}

// An axis and a gvar without deltas: FreeType's variable font at its default.
Bytes variableFont() {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    Bytes fvar;
    // Version 1.0, axis records from byte 16, one axis of 20 bytes, no named instances.
    for (std::uint32_t field : {1u, 0u, 16u, 2u, 1u, 20u, 0u, 8u}) {
        append16(fvar, field);
    }
    fvar.insert(fvar.end(), {'w', 'g', 'h', 't'});
    // The axis's lowest, default and highest value as 16.16 fixed-point numbers, hence the shift.
    for (std::uint32_t value : {100u << 16, 400u << 16, 900u << 16}) {
        append32(fvar, value);
    }
    append16(fvar, 0);
    append16(fvar, 256);
    // gvar repeats the glyph count and has to agree with maxp.
    std::uint32_t glyphs = get16(table(tables, "maxp"), 4);
    Bytes gvar;
    append16(gvar, 1);
    append16(gvar, 0);
    append16(gvar, 1);      // axes
    append16(gvar, 0);      // shared tuples
    append32(gvar, 20);     // their offset
    append16(gvar, glyphs); // glyphs
    append16(gvar, 0);      // 16-bit offsets
    // Where the glyphs' data would start: after 20 bytes of header and one 2-byte offset more than
    // there are glyphs. 100 glyphs give 222.
    append32(gvar, 20 + 2 * (glyphs + 1));
    // Fills the offsets with zeros. Equal neighbours mean no data, so no glyph has variations.
    gvar.resize(20 + 2 * (glyphs + 1));
    tables.push_back({"fvar", fvar});
    tables.push_back({"gvar", gvar});
    return fontOf(tables);
}

Bytes everyGlyphEmpty() {
    // With all offsets 0 each glyph starts and ends at byte 0, in the 16-bit and the 32-bit form
    // alike. glyf itself keeps its bytes.
    return tableChanged("loca", [](Bytes& loca) { std::fill(loca.begin(), loca.end(), 0); });
}

Bytes glyfRandom() {
    // loca stays as it was, so glyphs are found at their proper places and only their contents are
    // nonsense.
    return tableChanged("glyf", [](Bytes& glyf) {
        std::mt19937 random(25);
        for (unsigned char& byte : glyf) {
            byte = static_cast<unsigned char>(random());
        }
    });
}

// The directory is not adjusted, so its entries still claim the offsets and lengths of the whole
// font.
Bytes cutAt(std::size_t size) {
    Bytes font = shippedFontOrThrow();
    font.resize(size);
    return font;
}

Bytes cutAt3000() {
    return cutAt(3000);
}

Bytes cutAt20000() {
    return cutAt(20000);
}

// The font must have the table, because erase may not be given the end of the vector.
Bytes without(const char* tag) {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    tables.erase(std::find_if(tables.begin(), tables.end(),
                              [tag](const FontTable& table) { return table.tag == tag; }));
    return fontOf(tables);
}

Bytes withoutCmap() {
    return without("cmap");
}

Bytes withoutPost() {
    return without("post");
}

// The name table's entry claiming 2 GiB.
Bytes nameClaiming2GiB() {
    Bytes font = shippedFontOrThrow();
    // The directory follows a 12-byte header, in entries of 16 bytes: tag, checksum at 4, offset
    // at 8, length at 12. Here only the length changes, and no data is added.
    for (std::size_t entry = 12; entry < 12 + 16 * get16(font, 4); entry += 16) {
        if (std::memcmp(font.data() + entry, "name", 4) == 0) {
            put32(font, entry + 12, 0x80000000u);
        }
    }
    return font;
}

// Changes the first four bytes only; the directory and the tables stay those of a TrueType font.
Bytes withVersion(const char* version) {
    Bytes font = shippedFontOrThrow();
    std::memcpy(font.data(), version, 4);
    return font;
}

Bytes openTypeCff() {
    return withVersion("OTTO");
}

Bytes woff2Signature() {
    return withVersion("wOF2");
}

// A collection of the one font: the ttcf header, then the font with its offsets moved on.
Bytes collection() {
    Bytes font = shippedFontOrThrow();
    Bytes file;
    file.insert(file.end(), {'t', 't', 'c', 'f'});
    append32(file, 0x00010000);
    append32(file, 1);
    append32(file, 16);
    for (std::size_t entry = 12; entry < 12 + 16 * get16(font, 4); entry += 16) {
        // Offsets in a collection count from the start of the file, so each grows by the 16 bytes
        // of header put in front.
        put32(font, entry + 8, get32(font, entry + 8) + 16);
    }
    file.insert(file.end(), font.begin(), font.end());
    return file;
}

Bytes woffWith200MiB() {
    return woffWithZeros(shippedFontOrThrow(), 200);
}

Bytes woffWith1000MiB() {
    return woffWithZeros(shippedFontOrThrow(), 1000);
}

Bytes shipped() {
    return shippedFontOrThrow();
}

} // namespace

Bytes shippedFont() {
    // The path is relative, so the program must run from the directory that holds img. If the file
    // cannot be opened, the iterators are at their end at once and the result is empty.
    std::ifstream in("img/SHOWG.ttf", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies each table out in directory order. It takes offsets and lengths at their word, so they
// must lie within the font; variants with a damaged directory cannot be taken apart again here.
std::vector<FontTable> fontTables(const Bytes& font) {
    std::vector<FontTable> tables;
    for (std::size_t entry = 12; entry < 12 + 16 * get16(font, 4); entry += 16) {
        std::size_t at = get32(font, entry + 8);
        std::size_t length = get32(font, entry + 12);
        tables.push_back({std::string(font.begin() + long(entry), font.begin() + long(entry + 4)),
                          Bytes(font.begin() + long(at), font.begin() + long(at + length))});
    }
    return tables;
}

// Writes the directory, then the data, in the order given and without sorting, so tables added
// with push_back come last. The directory goes first with offsets worked out in advance, which
// means both loops must pad in the same way.
Bytes fontOf(const std::vector<FontTable>& tables, std::uint32_t version) {
    Bytes font;
    append32(font, version);
    append16(font, std::uint32_t(tables.size()));
    // The same search fields as in a kern table: 10 tables give a range of 8 and selector 3,
    // written as 128, 3 and 32.
    unsigned range = 1, selector = 0;
    while (range * 2 <= tables.size()) {
        range *= 2;
        ++selector;
    }
    append16(font, 16 * range);
    append16(font, selector);
    append16(font, std::uint32_t(16 * (tables.size() - range)));
    // The first table starts right after the directory: at byte 172 with 10 tables.
    std::size_t at = 12 + 16 * tables.size();
    for (const FontTable& table : tables) {
        Bytes padded = table.data;
        padded.resize((padded.size() + 3) / 4 * 4);
        // The checksum adds the table's 32-bit words, the last one filled up with zeros, and wraps
        // at 32 bits.
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < padded.size(); i += 4) {
            sum += get32(padded, i);
        }
        font.insert(font.end(), table.tag.begin(), table.tag.end());
        append32(font, sum);
        append32(font, std::uint32_t(at));
        // The length without padding, while `at` moves on by the padded size.
        append32(font, std::uint32_t(table.data.size()));
        at += padded.size();
    }
    for (const FontTable& table : tables) {
        font.insert(font.end(), table.data.begin(), table.data.end());
        font.resize((font.size() + 3) / 4 * 4);
    }
    return font;
}

Bytes woffWithZeros(const Bytes& font, int zeroMiB) {
    struct Packed {
        std::string tag;
        Bytes data;
        std::uint32_t length;
    };
    std::vector<Packed> packed;
    for (const FontTable& table : fontTables(font)) {
        uLongf length = compressBound(uLong(table.data.size()));
        Bytes data(length);
        // `length` goes in as the room available and comes back as the bytes used, hence the
        // resize after it.
        compress2(data.data(), &length, table.data.data(), uLong(table.data.size()), 9);
        data.resize(length);
        // In WOFF, equal packed and full lengths mean that the table is not compressed, and the
        // packed one may not be larger.
        if (data.size() >= table.data.size()) {
            data = table.data; // stored as it is where compressing gains nothing
        }
        packed.push_back({table.tag, data, std::uint32_t(table.data.size())});
    }
    // zlib with a full flush after each MiB of zeros: every MiB after the first compresses to
    // the same bytes, so that a GiB of them costs no more than one to make. The stream ends
    // with an empty last block and the Adler-32 of the zeros (1, and their count mod 65521).
    Bytes zeros(1 << 20);
    z_stream stream{};
    deflateInit(&stream, 9);
    Bytes chunks[2];
    for (Bytes& chunk : chunks) {
        // The extra room lets one call to deflate put out the whole chunk and its flush.
        chunk.resize(compressBound(uLong(zeros.size())) + 64);
        stream.next_in = zeros.data();
        stream.avail_in = uInt(zeros.size());
        stream.next_out = chunk.data();
        stream.avail_out = uInt(chunk.size());
        // A full flush ends on a byte boundary and forgets the data before it. That is why the
        // chunks can be joined as plain bytes and the second one repeated.
        deflate(&stream, Z_FULL_FLUSH);
        chunk.resize(chunk.size() - stream.avail_out);
    }
    deflateEnd(&stream);
    Bytes zeroTable = chunks[0];
    // `zeroMiB` must be at least 1, since the first chunk is in place already. For 200 the second
    // chunk is added 199 times.
    for (int i = 1; i < zeroMiB; ++i) {
        zeroTable.insert(zeroTable.end(), chunks[1].begin(), chunks[1].end());
    }
    std::uint32_t zeroLength = std::uint32_t(zeroMiB) << 20;
    zeroTable.insert(zeroTable.end(), {0x03, 0x00});
    // 200 MiB are 209,715,200 zeros, which leave 48,000 after division by 65521; that goes in the
    // upper half and 1 in the lower.
    append32(zeroTable, (zeroLength % 65521) << 16 | 1);
    packed.push_back({"zero", zeroTable, zeroLength});

    // The size of the font once unpacked: header, directory and padded tables at their full
    // lengths, the zeros included.
    std::uint32_t sfntSize = 12 + 16 * std::uint32_t(packed.size());
    for (const Packed& table : packed) {
        sfntSize += (table.length + 3) / 4 * 4;
    }
    Bytes file;
    file.insert(file.end(), {'w', 'O', 'F', 'F'});
    append32(file, 0x00010000);
    append32(file, 0); // the file's length, below
    append16(file, std::uint32_t(packed.size()));
    append16(file, 0);
    append32(file, sfntSize);
    append16(file, 1);
    append16(file, 0);
    for (int i = 0; i < 5; ++i) {
        append32(file, 0); // no metadata, no private data
    }
    // The header so far is 44 bytes and each directory entry takes 20, so this is where the first
    // table's data starts.
    std::size_t at = file.size() + 20 * packed.size();
    for (const Packed& table : packed) {
        file.insert(file.end(), table.tag.begin(), table.tag.end());
        append32(file, std::uint32_t(at));
        append32(file, std::uint32_t(table.data.size()));
        append32(file, table.length);
        // The checksum field, left at 0 for all tables.
        append32(file, 0);
        at += (table.data.size() + 3) / 4 * 4;
    }
    for (const Packed& table : packed) {
        file.insert(file.end(), table.data.begin(), table.data.end());
        file.resize((file.size() + 3) / 4 * 4);
    }
    // Only now is the file's length known; it replaces the 0 written at byte 8.
    put32(file, 8, std::uint32_t(file.size()));
    return file;
}

namespace {

// Bytecode that runs as long as FreeType lets it without an error: function 0 loops 48 times
// over 20,000 instructions (each run of the interpreter may take a million, and may jump back
// 50 times), called by prep and by the program of every glyph.
Bytes hintingAtFreeTypesLimits() {
    constexpr unsigned char kPushByte = 0xB0, kPushWord = 0xB8, kPop = 0x21, kSub = 0x61,
                            kDup = 0x20, kSwap = 0x23, kJumpIfTrue = 0x78, kCall = 0x2B,
                            kFunction = 0x2C, kEndFunction = 0x2D;
    Bytes loop;
    // 10,000 pairs of push and pop are 20,000 instructions in 30,000 bytes. The loop cannot grow
    // much, because the jump back has to fit a signed 16-bit number.
    for (int i = 0; i < 10000; ++i) {
        loop.insert(loop.end(), {kPushByte, 1, kPop});
    }
    // The count less one, and back to the loop's start while it is not 0.
    loop.insert(loop.end(), {kPushByte, 1, kSub, kDup, kPushWord});
    // A jump counts from its own instruction. That lies 3 bytes on, after the two bytes of this
    // number and the swap: at 30,005 bytes so far the jump is at 30,008, and the offset is
    // -30,008.
    std::uint32_t back = std::uint32_t(-int(loop.size() + 3)) & 0xFFFF;
    append16(loop, back);
    loop.insert(loop.end(), {kSwap, kJumpIfTrue});
    // Defines function 0 and starts it by pushing the count of 48. That makes 960,000 instructions
    // in the body and 47 jumps back.
    Bytes fpgm = {kPushByte, 0, kFunction, kPushByte, 48};
    fpgm.insert(fpgm.end(), loop.begin(), loop.end());
    // Removes the count, by now 0, so that the function leaves the stack as it found it.
    fpgm.insert(fpgm.end(), {kPop, kEndFunction});
    const Bytes call = {kPushByte, 0, kCall};
    Bytes font = everyOutlineMoved([&call](Outline& outline) { outline.instructions = call; });
    std::vector<FontTable> tables = fontTables(font);
    table(tables, "prep") = call;
    tables.push_back({"fpgm", fpgm});
    // Byte 26 of maxp is the size of the largest glyph program.
    put16(table(tables, "maxp"), 26, std::uint32_t(call.size()));
    return fontOf(tables);
}

// -- hinting programs that run as long as FreeType lets them, each run

constexpr unsigned char kPushByte = 0xB0, kPushTwoBytes = 0xB1, kPushWord = 0xB8, kPushBytes = 0x40,
                        kSub = 0x61, kDup = 0x20, kSwap = 0x23, kPop = 0x21, kJumpIfTrue = 0x78,
                        kZonePointers = 0x16, kShiftZone = 0x37, kInterpolateX = 0x31,
                        kInstructionControl = 0x8E;

// `body` (which leaves the stack as it found it) run `times` times, counted on the stack; or,
// with times 0, again and again until FreeType stops the program.
Bytes looped(const Bytes& body, int times) {
    // Jumps are relative, so a program may be put in front of the result, as onTwilight does,
    // without changing them. `times` is pushed as a signed 16-bit number and must not exceed
    // 32,767.
    Bytes program;
    if (times > 0) {
        program.push_back(kPushWord);
        append16(program, std::uint32_t(times));
    }
    std::size_t start = program.size();
    program.insert(program.end(), body.begin(), body.end());
    if (times > 0) {
        program.insert(program.end(), {kPushByte, 1, kSub, kDup, kPushWord});
        // The position of the jump instruction, after the 2 bytes of the offset and the swap. The
        // swap is needed because the jump takes its condition from the top of the stack and the
        // offset from below it.
        std::size_t jump = program.size() + 3;
        append16(program, std::uint32_t(-int(jump - start)) & 0xFFFF);
        program.insert(program.end(), {kSwap, kJumpIfTrue, kPop});
    } else {
        program.push_back(kPushWord);
        // Here the offset's 2 bytes and the 2 of the pushed 1 come before the jump. The 1 is its
        // condition, so it is always taken. A body of 512 bytes puts the jump at 517.
        std::size_t jump = program.size() + 4;
        append16(program, std::uint32_t(-int(jump - start)) & 0xFFFF);
        program.insert(program.end(), {kPushByte, 1, kJumpIfTrue});
    }
    return program;
}

// 255 SHZ[1] of the zone that zp2 names: each shifts every point of it.
Bytes shiftZone255() {
    // Pushes 255 zeros and then uses them up, as each shift takes one number off the stack. That
    // balance is what allows `looped` to repeat the 512 bytes.
    Bytes body{kPushBytes, 255};
    body.resize(body.size() + 255, 0);
    body.resize(body.size() + 255, kShiftZone);
    return body;
}

// Every zone pointer on the twilight zone: SHZ shifts it by the displacement of its point 0.
Bytes onTwilight(Bytes program) {
    program.insert(program.begin(), {kPushByte, 0, kZonePointers});
    return program;
}

// 255 IUP[x], each going over every point of the glyph.
Bytes interpolate255() {
    // This instruction takes nothing from the stack, so no pushes are needed.
    return Bytes(255, kInterpolateX);
}

// INSTCTRL 3 = 4: the interpreter's compatibility mode off, in which IUP after the first is
// skipped.
const Bytes kCompatibilityOff = {kPushTwoBytes, 4, 3, kInstructionControl};

// The cases below fill this by position, so the order of the fields matters.
struct Hinting {
    Bytes prep;
    Bytes glyphProgram; // for every glyph with an outline, or `only` alone
    // 0 stands for all glyphs.
    char only = 0;
    int twilightPoints = 0;
    // With 0 no cvt table is added.
    std::size_t cvtEntries = 0;
};

Bytes hinted(const Hinting& hinting) {
    Bytes font = shippedFontOrThrow();
    // Glyph 0 also serves as the mark for no restriction, which works as long as the character
    // named is one the font maps.
    unsigned only = hinting.only != 0 ? glyphsOfTheTexts(font).at(hinting.only) : 0;
    std::vector<FontTable> tables = fontTables(font);
    std::vector<Bytes> glyphs = glyphsOf(tables);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        Outline outline;
        // decodeSimple comes last in the test, and its false result passes over empty glyphs and
        // composites.
        if ((only == 0 || i == only) && decodeSimple(glyphs[i], outline)) {
            outline.instructions = hinting.glyphProgram;
            glyphs[i] = encodeSimple(outline);
        }
    }
    setGlyphs(tables, glyphs);
    table(tables, "prep") = hinting.prep;
    if (hinting.cvtEntries > 0) {
        tables.push_back({"cvt ", Bytes(2 * hinting.cvtEntries)});
    }
    // Looked up after the push_back above, which may have moved the tables.
    Bytes& maxp = table(tables, "maxp");
    put16(maxp, 16, std::uint32_t(hinting.twilightPoints));
    // Room for the 255 numbers shiftZone255 pushes, together with the count and the jump's
    // operands.
    put16(maxp, 24, 512); // stack elements
    put16(maxp, 26, std::uint32_t(hinting.glyphProgram.size()));
    return fontOf(tables);
}

Bytes twilightLoopInEveryGlyph() {
    return hinted({kCompatibilityOff, onTwilight(looped(shiftZone255(), 0)), 0, 1024, 32000});
}

Bytes twilightLoopInPrep() {
    // 3,600 times 255: about 920,000 SHZ, within the million instructions a run.
    Bytes prep = onTwilight(looped(shiftZone255(), 3600));
    // The glyph program is empty, so outlines carry no instructions and prep does all the work. A
    // pass of its loop takes 262 instructions, which makes 943,200 in 3,600 passes.
    return hinted({prep, {}, 0, 1024, 32000});
}

Bytes ownPointsLoopInEveryGlyph() {
    return hinted({kCompatibilityOff, looped(shiftZone255(), 0), 0, 0, 32000});
}

// Only 'a' gets the loop. The other glyphs keep the programs they came with, though prep is
// replaced for all.
Bytes twilightLoopInTheA() {
    return hinted({kCompatibilityOff, onTwilight(looped(shiftZone255(), 0)), 'a', 1024, 32000});
}

Bytes interpolationLoopInEveryGlyph() {
    return hinted({kCompatibilityOff, looped(interpolate255(), 0), 0, 0, 32000});
}

Bytes twilightLoopInPrepPastTheCap() {
    return hinted({onTwilight(looped(shiftZone255(), 0)), {}, 0, 1024, 32000});
}

// -- the character map

// The shipped font's character map: each character and its glyph.
std::map<std::uint32_t, unsigned> characterMap(const Bytes& font) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::map<std::uint32_t, unsigned> mapping;
    if (FT_Init_FreeType(&library) == 0 &&
        FT_New_Memory_Face(library, font.data(), FT_Long(font.size()), 0, &face) == 0) {
        FT_UInt glyph = 0;
        // FreeType sets the glyph to 0 when there is no further character, which also ends the
        // loop at once for an empty map.
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
             c = FT_Get_Next_Char(face, c, &glyph)) {
            mapping[std::uint32_t(c)] = glyph;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return mapping;
}

// A cmap of one Windows Unicode subtable of format 12, a group for each character.
Bytes format12Cmap(const std::map<std::uint32_t, unsigned>& mapping) {
    Bytes cmap;
    append16(cmap, 0);
    append16(cmap, 1);
    // Platform 3 with encoding 10 is Windows with full Unicode. The subtable starts at byte 12,
    // after 4 bytes of header and 8 of this record.
    append16(cmap, 3);
    append16(cmap, 10);
    append32(cmap, 12);
    append16(cmap, 12);
    append16(cmap, 0);
    // 16 bytes of header and 12 for each group, so 100 characters give 1,216.
    append32(cmap, std::uint32_t(16 + 12 * mapping.size()));
    append32(cmap, 0);
    append32(cmap, std::uint32_t(mapping.size()));
    // The map goes through the characters in ascending order, which format 12 requires of its
    // groups. Each group starts and ends at the same character.
    for (const auto& [character, glyph] : mapping) {
        append32(cmap, character);
        append32(cmap, character);
        append32(cmap, glyph);
    }
    return cmap;
}

Bytes withCmap(const std::map<std::uint32_t, unsigned>& mapping) {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    table(tables, "cmap") = format12Cmap(mapping);
    return fontOf(tables);
}

// Every letter of the alphabet, in both cases, mapped to `glyph`.
std::map<std::uint32_t, unsigned> lettersTo(unsigned glyph) {
    // Starts from the shipped mapping, so digits, spaces and punctuation keep their own glyphs.
    std::map<std::uint32_t, unsigned> mapping = characterMap(shippedFontOrThrow());
    for (std::uint32_t c = 0; c < 128; ++c) {
        if (std::isalpha(int(c)) != 0) {
            mapping[c] = glyph;
        }
    }
    return mapping;
}

Bytes everyLetterTheO() {
    return withCmap(lettersTo(glyphsOfTheTexts(shippedFontOrThrow()).at('o')));
}

// One glyph added: 'o' with a contour of 8,000 points in a row, its program a loop of IUP.
Bytes everyLetterOneGlyphOf8000Points() {
    Bytes font = shippedFontOrThrow();
    std::vector<FontTable> tables = fontTables(font);
    std::vector<Bytes> glyphs = glyphsOf(tables);
    std::vector<Metric> metrics = metricsOf(tables);
    unsigned o = glyphsOfTheTexts(font).at('o');
    Outline outline;
    decodeSimple(glyphs[o], outline);
    while (outline.x.size() < 8000) {
        // Steps back and forth by one unit, so the added points widen the box by a unit at most,
        // unlike the row in glyphOf9000Points.
        outline.x.push_back(outline.x.back() + (outline.x.size() % 2 == 0 ? 1 : -1));
        outline.y.push_back(outline.y.back());
        outline.onCurve.push_back(1);
    }
    outline.ends.back() = 7999;
    outline.instructions = looped(interpolate255(), 0);
    glyphs.push_back(encodeSimple(outline));
    // The copy of the metric of 'o' keeps the two lists equally long, as setMetrics needs.
    metrics.push_back(metrics[o]);
    setGlyphs(tables, glyphs);
    setMetrics(tables, metrics);
    table(tables, "prep") = kCompatibilityOff;
    put16(table(tables, "maxp"), 26, std::uint32_t(outline.instructions.size()));
    // The new glyph is the last, so its index is the count less one.
    std::map<std::uint32_t, unsigned> mapping = lettersTo(unsigned(glyphs.size() - 1));
    table(tables, "cmap") = format12Cmap(mapping);
    return fontOf(tables);
}

// -- outlines too small or too thin to read

Bytes everyGlyphA5UnitSquare() {
    return everyOutlineMoved([](Outline& outline) {
        // Both corners are read before the lists they come from are replaced. The square sits at
        // the lower left of the old outline.
        long x = *std::min_element(outline.x.begin(), outline.x.end());
        long y = *std::min_element(outline.y.begin(), outline.y.end());
        outline.ends = {3};
        outline.x = {x, x, x + 5, x + 5};
        outline.y = {y, y + 5, y + 5, y};
        outline.onCurve = {1, 1, 1, 1};
    });
}

Bytes everyGlyphSqueezed100Times() {
    return everyOutlineMoved([](Outline& outline) {
        long left = *std::min_element(outline.x.begin(), outline.x.end());
        for (long& x : outline.x) {
            // Whole-number division: an outline 750 units wide becomes 7. Heights do not change.
            x = left + (x - left) / 100;
        }
    });
}

// The largest value the TrueType format allows. With the outlines unchanged, a letter 1,000 units
// high covers only about a sixteenth of the em.
Bytes unitsPerEm16384() {
    return withUnitsPerEm(16384);
}

// -- metrics that stack every letter on the one before

Bytes everyAdvance0() {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    std::vector<Metric> metrics = metricsOf(tables);
    for (Metric& metric : metrics) {
        // The bearings stay, so each glyph keeps its own shift while the pen does not move between
        // letters.
        metric.advance = 0;
    }
    setMetrics(tables, metrics);
    return fontOf(tables);
}

// Changes only the count in hhea. hmtx keeps its bytes, so the two no longer agree.
Bytes numberOfHMetrics(std::uint32_t count) {
    return tableChanged("hhea", [count](Bytes& hhea) { put16(hhea, 34, count); });
}

Bytes numberOfHMetrics0() {
    return numberOfHMetrics(0);
}

Bytes numberOfHMetricsPastTheGlyphs() {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    return numberOfHMetrics(get16(table(tables, "maxp"), 4) + 100);
}

// Every pair of the texts kerned back by the advance of its first glyph.
Bytes kernedBackByTheAdvance() {
    Bytes font = shippedFontOrThrow();
    std::vector<FontTable> tables = fontTables(font);
    std::vector<Metric> metrics = metricsOf(tables);
    std::map<char, unsigned> glyphs = glyphsOfTheTexts(font);
    std::map<std::pair<unsigned, unsigned>, std::uint32_t> pairs;
    for (const PlacedText& text : gameTextsAsDrawn()) {
        for (std::size_t i = 1; i < text.text.size(); ++i) {
            unsigned left = glyphs[text.text[i - 1]];
            // Added to the advance this gives 0, so the second letter of a pair starts where the
            // first did. An advance of 600 is stored as FD A8.
            pairs[{left, glyphs[text.text[i]]}] = std::uint32_t(-int(metrics[left].advance));
        }
    }
    Bytes kern;
    append16(kern, 0);
    append16(kern, 1);
    append16(kern, 0);
    append16(kern, std::uint32_t(14 + 6 * pairs.size()));
    append16(kern, 0x0001);
    append16(kern, std::uint32_t(pairs.size()));
    append16(kern, 6);
    append16(kern, 0);
    append16(kern, std::uint32_t(6 * (pairs.size() - 1)));
    for (const auto& [pair, value] : pairs) {
        append16(kern, pair.first);
        append16(kern, pair.second);
        append16(kern, value & 0xFFFF);
    }
    tables.push_back({"kern", kern});
    return fontOf(tables);
}

// -- tables claiming every byte to the end of the file

// hmtx, vmtx, cmap, kern, hdmx, loca, COLR, CPAL and SVG each claiming all from where it starts
// to the end of a file padded to 1.97 MB (a vmtx, kern, hdmx, COLR, CPAL and SVG of a few bytes
// added first).
Bytes nineTablesToTheEnd() {
    std::vector<FontTable> tables = fontTables(shippedFontOrThrow());
    for (const char* tag : {"vmtx", "kern", "hdmx", "COLR", "CPAL", "SVG "}) {
        tables.push_back({tag, Bytes(16)});
    }
    tables.push_back({"zzzz", Bytes(1970000)});
    // The lengths are patched after fontOf, which would write the true ones.
    Bytes font = fontOf(tables);
    for (std::size_t entry = 12; entry < 12 + 16 * get16(font, 4); entry += 16) {
        std::string tag(font.begin() + long(entry), font.begin() + long(entry + 4));
        for (const char* claiming :
             {"hmtx", "vmtx", "cmap", "kern", "hdmx", "loca", "COLR", "CPAL", "SVG "}) {
            if (tag == claiming) {
                // File size less offset, so the claim ends exactly at the last byte. No single
                // range leaves the file; they overlap one another.
                put32(font, entry + 12, std::uint32_t(font.size() - get32(font, entry + 8)));
            }
        }
    }
    return font;
}

// -- harmless

Bytes everyChecksum0() {
    Bytes font = shippedFontOrThrow();
    for (std::size_t entry = 12; entry < 12 + 16 * get16(font, 4); entry += 16) {
        put32(font, entry + 4, 0);
        if (std::memcmp(font.data() + entry, "head", 4) == 0) {
            // Byte 8 of head holds a checksum over the whole file, outside the directory, so it is
            // cleared separately.
            put32(font, get32(font, entry + 8) + 8, 0);
        }
    }
    return font;
}

// The shipped mapping and a character of the planes past the first for every other code point
// from U+10000, each to a glyph of its own, in a group of its own: 1.3 MB of cmap.
Bytes bigFormat12Cmap() {
    Bytes font = shippedFontOrThrow();
    std::map<std::uint32_t, unsigned> mapping = characterMap(font);
    std::vector<FontTable> tables = fontTables(font);
    unsigned glyphs = get16(table(tables, "maxp"), 4);
    for (std::uint32_t i = 0; i < 110000; ++i) {
        // Steps of 2 leave a gap after each character, so no two could share a group. The last is
        // U+45B5E, within Unicode. The glyphs run from 1 to the last and start over, never
        // reaching 0; the font needs at least two.
        mapping[0x10000 + 2 * i] = 1 + i % (glyphs - 1);
    }
    return withCmap(mapping);
}

} // namespace

// Puts component count, bytecode limits and hinting table sizes at exactly the allowed values. It
// is expected to pass, so a bound that refuses its own limit shows up here.
Bytes fontAtEveryBound() {
    Bytes font = everyOutlineGlyph([](std::vector<Bytes>& glyphs, unsigned glyph) {
        // Copied first, since added() may move the glyphs.
        Bytes own = glyphs[glyph];
        unsigned copy = added(glyphs, own);
        return compositeOf(std::vector<unsigned>(std::size_t(kGlyphLimits.components), copy), own);
    });
    std::vector<FontTable> tables = fontTables(font);
    Bytes& maxp = table(tables, "maxp");
    const BytecodeLimits& most = kBytecodeLimits;
    put16(maxp, 16, std::uint32_t(most.twilightPoints));
    put16(maxp, 18, std::uint32_t(most.storage));
    put16(maxp, 20, std::uint32_t(most.functionDefs));
    put16(maxp, 22, std::uint32_t(most.instructionDefs));
    put16(maxp, 24, std::uint32_t(most.stackElements));
    // A zero byte is an instruction that sets the vectors to the y axis and needs nothing on the
    // stack, so tables full of them are valid programs. `maxp` must not be used after the
    // push_backs that follow.
    table(tables, "prep") = Bytes(kLargestHintingTable);
    tables.push_back({"cvt ", Bytes(kLargestHintingTable)});
    tables.push_back({"fpgm", Bytes(kLargestHintingTable)});
    return fontOf(tables);
}

// Names each builder without calling it, so listing a case reads no file. The verdict says which
// rule must refuse the font, not merely that it is refused.
const std::vector<FontCase> kHostileFonts = {
    // What the last review found getting through: texts that cannot be read, tables that claim
    // the whole file.
    {"every letter mapped to one 8000-point glyph whose program loops IUP",
     everyLetterOneGlyphOf8000Points, FontVerdict::GlyphsAlike},
    {"every letter a 5x5-unit square", everyGlyphA5UnitSquare, FontVerdict::TextTooFaint},
    {"unitsPerEm 16384, outlines unchanged", unitsPerEm16384, FontVerdict::EmOutOfRange},
    {"every letter squeezed to 1/100 of its width", everyGlyphSqueezed100Times,
     FontVerdict::TextTooFaint},
    {"every advance 0", everyAdvance0, FontVerdict::AdvanceOutOfRange},
    {"numberOfHMetrics 0", numberOfHMetrics0, FontVerdict::MetricsBroken},
    {"a kern of -advance for every pair", kernedBackByTheAdvance, FontVerdict::TextPilesUp},
    {"every letter mapped to the glyph of 'o'", everyLetterTheO, FontVerdict::GlyphsAlike},
    {"nine tables each claiming every byte to the end of a 1.97 MB file", nineTablesToTheEnd,
     FontVerdict::NotPlainTrueType},
    // What the review before found getting through.
    {"a WOFF wrapper with a 200 MiB table of zeros", woffWith200MiB, FontVerdict::NotPlainTrueType},
    {"a WOFF wrapper with a 1000 MiB table of zeros", woffWith1000MiB,
     FontVerdict::NotPlainTrueType},
    {"composites five deep, 60 references a level", compositesFiveDeepFanOut,
     FontVerdict::GlyphTooCostly},
    {"composites five deep, 60 references a level, a real glyph at the bottom",
     compositesFiveDeepFanOutRealBottom, FontVerdict::GlyphTooCostly},
    {"every glyph scaled to a 14,000-unit box", everyGlyphScaledTo14000,
     FontVerdict::GlyphTooLarge},
    {"unitsPerEm 250", unitsPerEm250, FontVerdict::EmOutOfRange},
    {"every outline moved 28,000 units up", outlinesMoved28000, FontVerdict::TextOffWindow},
    {"every advance 65535, left side bearing -32768", everyAdvance65535,
     FontVerdict::AdvanceOutOfRange},
    {"a cvt table of 972,800 entries", cvtOf972800, FontVerdict::HintingTooLarge},
    {"maxp's bytecode limits all 65535", maxpLimits65535, FontVerdict::HintingTooLarge},
    // Refused before.
    {"unitsPerEm 16", unitsPerEm16, FontVerdict::EmOutOfRange},
    {"unitsPerEm 62", unitsPerEm62, FontVerdict::EmOutOfRange},
    {"every glyph empty", everyGlyphEmpty, FontVerdict::NoInk},
    {"glyf random", glyfRandom, FontVerdict::GlyphMalformed},
    {"cut at 3,000 bytes", cutAt3000, FontVerdict::NotPlainTrueType},
    {"cut at 20,000 bytes", cutAt20000, FontVerdict::NotPlainTrueType},
    {"no cmap", withoutCmap, FontVerdict::NotPlainTrueType},
    {"no post", withoutPost, FontVerdict::NotPlainTrueType},
    // Each rule's other cases.
    {"a collection of the one font", collection, FontVerdict::NotPlainTrueType},
    {"the OpenType CFF version", openTypeCff, FontVerdict::NotPlainTrueType},
    {"the WOFF2 signature", woff2Signature, FontVerdict::NotPlainTrueType},
    {"a CFF table under the TrueType version", cffUnderTrueType, FontVerdict::NotPlainTrueType},
    {"a variable font", variableFont, FontVerdict::NotPlainTrueType},
    {"the name table claiming 2 GiB", nameClaiming2GiB, FontVerdict::NotPlainTrueType},
    {"cmap listed twice", cmapTwice, FontVerdict::NotPlainTrueType},
    {"an fpgm one byte past the bound", fpgmPastTheBound, FontVerdict::HintingTooLarge},
    {"composites referring to themselves", compositesReferringToThemselves,
     FontVerdict::GlyphTooCostly},
    {"composites nine deep", compositesNineDeep, FontVerdict::GlyphTooCostly},
    {"the C with 9,000 points", glyphOf9000Points, FontVerdict::GlyphTooCostly},
    {"the a past the end of glyf", glyphOfAPastGlyf, FontVerdict::GlyphMalformed},
    {"the a empty", glyphOfAEmpty, FontVerdict::NoInk},
    {"every pair of the texts kerned 1,000 units apart", kernedApart1000,
     FontVerdict::TextOffWindow},
    {"ascender 20,000", ascender20000, FontVerdict::TextOffWindow},
};

// The counterpart that keeps the rules from being too strict. Several cases stand close to a
// refused one: 2048 units per em against 16384, composites three deep against nine.
const std::vector<FontCase> kHarmlessFonts = {
    {"the shipped font", shipped, FontVerdict::Sound},
    {"unitsPerEm 2048", unitsPerEm2048, FontVerdict::Sound},
    {"an extra table of 4 KB", extraTable, FontVerdict::Sound},
    {"composites three deep", compositesThreeDeep, FontVerdict::Sound},
    {"a font at every bound", fontAtEveryBound, FontVerdict::Sound},
    {"hinting that runs as long as FreeType lets it", hintingAtFreeTypesLimits, FontVerdict::Sound},
    // Hinting programs that would run for seconds to minutes: the drawn font leaves them out,
    // so that they cost nothing.
    {"each letter's program loops SHZ over 1024 twilight points, with a 32,000-entry cvt",
     twilightLoopInEveryGlyph, FontVerdict::Sound},
    {"prep runs about 920,000 SHZ over the twilight zone and ends cleanly", twilightLoopInPrep,
     FontVerdict::Sound},
    {"each letter's program loops SHZ over its own points", ownPointsLoopInEveryGlyph,
     FontVerdict::Sound},
    {"the twilight loop in the glyph of 'a' alone", twilightLoopInTheA, FontVerdict::Sound},
    {"each letter's program loops IUP", interpolationLoopInEveryGlyph, FontVerdict::Sound},
    {"the SHZ loop in prep, past FreeType's cap", twilightLoopInPrepPastTheCap, FontVerdict::Sound},
    // Variants of the shipped font any font tool may write.
    {"every checksum 0", everyChecksum0, FontVerdict::Sound},
    {"numberOfHMetrics larger than the glyph count", numberOfHMetricsPastTheGlyphs,
     FontVerdict::Sound},
    {"a big format-12 cmap", bigFormat12Cmap, FontVerdict::Sound},
};
