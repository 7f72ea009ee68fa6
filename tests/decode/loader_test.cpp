// The game's picture decoders against Allegro's own loader, on files the test writes itself:
// every kind of PNG file, interlaced and not, palettes short and long, and JPEG files; and the
// part the game keeps of a state picture. No display: every bitmap is made in memory.
#include "bitmap_bytes.h"
#include "jpeg_decoder.h"
#include "picture_bounds.h"
#include "picture_files.h"
#include "picture_upload.h"
#include "png_decoder.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr PictureLimits kLimits{600, 600};

class Loader : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_image_addon());
        // No display here: every bitmap is made in memory.
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    }
};

// A picture of `width` x `height` RGBA bytes, every pixel `outside`, and `inside` over the
// rectangle `rect` (which may be empty).
std::vector<unsigned char> picture(int width, int height, PixelRect rect,
                                   const unsigned char* outside, const unsigned char* inside) {
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool in = x >= rect.left && x < rect.left + rect.width && y >= rect.top &&
                      y < rect.top + rect.height;
            std::memcpy(&rgba[(std::size_t(y) * width + x) * 4], in ? inside : outside, 4);
        }
    }
    return rgba;
}

// Saves R, G, B, A bytes as a PNG file through Allegro, which writes them unchanged.
std::string savePng(const std::vector<unsigned char>& rgba, int width, int height) {
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(width, height);
    EXPECT_NE(bitmap, nullptr);
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    EXPECT_NE(region, nullptr);
    for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<unsigned char*>(region->data) + std::ptrdiff_t(y) * region->pitch,
                    &rgba[std::size_t(y) * width * 4], std::size_t(width) * 4);
    }
    al_unlock_bitmap(bitmap);
    char path[] = "/tmp/quivara-loader-XXXXXX.png";
    int fd = mkstemps(path, 4);
    EXPECT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(al_save_bitmap(path, bitmap));
    al_destroy_bitmap(bitmap);
    return path;
}

const unsigned char kRedButClear[4] = {255, 0, 0, 0}; // red where nothing shows
const unsigned char kClearBlack[4] = {0, 0, 0, 0};
const unsigned char kSeenNoRed[4] = {0, 90, 200, 128}; // shows, with no red at all
const unsigned char kOpaque[4] = {10, 20, 30, 255};

struct BoundsCase {
    const char* what;
    int width, height;
    PixelRect opaque;
    const unsigned char* outside;
    const unsigned char* inside;
    bool found;
    PixelRect expected;
};

const BoundsCase kBoundsCases[] = {
    {"alpha and red differ", 30, 20, {5, 7, 8, 3}, kRedButClear, kSeenNoRed, true, {5, 7, 8, 3}},
    {"red only in the clear part", 30, 20, {0, 0, 1, 1}, kRedButClear, kOpaque, true, {0, 0, 1, 1}},
    {"the last pixel of an odd row", 7, 4, {6, 3, 1, 1}, kClearBlack, kOpaque, true, {6, 3, 1, 1}},
    {"a whole odd row", 7, 4, {0, 2, 7, 1}, kRedButClear, kSeenNoRed, true, {0, 2, 7, 1}},
    {"all of it", 9, 5, {0, 0, 9, 5}, kClearBlack, kOpaque, true, {0, 0, 9, 5}},
    {"nothing shows", 9, 5, {0, 0, 0, 0}, kRedButClear, kOpaque, false, {0, 0, 0, 0}},
};

void expectRect(const PixelRect& got, const PixelRect& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

// Decodes the file (and removes it); its opaque bounds, or nothing when it has none.
PixelRect boundsOfFile(const std::string& path, DecodedPicture& decoded) {
    PixelRect bounds{-1, -1, -1, -1};
    EXPECT_TRUE(decodePngFile(path.c_str(), kLimits, decoded));
    std::remove(path.c_str());
    EXPECT_TRUE(pictureBounds(decoded, bounds));
    return bounds;
}

// A palette of `count` colours, none of them black (the colour of an index past the palette).
std::vector<png_color> palette(int count) {
    std::vector<png_color> colours;
    for (int i = 0; i < count; ++i) {
        colours.push_back({static_cast<png_byte>(40 + i * 83 % 216),
                           static_cast<png_byte>(30 + i * 57 % 226),
                           static_cast<png_byte>(20 + i * 31 % 236)});
    }
    return colours;
}

// A tRNS chunk of `count` alphas: clear, half and see-through ones.
Bytes alphas(int count) {
    Bytes values;
    for (int i = 0; i < count; ++i) {
        values.push_back(static_cast<unsigned char>(i * 97 % 256));
    }
    return values;
}

struct PngKind {
    const char* what;
    int colourType;
    int depth;
    int paletteSize; // palette files only
    int alphaCount;  // the tRNS chunk of a palette file, 0 for none
    int key;         // the transparent grey level of a grey file, or -1
};

// Every colour type at every depth PNG allows, with and without transparency.
const PngKind kPngKinds[] = {
    {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1, 0, 0, -1},
    {"grey, 2 bits", PNG_COLOR_TYPE_GRAY, 2, 0, 0, -1},
    {"grey, 4 bits", PNG_COLOR_TYPE_GRAY, 4, 0, 0, -1},
    {"grey, 8 bits", PNG_COLOR_TYPE_GRAY, 8, 0, 0, -1},
    {"grey, 16 bits", PNG_COLOR_TYPE_GRAY, 16, 0, 0, -1},
    {"grey, 2 bits, one level transparent", PNG_COLOR_TYPE_GRAY, 2, 0, 0, 1},
    {"grey, 4 bits, one level transparent", PNG_COLOR_TYPE_GRAY, 4, 0, 0, 9},
    {"grey and alpha, 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 0, 0, -1},
    {"grey and alpha, 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 0, 0, -1},
    {"RGB, 8 bits", PNG_COLOR_TYPE_RGB, 8, 0, 0, -1},
    {"RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16, 0, 0, -1},
    {"RGBA, 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, 0, 0, -1},
    {"RGBA, 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, 0, 0, -1},
    {"palette, 1 bit", PNG_COLOR_TYPE_PALETTE, 1, 2, 0, -1},
    {"palette, 2 bits", PNG_COLOR_TYPE_PALETTE, 2, 4, 0, -1},
    {"palette, 4 bits", PNG_COLOR_TYPE_PALETTE, 4, 16, 0, -1},
    {"palette, 8 bits", PNG_COLOR_TYPE_PALETTE, 8, 256, 0, -1},
    {"palette, 2 bits, tRNS shorter than PLTE", PNG_COLOR_TYPE_PALETTE, 2, 4, 2, -1},
    {"palette, 4 bits, short PLTE", PNG_COLOR_TYPE_PALETTE, 4, 5, 0, -1},
    {"palette, 4 bits, tRNS longer than PLTE", PNG_COLOR_TYPE_PALETTE, 4, 5, 9, -1},
    {"palette, 8 bits, tRNS shorter than PLTE", PNG_COLOR_TYPE_PALETTE, 8, 256, 7, -1},
    {"palette, 8 bits, short PLTE", PNG_COLOR_TYPE_PALETTE, 8, 7, 0, -1},
    {"palette, 8 bits, short PLTE, tRNS shorter still", PNG_COLOR_TYPE_PALETTE, 8, 7, 3, -1},
    {"palette, 8 bits, tRNS as long as PLTE", PNG_COLOR_TYPE_PALETTE, 8, 7, 7, -1},
    {"palette, 8 bits, tRNS longer than PLTE", PNG_COLOR_TYPE_PALETTE, 8, 7, 12, -1},
};

struct JpegKind {
    const char* what;
    JpegRecipe recipe;
};

const JpegKind kJpegKinds[] = {
    {"colour, chroma halved", {13, 11, false, false, 2}},
    {"colour, full chroma", {13, 11, false, false, 1}},
    {"grey", {13, 11, true, false, 1}},
    {"colour, progressive", {13, 11, false, true, 2}},
    {"grey, progressive", {13, 11, true, true, 1}},
    {"as large as the window", {600, 600, false, false, 2}},
};

// Our decode of the file, made a bitmap whole and cropped to what shows, against Allegro's
// loader: the same bytes.
void expectAllegrosPixels(const std::string& path, bool jpeg, int width, int height) {
    ALLEGRO_BITMAP* theirs = al_load_bitmap(path.c_str());
    DecodedPicture decoded;
    bool ours = jpeg ? decodeJpegFile(path.c_str(), kLimits, decoded)
                     : decodePngFile(path.c_str(), kLimits, decoded);
    std::remove(path.c_str());
    ASSERT_NE(theirs, nullptr);
    ASSERT_TRUE(ours);
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    PixelRect whole{0, 0, width, height};
    ALLEGRO_BITMAP* kept = pictureBitmap(decoded, whole);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(bytesOf(kept, whole) == bytesOf(theirs, whole));
    al_destroy_bitmap(kept);
    PixelRect shows{};
    if (pictureBounds(decoded, shows)) {
        kept = pictureBitmap(decoded, shows);
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(bytesOf(kept, {0, 0, shows.width, shows.height}) == bytesOf(theirs, shows));
        al_destroy_bitmap(kept);
    }
    al_destroy_bitmap(theirs);
}

} // namespace

// Each kind, interlaced and not, odd-sized so that every pass of the interlacing ends inside
// the picture.
TEST_F(Loader, EveryKindOfPngMatchesAllegrosLoader) {
    const int width = 13, height = 11;
    for (bool interlaced : {false, true}) {
        for (const PngKind& kind : kPngKinds) {
            SCOPED_TRACE(std::string(kind.what) + (interlaced ? ", interlaced" : ""));
            PngRecipe recipe = pngRecipe(width, height, kind.colourType, kind.depth, interlaced);
            recipe.palette = palette(kind.paletteSize);
            recipe.paletteAlphas = alphas(kind.alphaCount);
            recipe.colourKey = kind.key >= 0;
            recipe.key.gray = static_cast<png_uint_16>(std::max(kind.key, 0));
            expectAllegrosPixels(temporaryFile(pngBytes(recipe), "png"), false, width, height);
        }
    }
}

TEST_F(Loader, EveryKindOfJpegMatchesAllegrosLoader) {
    for (const JpegKind& kind : kJpegKinds) {
        SCOPED_TRACE(kind.what);
        expectAllegrosPixels(temporaryFile(jpegBytes(kind.recipe), "jpg"), true, kind.recipe.width,
                             kind.recipe.height);
    }
}

// Palette entries 0 (clear, but red) and 3 (opaque) in a picture of entry 0: the part kept is
// where entry 3 lies, read through the tRNS chunk.
TEST_F(Loader, APalettePictureIsCroppedByItsTransparency) {
    const int width = 9, height = 6;
    PngRecipe recipe = pngRecipe(width, height, PNG_COLOR_TYPE_PALETTE, 8);
    recipe.palette = {{255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 255}};
    recipe.paletteAlphas = {0};
    recipe.samples.assign(width * height, 0);
    recipe.samples[2 * width + 3] = 3;
    recipe.samples[4 * width + 6] = 3;
    std::string path = temporaryFile(pngBytes(recipe), "png");
    DecodedPicture decoded;
    expectRect(boundsOfFile(path, decoded), {3, 2, 4, 3});
}

TEST_F(Loader, OpaqueBoundsReadTheAlphaOfEachPixel) {
    for (const BoundsCase& c : kBoundsCases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> rgba = picture(c.width, c.height, c.opaque, c.outside, c.inside);
        PixelRect bounds{-1, -1, -1, -1};
        ASSERT_EQ(opaqueBounds(rgba.data(), c.width, c.height, bounds), c.found);
        if (!c.found) {
            continue;
        }
        expectRect(bounds, c.expected);
    }
}

// Through a file: the decoder hands the scan alpha as the 4th byte whatever the machine.
TEST_F(Loader, AFileWhoseAlphaAndRedDifferIsCroppedToWhatShows) {
    std::vector<unsigned char> rgba = picture(40, 30, {11, 4, 6, 9}, kRedButClear, kSeenNoRed);
    std::string path = savePng(rgba, 40, 30);
    DecodedPicture decoded;
    PixelRect bounds = boundsOfFile(path, decoded);
    ASSERT_EQ(decoded.width, 40);
    ASSERT_EQ(decoded.height, 30);
    expectRect(bounds, {11, 4, 6, 9});
    // Premultiplied as Allegro draws it: 90 * 128 / 255 and 200 * 128 / 255.
    ALLEGRO_BITMAP* kept = pictureBitmap(decoded, bounds);
    ASSERT_NE(kept, nullptr);
    std::vector<unsigned char> corner = bytesOf(kept, {0, 0, 1, 1});
    EXPECT_EQ(corner, (std::vector<unsigned char>{0, 45, 100, 128}));
    al_destroy_bitmap(kept);
}
