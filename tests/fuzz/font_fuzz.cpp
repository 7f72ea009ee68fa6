// libFuzzer's target: any bytes, checked as the game's font against every text the screens
// draw. Whatever they are, the check ends within the per-input time limit (run_fuzz's
// -timeout), and a font it finds sound has every text's ink inside the window and no taller
// than the bound, and a drawn font that FreeType opens; the sanitizers catch the rest, and
// -malloc_limit_mb any allocation past what FreeType may hold in the check. Half the mutations
// go to the hinting: the bytes of prep, fpgm and cvt, maxp's bytecode limits, and the programs
// of the glyphs, each changed in place so that the tables around them stay whole.
#include "font_check.h"
#include "game_texts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                        std::size_t maxSize);

namespace {

std::uint32_t read16(const std::uint8_t* at) {
    return std::uint32_t(at[0]) << 8 | at[1];
}

std::uint32_t read32(const std::uint8_t* at) {
    return read16(at) << 16 | read16(at + 2);
}

struct Region {
    std::size_t offset, length;
};

// The table of that tag inside the data, or an empty region.
Region tableOf(const std::uint8_t* data, std::size_t size, const char* tag) {
    if (size < 12) {
        return {0, 0};
    }
    std::size_t count = read16(data + 4);
    for (std::size_t entry = 12; entry + 16 <= size && entry < 12 + 16 * count; entry += 16) {
        std::size_t offset = read32(data + entry + 8), length = read32(data + entry + 12);
        if (std::memcmp(data + entry, tag, 4) == 0 && offset <= size && length <= size - offset) {
            return {offset, length};
        }
    }
    return {0, 0};
}

// The program of a simple glyph picked by `random`, or an empty region.
Region glyphProgram(const std::uint8_t* data, std::size_t size, std::mt19937& random) {
    Region head = tableOf(data, size, "head"), maxp = tableOf(data, size, "maxp");
    Region loca = tableOf(data, size, "loca"), glyf = tableOf(data, size, "glyf");
    if (head.length < 54 || maxp.length < 6 || loca.length == 0 || glyf.length == 0) {
        return {0, 0};
    }
    bool longOffsets = read16(data + head.offset + 50) == 1;
    std::size_t glyphs = read16(data + maxp.offset + 4);
    std::size_t entry = (longOffsets ? 4 : 2);
    if (glyphs == 0 || loca.length < entry * (glyphs + 1)) {
        return {0, 0};
    }
    for (int tries = 0; tries < 16; ++tries) {
        std::size_t glyph = random() % glyphs;
        const std::uint8_t* at = data + loca.offset + entry * glyph;
        std::size_t start = longOffsets ? read32(at) : 2 * read16(at);
        std::size_t end = longOffsets ? read32(at + 4) : 2 * read16(at + 2);
        if (start + 12 > end || end > glyf.length) {
            continue;
        }
        const std::uint8_t* bytes = data + glyf.offset + start;
        int contours = int(std::int16_t(read16(bytes)));
        std::size_t program = 10 + 2 * std::size_t(contours > 0 ? contours : 0);
        if (contours <= 0 || program + 2 > end - start) {
            continue;
        }
        std::size_t length = read16(bytes + program);
        if (length > 0 && program + 2 + length <= end - start) {
            return {glyf.offset + start + program + 2, length};
        }
    }
    return {0, 0};
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    std::mt19937 random(seed);
    if (random() % 2 == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    Region region{0, 0};
    switch (random() % 5) {
    case 0:
        region = tableOf(data, size, "prep");
        break;
    case 1:
        region = tableOf(data, size, "fpgm");
        break;
    case 2:
        region = tableOf(data, size, "cvt ");
        break;
    case 3:
        // maxZones to maxSizeOfInstructions.
        region = tableOf(data, size, "maxp");
        region = region.length >= 28 ? Region{region.offset + 14, 14} : Region{0, 0};
        break;
    default:
        region = glyphProgram(data, size, random);
        break;
    }
    if (region.length == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    // In place and of the same length, so that every offset of the font still holds.
    std::vector<std::uint8_t> part(data + region.offset, data + region.offset + region.length);
    std::size_t changed = LLVMFuzzerMutate(part.data(), part.size(), part.size());
    std::memcpy(data + region.offset, part.data(), changed);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<PlacedText> texts = gameTextsAsDrawn();
    CheckedFont checked;
    if (checkFont(data, size, texts, 600, 600, &checked) != FontVerdict::Sound) {
        return 0;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TextInk& ink = checked.inks[i];
        if (ink.left < 0 || ink.top < 0 || ink.right > 600 || ink.bottom > 600 ||
            ink.right <= ink.left || ink.bottom <= ink.top ||
            ink.bottom - ink.top > long(kTallestTextEm) * texts[i].fontSize) {
            std::abort();
        }
    }
    // The drawn font is what Allegro is given: a plain TrueType font the check itself accepts.
    if (checkFont(checked.drawn.data(), checked.drawn.size(), texts, 600, 600) !=
        FontVerdict::Sound) {
        std::abort();
    }
    return 0;
}
