// write_fonts FOLDER: writes each hostile and each harmless font of tests/decode/font_files.cpp
// into FOLDER, made from img/SHOWG.ttf in the working directory, and prints one line for each:
// its file name, "hostile" or "harmless", what it is, and the reason the game gives when it
// refuses it ("sound" for a harmless one), separated by tabs.
#include "font_files.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fonts FOLDER\n");
        return 2;
    }
    try {
        int number = 0;
        for (const auto* cases : {&kHostileFonts, &kHarmlessFonts}) {
            for (const FontCase& font : *cases) {
                std::string name = "font-" + std::to_string(number++) + ".ttf";
                std::string path = std::string(argv[1]) + "/" + name;
                Bytes bytes = font.make();
                std::FILE* file = std::fopen(path.c_str(), "wb");
                if (file == nullptr ||
                    std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
                    std::fclose(file) != 0) {
                    std::perror(path.c_str());
                    return 1;
                }
                std::printf("%s\t%s\t%s\t%s\n", name.c_str(),
                            cases == &kHostileFonts ? "hostile" : "harmless", font.what,
                            verdictName(font.verdict));
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_fonts: %s\n", error.what());
        return 1;
    }
    return 0;
}
