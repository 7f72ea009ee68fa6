// bench_font_check [runs] [font]: what start-up's font check costs, on img/SHOWG.ttf in the
// working directory or the font given: the whole check (every text of the game where its
// screen draws it, both sizes), as start-up makes it, timed `runs` times (default 50) with the
// monotonic clock; prints one duration in microseconds a line.
#include "font_check.h"
#include "game_texts.h"
#include "open_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    const char* path = argc > 2 ? argv[2] : "img/SHOWG.ttf";
    std::vector<unsigned char> font;
    if (!readGameFile(path, font)) {
        std::fprintf(stderr, "bench_font_check: could not read %s\n", path);
        return 1;
    }
    for (int i = 0; i < runs; ++i) {
        auto started = std::chrono::steady_clock::now();
        // The window's 600 x 600 pixels.
        bool sound =
            checkFont(font.data(), font.size(), gameTextsAsDrawn(), 600, 600) == FontVerdict::Sound;
        auto took = std::chrono::steady_clock::now() - started;
        if (!sound) {
            std::fprintf(stderr, "bench_font_check: %s fails the check\n", path);
            return 1;
        }
        std::printf("%.1f\n", std::chrono::duration<double, std::micro>(took).count());
    }
    return 0;
}
