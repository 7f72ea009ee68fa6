// A plain TrueType font read from its bytes alone, before FreeType is given it: where its tables
// lie, the limits its maxp table claims, and what each glyph of the glyf table costs to load with
// every component it refers to. FreeType takes wrappers and collections, believes a table that
// claims more bytes than the file holds, and loads a composite glyph's components however many
// there are; this reader sees all of that on the bytes, in time proportional to them.
#pragma once

#include <cstddef>
#include <cstdint>

// One table of the font, inside the file.
struct TrueTypeTable {
    std::size_t offset = 0;
    std::size_t length = 0; // 0: the font has no such table
};

// The maxp table's limits on the bytecode interpreter, which FreeType allocates from as they
// stand for each size of each face.
struct BytecodeLimits {
    int twilightPoints = 0;
    int storage = 0;
    int functionDefs = 0;
    int instructionDefs = 0;
    int stackElements = 0;
};

struct TrueTypeFont {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    // The table directory: the entries stay in the file, read through tableNamed.
    int tableCount = 0;
    int glyphCount = 0;
    bool longOffsets = false; // loca holds 32-bit offsets, else 16-bit halves
    int unitsPerEm = 0;
    // hhea's numberOfHMetrics: the glyphs with an advance of their own in hmtx; the rest take
    // the last one's.
    int longMetrics = 0;
    TrueTypeTable loca, glyf, hmtx;
    BytecodeLimits bytecode;
};

// Why a font's bytes are not a plain TrueType font this game reads.
enum class FontFault {
    None,
    NotTrueType,    // not an sfnt of TrueType outlines: WOFF, WOFF2, a collection, CFF, short
    TooManyTables,  // a directory longer than any font's
    TableOutside,   // a table that starts or ends past the file's end
    TableTwice,     // two entries of one tag: FreeType and this reader could read different ones
    TablesOverlap,  // two tables claim the same bytes, which no font writer makes
    TableMissing,   // a table every TrueType font has is missing or empty
    TableMalformed, // head, maxp or loca too short or holding values no font has
};

// The most table entries accepted: real fonts have 10 to 30.
constexpr int kMostTables = 64;

// Reads the directory and the head, maxp, hhea and loca tables of `bytes`, which `font` then
// refers to (they must outlive it). Every table must lie wholly inside the file, apart from
// every other, no tag may come twice, and glyf, loca, head, maxp, hhea, hmtx, cmap and post
// must be there and not empty.
FontFault readTrueTypeFont(const unsigned char* bytes, std::size_t size, TrueTypeFont& font);

// The table of that four-character tag, or one of length 0 when the font has none.
TrueTypeTable tableNamed(const TrueTypeFont& font, const char* tag);

// Whether hmtx holds a metric for every glyph, as numberOfHMetrics lays them out (at least one
// long metric, the rest a left side bearing each).
bool metricsCoverEveryGlyph(const TrueTypeFont& font);

// A glyph's advance and left side bearing as hmtx gives them; the metrics must cover it.
struct GlyphMetric {
    unsigned advance = 0;
    int leftBearing = 0;
};
GlyphMetric glyphMetric(const TrueTypeFont& font, unsigned index);

// What loading one glyph costs once every component it refers to, at any depth, is counted:
// each reference counts again, as FreeType loads it again.
struct GlyphCost {
    int components = 0; // component references, at every level
    int depth = 0;      // levels of composite glyphs: 0 for a simple glyph
    long points = 0;    // outline points of every simple glyph reached, each time it is reached
};

// How far a glyph may go.
struct GlyphLimits {
    int components;
    int depth;
    long points;
};

enum class GlyphFault {
    None,
    BadIndex,    // past the font's glyph count
    OutsideGlyf, // its loca entries point backwards or past the glyf table
    Malformed,   // its header, contours or component records run past its bytes
    TooDeep,     // composites nested past limits.depth (a glyph that refers to itself too)
    TooManyComponents,
    TooManyPoints,
};

// Where glyph `index` lies in glyf, as FreeType finds it through loca: [start, end).
GlyphFault glyphBytes(const TrueTypeFont& font, unsigned index, std::size_t& start,
                      std::size_t& end);

// Composite component flags (the glyf table's).
constexpr unsigned kArgumentsAreWords = 0x0001;
constexpr unsigned kHasScale = 0x0008;
constexpr unsigned kMoreComponents = 0x0020;
constexpr unsigned kHasXYScale = 0x0040;
constexpr unsigned kHasTwoByTwo = 0x0080;
constexpr unsigned kHasInstructions = 0x0100;

// The length of a component record of these flags: flags, glyph, arguments and transform.
std::size_t componentLength(unsigned flags);

// Walks glyph `index` and everything it refers to over the glyf table's bytes, stopping as soon
// as a limit is passed, so that the walk itself costs at most limits.components steps.
GlyphFault glyphCost(const TrueTypeFont& font, unsigned index, const GlyphLimits& limits,
                     GlyphCost& cost);
