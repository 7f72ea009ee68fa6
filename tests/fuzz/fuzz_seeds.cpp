// Writes the fuzzer's first inputs into the folder given: small PNG files of each colour type,
// interlaced and not, and JPEG files, baseline and progressive.
#include "picture_files.h"

#include <cstdio>
#include <string>

// Writes 20 files, seed-0 to seed-19: 8 PNG kinds in 2 interlace modes, then 4 JPEGs. Returns 2
// for wrong usage and 1 if a save reported failure.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    int number = 0;
    auto save = [&](const Bytes& bytes) {
        std::string path = folder + "/seed-" + std::to_string(number++);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::perror(path.c_str());
            return false;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        return std::fclose(file) == 0;
    };
    const int kinds[][2] = {{PNG_COLOR_TYPE_GRAY, 1},       {PNG_COLOR_TYPE_GRAY, 16},
                            {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {PNG_COLOR_TYPE_RGB, 8},
                            {PNG_COLOR_TYPE_RGB_ALPHA, 8},  {PNG_COLOR_TYPE_RGB_ALPHA, 16},
                            {PNG_COLOR_TYPE_PALETTE, 4},    {PNG_COLOR_TYPE_PALETTE, 8}};
    bool saved = true;
    for (bool interlaced : {false, true}) {
        for (const auto& kind : kinds) {
            // A width of 9 leaves the 1-bit and 4-bit rows ending in a partly used byte.
            PngRecipe recipe = pngRecipe(9, 7, kind[0], kind[1], interlaced);
            if (kind[0] == PNG_COLOR_TYPE_PALETTE) {
                // Five colours, while 4-bit indices reach 15, so some can point past the palette;
                // the two alphas leave entries 2 to 4 opaque.
                recipe.palette.assign(5, png_color{200, 100, 50});
                recipe.paletteAlphas = {0, 128};
            }
            // save stands first so that it still runs after an earlier failure; the other order
            // would skip the remaining files.
            saved = save(pngBytes(recipe)) && saved;
        }
    }
    for (bool progressive : {false, true}) {
        for (bool grey : {false, true}) {
            saved = save(jpegBytes({16, 16, grey, progressive, grey ? 1 : 2})) && saved;
        }
    }
    return saved ? 0 : 1;
}
