// The game's picture loader: the opaque part it keeps of a state picture, and pixels the same
// as Allegro's own loader gives, for the shipped pictures and for pictures made here.
#include "bitmap_bytes.h"
#include "picture_bounds.h"
#include "picture_upload.h"
#include "png_decoder.h"
#include "state_catalogue.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>
#include <png.h>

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

// A PNG file of any colour type written with libpng: `rows` holds the file's own samples
// (bytes, or big-endian pairs at depth 16), `palette` and `alphas` its PLTE and tRNS.
std::string writePng(int width, int height, int colourType, int depth,
                     const std::vector<unsigned char>& rows, const std::vector<png_color>& palette,
                     const std::vector<unsigned char>& alphas) {
    char path[] = "/tmp/quivara-loader-XXXXXX.png";
    int fd = mkstemps(path, 4);
    EXPECT_GE(fd, 0);
    std::FILE* file = fdopen(fd, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    if (!alphas.empty()) {
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    std::size_t rowBytes = rows.size() / height;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, &rows[y * rowBytes]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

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

struct KindCase {
    const char* what;
    int colourType;
    int depth;
    int samplesPerPixel;
    bool palette;
};

// The kinds of PNG file a picture generator may write; 4 x 3 pixels of each.
const KindCase kKinds[] = {
    {"8-bit palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, 1, true},
    {"grey", PNG_COLOR_TYPE_GRAY, 8, 1, false},
    {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, false},
    {"RGB without alpha", PNG_COLOR_TYPE_RGB, 8, 3, false},
    {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, false},
};

} // namespace

// A picture in any of these kinds gives the bytes Allegro's loader gives, and its opaque part.
TEST_F(Loader, EveryKindOfPngMatchesAllegrosLoader) {
    const int width = 4, height = 3;
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        int bytesPerSample = kind.depth / 8;
        std::vector<unsigned char> rows;
        for (int i = 0; i < width * height * kind.samplesPerPixel * bytesPerSample; ++i) {
            rows.push_back(static_cast<unsigned char>((i * 53 + 17) % 256));
        }
        std::vector<png_color> palette;
        std::vector<unsigned char> alphas;
        if (kind.palette) {
            for (int i = 0; i < 12; ++i) {
                rows[i] = static_cast<unsigned char>(i % 4);
            }
            palette = {{250, 0, 0}, {0, 120, 0}, {10, 20, 200}, {255, 255, 255}};
            alphas = {0, 255, 128}; // the fourth colour stays opaque
        }
        std::string path =
            writePng(width, height, kind.colourType, kind.depth, rows, palette, alphas);
        ALLEGRO_BITMAP* theirs = al_load_bitmap(path.c_str());
        DecodedPicture decoded;
        bool ours = decodePngFile(path.c_str(), kLimits, decoded);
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
        al_destroy_bitmap(theirs);
    }
}

// Palette entries 0 (clear, but red) and 3 (opaque) in a picture of entry 0: the part kept is
// where entry 3 lies, read through the tRNS chunk.
TEST_F(Loader, APalettePictureIsCroppedByItsTransparency) {
    const int width = 9, height = 6;
    std::vector<unsigned char> rows(width * height, 0);
    rows[2 * width + 3] = 3;
    rows[4 * width + 6] = 3;
    std::string path = writePng(width, height, PNG_COLOR_TYPE_PALETTE, 8, rows,
                                {{255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 255}}, {0});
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

TEST_F(Loader, AMissingOrDamagedFileIsNotDecoded) {
    DecodedPicture decoded;
    EXPECT_FALSE(decodePngFile("/nonexistent/quivara.png", kLimits, decoded));
    char path[] = "/tmp/quivara-loader-XXXXXX.png";
    int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    const char notPng[] = "\x89PNG\r\n\x1a\n but then nothing of a picture";
    ASSERT_EQ(write(fd, notPng, sizeof notPng), ssize_t(sizeof notPng));
    close(fd);
    EXPECT_FALSE(decodePngFile(path, kLimits, decoded));
    std::remove(path);
}
