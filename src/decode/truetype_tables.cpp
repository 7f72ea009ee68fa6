#include "truetype_tables.h"

#include <cstring>
#include <initializer_list>

namespace {

// Big-endian reads; every caller has checked that the bytes are there.
std::uint32_t read16(const unsigned char* at) {
    return std::uint32_t(at[0]) << 8 | at[1];
}

std::uint32_t read32(const unsigned char* at) {
    return read16(at) << 16 | read16(at + 2);
}

const unsigned char* directoryEntry(const TrueTypeFont& font, int i) {
    return font.bytes + 12 + 16 * std::size_t(i);
}

} // namespace

GlyphFault glyphBytes(const TrueTypeFont& font, unsigned index, std::size_t& start,
                      std::size_t& end) {
    if (index >= unsigned(font.glyphCount)) {
        return GlyphFault::BadIndex;
    }
    const unsigned char* loca = font.bytes + font.loca.offset;
    if (font.longOffsets) {
        start = read32(loca + 4 * std::size_t(index));
        end = read32(loca + 4 * std::size_t(index) + 4);
    } else {
        start = 2 * std::size_t(read16(loca + 2 * std::size_t(index)));
        end = 2 * std::size_t(read16(loca + 2 * std::size_t(index) + 2));
    }
    // FreeType mends some such entries in its own way; a font that needs mending is not read.
    return start <= end && end <= font.glyf.length ? GlyphFault::None : GlyphFault::OutsideGlyf;
}

std::size_t componentLength(unsigned flags) {
    return 4 + ((flags & kArgumentsAreWords) != 0 ? 4 : 2) +
           ((flags & kHasTwoByTwo) != 0  ? 8
            : (flags & kHasXYScale) != 0 ? 4
            : (flags & kHasScale) != 0   ? 2
                                         : 0);
}

namespace {

GlyphFault walk(const TrueTypeFont& font, unsigned index, int level, const GlyphLimits& limits,
                GlyphCost& cost) {
    std::size_t start = 0;
    std::size_t end = 0;
    GlyphFault fault = glyphBytes(font, index, start, end);
    if (fault != GlyphFault::None || start == end) {
        return fault; // an empty glyph: nothing to load
    }
    const unsigned char* glyph = font.bytes + font.glyf.offset + start;
    std::size_t length = end - start;
    // numberOfContours and the bounding box.
    if (length < 10) {
        return GlyphFault::Malformed;
    }
    int contours = int(std::int16_t(read16(glyph)));
    if (contours >= 0) {
        if (contours == 0) {
            return GlyphFault::None;
        }
        if (length < 10 + 2 * std::size_t(contours)) {
            return GlyphFault::Malformed;
        }
        // The last contour's last point: FreeType refuses end points that do not grow.
        cost.points += long(read16(glyph + 10 + 2 * std::size_t(contours - 1))) + 1;
        return cost.points > limits.points ? GlyphFault::TooManyPoints : GlyphFault::None;
    }
    if (contours != -1) {
        return GlyphFault::Malformed;
    }
    if (level + 1 > limits.depth) {
        return GlyphFault::TooDeep;
    }
    if (level + 1 > cost.depth) {
        cost.depth = level + 1;
    }
    std::size_t at = 10;
    std::uint32_t flags = kMoreComponents;
    while ((flags & kMoreComponents) != 0) {
        if (length < at + 4) {
            return GlyphFault::Malformed;
        }
        flags = read16(glyph + at);
        unsigned component = read16(glyph + at + 2);
        at += componentLength(flags);
        if (length < at) {
            return GlyphFault::Malformed;
        }
        if (++cost.components > limits.components) {
            return GlyphFault::TooManyComponents;
        }
        fault = walk(font, component, level + 1, limits, cost);
        if (fault != GlyphFault::None) {
            return fault;
        }
    }
    return GlyphFault::None;
}

} // namespace

TrueTypeTable tableNamed(const TrueTypeFont& font, const char* tag) {
    for (int i = 0; i < font.tableCount; ++i) {
        const unsigned char* entry = directoryEntry(font, i);
        if (std::memcmp(entry, tag, 4) == 0) {
            return TrueTypeTable{read32(entry + 8), read32(entry + 12)};
        }
    }
    return TrueTypeTable{};
}

FontFault readTrueTypeFont(const unsigned char* bytes, std::size_t size, TrueTypeFont& font) {
    font = TrueTypeFont{};
    font.bytes = bytes;
    font.size = size;
    // The sfnt version of TrueType outlines, under either of its two names; 'wOFF', 'wOF2',
    // 'ttcf' and 'OTTO' are the wrappers, collections and CFF fonts.
    if (size < 12 || (read32(bytes) != 0x00010000 && std::memcmp(bytes, "true", 4) != 0)) {
        return FontFault::NotTrueType;
    }
    font.tableCount = int(read16(bytes + 4));
    if (font.tableCount > kMostTables) {
        return FontFault::TooManyTables;
    }
    if (size < 12 + 16 * std::size_t(font.tableCount)) {
        return FontFault::TableOutside;
    }
    for (int i = 0; i < font.tableCount; ++i) {
        const unsigned char* entry = directoryEntry(font, i);
        // In 64 bits, where an offset and a length of up to 4 GiB each cannot overflow.
        std::uint64_t offset = read32(entry + 8);
        std::uint64_t length = read32(entry + 12);
        if (offset > size || length > size - offset) {
            return FontFault::TableOutside;
        }
        for (int j = 0; j < i; ++j) {
            if (std::memcmp(directoryEntry(font, j), entry, 4) == 0) {
                return FontFault::TableTwice;
            }
        }
        // CFF outlines under a TrueType version: FreeType's CFF driver would draw them.
        if (std::memcmp(entry, "CFF ", 4) == 0 || std::memcmp(entry, "CFF2", 4) == 0) {
            return FontFault::NotTrueType;
        }
    }
    for (const char* tag : {"glyf", "loca", "head", "maxp", "hhea", "hmtx", "cmap", "post"}) {
        if (tableNamed(font, tag).length == 0) {
            return FontFault::TableMissing;
        }
    }
    // Each table's bytes its own: FreeType reads a table through a stream by copying all it
    // claims, so that tables claiming each other's bytes cost it many times the file.
    for (int i = 0; i < font.tableCount; ++i) {
        TrueTypeTable one{read32(directoryEntry(font, i) + 8),
                          read32(directoryEntry(font, i) + 12)};
        for (int j = 0; j < i && one.length > 0; ++j) {
            TrueTypeTable other{read32(directoryEntry(font, j) + 8),
                                read32(directoryEntry(font, j) + 12)};
            if (other.length > 0 && one.offset < other.offset + other.length &&
                other.offset < one.offset + one.length) {
                return FontFault::TablesOverlap;
            }
        }
    }
    TrueTypeTable head = tableNamed(font, "head");
    TrueTypeTable maxp = tableNamed(font, "maxp");
    TrueTypeTable hhea = tableNamed(font, "hhea");
    // head: 54 bytes, unitsPerEm at 18, indexToLocFormat at 50 (0 or 1). maxp: version 1.0
    // (TrueType outlines), 32 bytes, numGlyphs at 4. hhea: 36 bytes, numberOfHMetrics at 34.
    if (head.length < 54 || maxp.length < 32 || hhea.length < 36 ||
        read32(bytes + maxp.offset) != 0x00010000) {
        return FontFault::TableMalformed;
    }
    font.unitsPerEm = int(read16(bytes + head.offset + 18));
    font.longMetrics = int(read16(bytes + hhea.offset + 34));
    font.hmtx = tableNamed(font, "hmtx");
    std::uint32_t locaFormat = read16(bytes + head.offset + 50);
    if (locaFormat > 1) {
        return FontFault::TableMalformed;
    }
    font.longOffsets = locaFormat == 1;
    font.glyphCount = int(read16(bytes + maxp.offset + 4));
    const unsigned char* limits = bytes + maxp.offset;
    font.bytecode =
        BytecodeLimits{int(read16(limits + 16)), int(read16(limits + 18)), int(read16(limits + 20)),
                       int(read16(limits + 22)), int(read16(limits + 24))};
    font.loca = tableNamed(font, "loca");
    font.glyf = tableNamed(font, "glyf");
    // An offset for each glyph and one past the last.
    if (font.glyphCount == 0 ||
        font.loca.length < (std::size_t(font.glyphCount) + 1) * (font.longOffsets ? 4 : 2)) {
        return FontFault::TableMalformed;
    }
    return FontFault::None;
}

bool metricsCoverEveryGlyph(const TrueTypeFont& font) {
    std::size_t glyphs = std::size_t(font.glyphCount);
    std::size_t longOnes =
        std::size_t(font.longMetrics) < glyphs ? std::size_t(font.longMetrics) : glyphs;
    return longOnes > 0 && font.hmtx.length >= 4 * longOnes + 2 * (glyphs - longOnes);
}

GlyphMetric glyphMetric(const TrueTypeFont& font, unsigned index) {
    const unsigned char* hmtx = font.bytes + font.hmtx.offset;
    std::size_t longOnes = std::size_t(font.longMetrics) < std::size_t(font.glyphCount)
                               ? std::size_t(font.longMetrics)
                               : std::size_t(font.glyphCount);
    if (index < longOnes) {
        return {read16(hmtx + 4 * std::size_t(index)),
                int(std::int16_t(read16(hmtx + 4 * std::size_t(index) + 2)))};
    }
    return {read16(hmtx + 4 * (longOnes - 1)),
            int(std::int16_t(read16(hmtx + 4 * longOnes + 2 * (index - longOnes))))};
}

GlyphFault glyphCost(const TrueTypeFont& font, unsigned index, const GlyphLimits& limits,
                     GlyphCost& cost) {
    cost = GlyphCost{};
    return walk(font, index, 0, limits, cost);
}
