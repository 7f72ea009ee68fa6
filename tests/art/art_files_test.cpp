// The shipped files are there, in their formats, and decode; the full-screen pictures cover what
// the game draws them over.
#include <allegro5/allegro_font.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "art_pictures.h"
#include "game_files.h"
#include "state_catalogue.h"

namespace {

enum class Format { Png, Jpeg, TrueType };

struct FileCase {
    std::string path;
    Format format;
};

// Nine fixed files, then two pictures for each state, so 9 + 2 * kStateCount entries. Ids start at
// 1 because 0 stands for no state.
std::vector<FileCase> allFiles() {
    std::vector<FileCase> files = {
        {kLoadingPicturePath, Format::Png}, {kStartPicturePath, Format::Jpeg},
        {kTopBarPicturePath, Format::Png},  {kScrollPicturePath, Format::Jpeg},
        {kMapPicturePath, Format::Jpeg},    {kInfoBarPicturePath, Format::Png},
        {kWinPicturePath, Format::Png},     {kLosePicturePath, Format::Png},
        {kFontPath, Format::TrueType},
    };
    for (StateId id = 1; id <= kStateCount; ++id) {
        files.push_back({stateEntry(id).picturePath, Format::Png});
        files.push_back({stateEntry(id).redPicturePath, Format::Png});
    }
    return files;
}

// Cuts the buffer to the bytes really read, so a file shorter than n gives a shorter head and one
// that cannot be opened gives an empty one.
std::vector<unsigned char> fileHead(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(n);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(n));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

// The size is compared first because std::equal reads magic.size() bytes from head: a 3-byte head
// fails against an 8-byte signature without being read past its end.
bool startsWith(const std::vector<unsigned char>& head, const std::vector<unsigned char>& magic) {
    return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
}

// Eight bytes are enough for the longest signature, PNG's; JPEG needs three of them and TrueType
// four.
bool hasMagic(const std::string& path, Format format) {
    const auto head = fileHead(path, 8);
    switch (format) {
    case Format::Png:
        return startsWith(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    case Format::Jpeg:
        return startsWith(head, {0xFF, 0xD8, 0xFF});
    case Format::TrueType:
        // Either tag marks TrueType outlines; an OpenType font with CFF outlines begins with OTTO
        // and is refused.
        return startsWith(head, {0x00, 0x01, 0x00, 0x00}) || startsWith(head, {'t', 'r', 'u', 'e'});
    }
    return false;
}

TEST_F(ArtTest, EveryFileIsThereInItsFormatAndDecodes) {
    for (const FileCase& file : allFiles()) {
        SCOPED_TRACE(file.path);
        // ASSERT ends the whole test, so files later in the list go unchecked after a missing one,
        // while a wrong signature lets the loop go on.
        ASSERT_TRUE(std::ifstream(file.path).good()) << "missing: run tools/build-img";
        EXPECT_TRUE(hasMagic(file.path, file.format));
        if (file.format == Format::TrueType) {
            for (int size : {26, 40}) {
                ALLEGRO_FONT* font = al_load_font(file.path.c_str(), size, 0);
                EXPECT_NE(font, nullptr) << "size " << size;
                if (font != nullptr) {
                    al_destroy_font(font);
                }
            }
        } else {
            const Picture& pic = cachedPicture(file.path);
            ASSERT_FALSE(pic.empty());
            // An upper bound only, as state pictures are cropped. Other art tests index kWindow by
            // kWindow arrays with picture coordinates, which a larger picture would overrun.
            EXPECT_LE(pic.width, kWindow);
            EXPECT_LE(pic.height, kWindow);
        }
    }
}

TEST_F(ArtTest, FullScreenPicturesCoverWhatTheGameDrawsThem) {
    struct SizeCase {
        const char* path;
        // Least sizes in pixels: drawn from y = 20, the start picture needs 600 - 20 = 580 rows to
        // reach the bottom. The top bar must span the width, but any height will do.
        int minWidth, minHeight;
    };
    // The start picture is drawn at (0, 20) and must hide whatever was on screen before.
    const SizeCase cases[] = {
        {kMapPicturePath, 600, 600},
        {kScrollPicturePath, 600, 600},
        {kStartPicturePath, 600, 580},
        {kTopBarPicturePath, 600, 1},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Picture& pic = cachedPicture(c.path);
        ASSERT_FALSE(pic.empty());
        EXPECT_GE(pic.width, c.minWidth);
        EXPECT_GE(pic.height, c.minHeight);
    }
}

} // namespace
