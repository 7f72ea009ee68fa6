/*
 * Checks the game's table of file paths against a list built here independently. One test compares
 * the count and then each path by index, so a changed order fails as well as a changed name. The
 * other ties each named constant to its path, whatever its place in the table.
 */
#include "game_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The 61 files in the order the game loads them, written out by hand.
std::vector<std::string> expectedFiles() {
    // The total is 1 loading picture, 2 folders of 26 states and 8 others: 1 + 52 + 8 = 61.
    std::vector<std::string> files = {"img/carregando.png"};
    const char* codes =
        "RR AP AM AC RO PA TO MA PI CE RN PB PE AL SE BA MT GO MS MG SP ES RJ PR SC RS";
    for (const char* folder : {"img/estados/", "img/estadosRed/"}) {
        // A new stream for each folder, since one read to its end would give no more codes.
        std::istringstream words(codes);
        std::string code;
        while (words >> code) {
            files.push_back(folder + code + ".png");
        }
    }
    for (const char* path : {"img/telaInicial.jpg", "img/barraTopo.png",
                             "img/pergaminhoEstados.jpg", "img/mapaBrasil.jpg", "img/barraInfo.png",
                             "img/telaWin.png", "img/telaLose.png", "img/SHOWG.ttf"}) {
        files.push_back(path);
    }
    return files;
}

TEST(GameFiles, SixtyOneFilesInLoadOrder) {
    std::vector<std::string> expected = expectedFiles();
    // Both counts are asserted before the loop, which indexes the expected list by the game's
    // count.
    ASSERT_EQ(expected.size(), 61u);
    ASSERT_EQ(kGameFileCount, 61);
    for (int i = 0; i < kGameFileCount; ++i) {
        // Stops at a null path, which must not reach the string comparison below.
        ASSERT_NE(gameFilePath(i), nullptr) << i;
        EXPECT_EQ(gameFilePath(i), expected[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(GameFiles, EachFileInImgHasItsNamedConstant) {
    const struct {
        const char* constant;
        const char* path;
    } named[] = {
        {kLoadingPicturePath, "img/carregando.png"},
        {kStartPicturePath, "img/telaInicial.jpg"},
        {kTopBarPicturePath, "img/barraTopo.png"},
        {kScrollPicturePath, "img/pergaminhoEstados.jpg"},
        {kMapPicturePath, "img/mapaBrasil.jpg"},
        {kInfoBarPicturePath, "img/barraInfo.png"},
        {kWinPicturePath, "img/telaWin.png"},
        {kLosePicturePath, "img/telaLose.png"},
        {kFontPath, "img/SHOWG.ttf"},
    };
    for (const auto& file : named) {
        // Compares the characters, not the pointers.
        EXPECT_STREQ(file.constant, file.path);
    }
}

} // namespace
