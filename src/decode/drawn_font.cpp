#include "drawn_font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

const unsigned char kDrawnPrep[7] = {0xB8, 0x01, 0xFF, 0x85, 0xB0, 0x04, 0x8D};

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t read16(const unsigned char* at) {
    return std::uint32_t(at[0]) << 8 | at[1];
}

void put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<unsigned char>(value >> 8);
    bytes[at + 1] = static_cast<unsigned char>(value);
}

void append16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    bytes.push_back(static_cast<unsigned char>(value));
}

void append32(Bytes& bytes, std::uint32_t value) {
    append16(bytes, value >> 16);
    append16(bytes, value);
}

// The search fields of cmap's format 4 and kern's format 0: the largest power of two not above
// `count`, its exponent, and the rest.
void appendSearch(Bytes& bytes, unsigned count, unsigned unit) {
    unsigned power = 1, exponent = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++exponent;
    }
    append16(bytes, power * unit);
    append16(bytes, exponent);
    append16(bytes, (count - power) * unit);
}

// The table's bytes as the file has them, the first `length` of them (zeros past its end).
Bytes prefixOf(const TrueTypeFont& font, const char* tag, std::size_t length) {
    TrueTypeTable table = tableNamed(font, tag);
    Bytes bytes(length);
    std::memcpy(bytes.data(), font.bytes + table.offset, std::min(length, table.length));
    return bytes;
}

// A glyph's bytes without its program: a simple glyph's instructions taken out, a composite's
// flag for them cleared and what follows its last component left off; each component renumbered
// by `numberOf`. Collects the components into `components` when given.
GlyphFault strippedGlyph(const TrueTypeFont& font, unsigned index, const std::vector<int>& numberOf,
                         std::vector<unsigned>* components, Bytes& stripped) {
    stripped.clear();
    std::size_t start = 0, end = 0;
    GlyphFault fault = glyphBytes(font, index, start, end);
    if (fault != GlyphFault::None || end - start < 10) {
        return fault != GlyphFault::None ? fault
               : start == end            ? GlyphFault::None
                                         : GlyphFault::Malformed;
    }
    const unsigned char* glyph = font.bytes + font.glyf.offset + start;
    std::size_t length = end - start;
    int contours = int(std::int16_t(read16(glyph)));
    if (contours == 0) {
        return GlyphFault::None; // no outline: nothing to draw
    }
    if (contours > 0) {
        std::size_t program = 10 + 2 * std::size_t(contours);
        if (length < program + 2 || length < program + 2 + read16(glyph + program)) {
            return GlyphFault::Malformed;
        }
        std::size_t rest = program + 2 + read16(glyph + program);
        stripped.assign(glyph, glyph + program);
        append16(stripped, 0);
        stripped.insert(stripped.end(), glyph + rest, glyph + length);
        return GlyphFault::None;
    }
    if (contours != -1) {
        return GlyphFault::Malformed;
    }
    stripped.assign(glyph, glyph + 10);
    std::size_t at = 10;
    unsigned flags = kMoreComponents;
    while ((flags & kMoreComponents) != 0) {
        if (length < at + 4) {
            return GlyphFault::Malformed;
        }
        flags = read16(glyph + at);
        std::size_t record = componentLength(flags);
        unsigned component = read16(glyph + at + 2);
        if (length < at + record || component >= unsigned(font.glyphCount)) {
            return GlyphFault::Malformed;
        }
        std::size_t written = stripped.size();
        stripped.insert(stripped.end(), glyph + at, glyph + at + record);
        put16(stripped, written, flags & ~kHasInstructions);
        put16(stripped, written + 2,
              std::uint32_t(numberOf[component] < 0 ? 0 : numberOf[component]));
        if (components != nullptr) {
            components->push_back(component);
        }
        at += record;
    }
    return GlyphFault::None;
}

struct Table {
    const char* tag;
    Bytes data;
};

// The sfnt of these tables: the directory in tag order, each table padded to 4 bytes.
Bytes sfntOf(std::vector<Table> tables) {
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return std::strcmp(a.tag, b.tag) < 0; });
    Bytes font;
    append32(font, 0x00010000);
    append16(font, std::uint32_t(tables.size()));
    appendSearch(font, unsigned(tables.size()), 16);
    std::size_t at = 12 + 16 * tables.size();
    for (Table& table : tables) {
        std::size_t length = table.data.size();
        table.data.resize((length + 3) / 4 * 4);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < table.data.size(); i += 4) {
            sum += read16(&table.data[i]) << 16 | read16(&table.data[i + 2]);
        }
        font.insert(font.end(), table.tag, table.tag + 4);
        append32(font, sum);
        append32(font, std::uint32_t(at));
        append32(font, std::uint32_t(length));
        at += table.data.size();
    }
    for (const Table& table : tables) {
        font.insert(font.end(), table.data.begin(), table.data.end());
    }
    return font;
}

// OS/2's length for each version; a shorter table FreeType takes for none.
std::size_t os2Length(std::uint32_t version) {
    return version == 0 ? 78 : version == 1 ? 86 : version < 5 ? 96 : 100;
}

} // namespace

GlyphFault makeDrawnFont(const TrueTypeFont& font, const unsigned (&glyphOf)[kDrawnCharacters],
                         const std::vector<KerningPair>& kerning,
                         std::vector<unsigned char>& drawn) {
    drawn.clear();
    // The glyphs kept: an empty one first (no character maps to it), then each character's in
    // character order, then the components they refer to.
    std::vector<int> numberOf(std::size_t(font.glyphCount), -1);
    std::vector<unsigned> kept{0};
    auto keep = [&](unsigned glyph) {
        if (numberOf[glyph] < 0) {
            numberOf[glyph] = int(kept.size());
            kept.push_back(glyph);
        }
    };
    for (unsigned glyph : glyphOf) {
        if (glyph != 0) {
            keep(glyph);
        }
    }
    Bytes stripped;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        std::vector<unsigned> components;
        GlyphFault fault = strippedGlyph(font, kept[i], numberOf, &components, stripped);
        if (fault != GlyphFault::None) {
            return fault;
        }
        for (unsigned component : components) {
            keep(component);
        }
    }

    Bytes glyf, loca, hmtx;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        append32(loca, std::uint32_t(glyf.size()));
        if (i > 0) {
            strippedGlyph(font, kept[i], numberOf, nullptr, stripped);
            glyf.insert(glyf.end(), stripped.begin(), stripped.end());
            glyf.resize((glyf.size() + 3) / 4 * 4);
        }
        GlyphMetric metric = glyphMetric(font, kept[i]);
        append16(hmtx, metric.advance);
        append16(hmtx, std::uint32_t(metric.leftBearing) & 0xFFFF);
    }
    append32(loca, std::uint32_t(glyf.size()));

    // cmap: one Unicode subtable of format 4, a segment for each run of characters whose glyphs
    // follow each other, and the closing segment.
    std::vector<unsigned> starts, ends, deltas;
    for (unsigned c = kFirstDrawnCharacter; c <= kLastDrawnCharacter; ++c) {
        unsigned glyph = glyphOf[c - kFirstDrawnCharacter];
        if (glyph == 0) {
            continue;
        }
        unsigned delta = (unsigned(numberOf[glyph]) - c) & 0xFFFF;
        if (!ends.empty() && ends.back() + 1 == c && deltas.back() == delta) {
            ends.back() = c;
        } else {
            starts.push_back(c);
            ends.push_back(c);
            deltas.push_back(delta);
        }
    }
    starts.push_back(0xFFFF);
    ends.push_back(0xFFFF);
    deltas.push_back(1);
    unsigned segments = unsigned(starts.size());
    Bytes cmap;
    append16(cmap, 0);
    append16(cmap, 1);
    append16(cmap, 3); // Windows
    append16(cmap, 1); // Unicode, the basic plane
    append32(cmap, 12);
    append16(cmap, 4);
    append16(cmap, 16 + 8 * segments);
    append16(cmap, 0);
    append16(cmap, 2 * segments);
    appendSearch(cmap, segments, 2);
    for (unsigned end : ends) {
        append16(cmap, end);
    }
    append16(cmap, 0);
    for (unsigned start : starts) {
        append16(cmap, start);
    }
    for (unsigned delta : deltas) {
        append16(cmap, delta);
    }
    for (unsigned i = 0; i < segments; ++i) {
        append16(cmap, 0);
    }

    std::vector<Table> tables;
    Bytes head = prefixOf(font, "head", 54);
    std::memset(&head[8], 0, 4); // checkSumAdjustment: FreeType reads no checksum
    put16(head, 50, 1);
    Bytes hhea = prefixOf(font, "hhea", 36);
    put16(hhea, 34, std::uint32_t(kept.size()));
    Bytes maxp = prefixOf(font, "maxp", 32);
    put16(maxp, 4, std::uint32_t(kept.size()));
    // The interpreter's limits for the one prep: two zones, no twilight points, storage,
    // functions or instructions of the font's own, room on the stack.
    const std::uint32_t limits[] = {2, 0, 0, 0, 0, 64, 0};
    for (std::size_t i = 0; i < 7; ++i) {
        put16(maxp, 14 + 2 * i, limits[i]);
    }
    Bytes post = prefixOf(font, "post", 32);
    put16(post, 0, 3); // version 3: no glyph names
    put16(post, 2, 0);
    tables.push_back({"head", head});
    tables.push_back({"hhea", hhea});
    tables.push_back({"maxp", maxp});
    tables.push_back({"post", post});
    tables.push_back({"cmap", cmap});
    tables.push_back({"hmtx", hmtx});
    tables.push_back({"loca", loca});
    tables.push_back({"glyf", glyf});
    tables.push_back({"prep", Bytes(kDrawnPrep, kDrawnPrep + sizeof kDrawnPrep)});
    // OS/2 for the ascender FreeType may take from it (and the style); whole or not at all.
    TrueTypeTable os2 = tableNamed(font, "OS/2");
    if (os2.length >= 2 && os2.length >= os2Length(read16(font.bytes + os2.offset))) {
        tables.push_back(
            {"OS/2", prefixOf(font, "OS/2", os2Length(read16(font.bytes + os2.offset)))});
    }

    std::vector<std::pair<std::uint32_t, int>> renumbered;
    for (const KerningPair& pair : kerning) {
        if (pair.value != 0 && numberOf[pair.left] > 0 && numberOf[pair.right] > 0) {
            int value = std::max(-32768, std::min(32767, pair.value));
            renumbered.push_back(
                {std::uint32_t(numberOf[pair.left]) << 16 | std::uint32_t(numberOf[pair.right]),
                 value});
        }
    }
    std::sort(renumbered.begin(), renumbered.end());
    renumbered.erase(std::unique(renumbered.begin(), renumbered.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     renumbered.end());
    if (!renumbered.empty()) {
        Bytes kern;
        append16(kern, 0);
        append16(kern, 1);
        append16(kern, 0);
        append16(kern, std::uint32_t(14 + 6 * renumbered.size()));
        append16(kern, 0x0001); // horizontal kerning, format 0
        append16(kern, std::uint32_t(renumbered.size()));
        appendSearch(kern, unsigned(renumbered.size()), 6);
        for (const auto& [pair, value] : renumbered) {
            append32(kern, pair);
            append16(kern, std::uint32_t(value) & 0xFFFF);
        }
        tables.push_back({"kern", kern});
    }
    drawn = sfntOf(tables);
    return GlyphFault::None;
}
