// libFuzzer's target: any bytes, checked as the game's font against every text the screens
// draw. Whatever they are, the check ends, and a font it finds sound has every text's ink
// inside the window and no taller than the bound; the sanitizers catch the rest, and
// -malloc_limit_mb any allocation past what FreeType may hold in the check.
#include "font_check.h"
#include "game_texts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<PlacedText> texts = gameTextsAsDrawn();
    std::vector<TextInk> inks;
    if (checkFont(data, size, texts, 600, 600, &inks) != FontVerdict::Sound) {
        return 0;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TextInk& ink = inks[i];
        if (ink.left < 0 || ink.top < 0 || ink.right > 600 || ink.bottom > 600 ||
            ink.right <= ink.left || ink.bottom <= ink.top ||
            ink.bottom - ink.top > long(kTallestTextEm) * texts[i].fontSize) {
            std::abort();
        }
    }
    return 0;
}
