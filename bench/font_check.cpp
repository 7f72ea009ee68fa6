// bench_font_check [runs]: what start-up's font check costs, on img/SHOWG.ttf in the working
// directory: the whole check (both sizes, every character of the game's texts), timed `runs`
// times (default 50) with the monotonic clock; prints one duration in microseconds a line.
#include "font_check.h"
#include "game_texts.h"
#include "open_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    std::vector<unsigned char> font;
    if (!readGameFile("img/SHOWG.ttf", font)) {
        std::fprintf(stderr, "bench_font_check: could not read img/SHOWG.ttf\n");
        return 1;
    }
    const std::vector<PlacedText> texts = gameTextsAsDrawn();
    for (int i = 0; i < runs; ++i) {
        auto started = std::chrono::steady_clock::now();
        bool sound = checkFont(font.data(), font.size(), texts, 600, 600) == FontVerdict::Sound;
        auto took = std::chrono::steady_clock::now() - started;
        if (!sound) {
            std::fprintf(stderr, "bench_font_check: img/SHOWG.ttf fails the check\n");
            return 1;
        }
        std::printf("%.1f\n", std::chrono::duration<double, std::micro>(took).count());
    }
    return 0;
}
