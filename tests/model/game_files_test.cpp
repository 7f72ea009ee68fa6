// What the list of the game's files (game_files.def) means, against the rest of the model:
// how many there are, that each is named once, that every state brings its two pictures, and
// the order the game loads them in, by the catalogue's StateIds.
#include "game_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> listed() {
    std::vector<std::string> files;
    for (int i = 0; i < kGameFileCount; ++i) {
        const char* path = gameFilePath(i);
        files.push_back(path != nullptr ? path : "");
    }
    return files;
}

// The files directly in img/, each named in the game by its constant.
const std::vector<std::string> kNamed = {
    kLoadingPicturePath, kStartPicturePath, kTopBarPicturePath, kScrollPicturePath, kMapPicturePath,
    kInfoBarPicturePath, kWinPicturePath,   kLosePicturePath,   kFontPath,
};

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(GameFiles, SixtyOneFilesEachNamedOnceUnderImg) {
    ASSERT_EQ(kGameFileCount, 61);
    const std::vector<std::string> files = listed();
    std::set<std::string> seen;
    int fonts = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        EXPECT_EQ(path.rfind("img/", 0), 0u) << "the game reads its files from img/";
        EXPECT_TRUE(seen.insert(path).second) << "named twice";
        const bool picture = endsWith(path, ".png") || endsWith(path, ".jpg");
        fonts += endsWith(path, ".ttf");
        EXPECT_TRUE(picture || endsWith(path, ".ttf"));
    }
    EXPECT_EQ(fonts, 1) << "one font file, opened at two sizes";
    // Two pictures per state and the nine files the game names by constant.
    EXPECT_EQ(files.size(), 2u * kStateCount + kNamed.size());
    for (const std::string& path : kNamed) {
        EXPECT_EQ(seen.count(path), 1u) << path << " is not in the list";
    }
}

TEST(GameFiles, EveryStateBringsItsTwoPicturesInCatalogueOrder) {
    const std::vector<std::string> files = listed();
    ASSERT_EQ(files.size(), 61u);
    // The loading picture first, so that it shows while the rest load; then every state's found
    // picture and every state's missed picture, each run in StateId order.
    EXPECT_EQ(files[0], kLoadingPicturePath);
    for (StateId id = 1; id <= kStateCount; ++id) {
        const StateEntry& e = stateEntry(id);
        SCOPED_TRACE(e.code);
        EXPECT_NE(std::string(e.picturePath), e.redPicturePath);
        EXPECT_EQ(files[static_cast<std::size_t>(id)], e.picturePath);
        EXPECT_EQ(files[static_cast<std::size_t>(kStateCount + id)], e.redPicturePath);
    }
    // The named files after them, in the order the game's screens first need them.
    const std::vector<std::string> rest(files.begin() + 1 + 2 * kStateCount, files.end());
    const std::vector<std::string> named(kNamed.begin() + 1, kNamed.end());
    EXPECT_EQ(rest, named);
}

} // namespace
