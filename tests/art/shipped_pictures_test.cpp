// Every shipped picture (img/) read by the game's own decoders gives the very bytes Allegro's
// loader gives: the state pictures whole and cropped, the screens whole, the JPEG screens too.
// This is also what stands in for zlib's Adler-32, which the PNG decoder skips.
// Runs from the repository root so that the game's relative paths resolve.
#include "bitmap_bytes.h"
#include "game_files.h"
#include "jpeg_decoder.h"
#include "picture_bounds.h"
#include "picture_upload.h"
#include "png_decoder.h"
#include "state_catalogue.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr PictureLimits kWindow{600, 600};

struct Shipped {
    std::string path;
    bool jpeg;
    bool cropped;
};

std::vector<Shipped> shippedPictures() {
    std::vector<Shipped> pictures = {
        {kLoadingPicturePath, false, false}, {kStartPicturePath, true, false},
        {kTopBarPicturePath, false, false},  {kScrollPicturePath, true, false},
        {kMapPicturePath, true, false},      {kInfoBarPicturePath, false, false},
        {kWinPicturePath, false, false},     {kLosePicturePath, false, false},
    };
    for (StateId id = 1; id <= kStateCount; ++id) {
        pictures.push_back({stateEntry(id).picturePath, false, true});
        pictures.push_back({stateEntry(id).redPicturePath, false, true});
    }
    return pictures;
}

// The PNG facts that decide how the decoder reads a file: the header's bit depth and colour
// type, and whether a tRNS chunk comes before the pixels.
struct PngKind {
    int bitDepth = -1;
    int colourType = -1;
    bool transparency = false;
};

PngKind pngKind(const std::string& path) {
    PngKind kind;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return kind;
    }
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, file) == 8) {
        unsigned char head[8];
        while (std::fread(head, 1, 8, file) == 8) {
            unsigned long length =
                (unsigned long)head[0] << 24 | head[1] << 16 | head[2] << 8 | head[3];
            std::string type(reinterpret_cast<char*>(head) + 4, 4);
            if (type == "IHDR") {
                unsigned char ihdr[13];
                if (std::fread(ihdr, 1, 13, file) != 13) {
                    break;
                }
                kind.bitDepth = ihdr[8];
                kind.colourType = ihdr[9];
                length -= 13;
            } else if (type == "tRNS") {
                kind.transparency = true;
            } else if (type == "IDAT") {
                break;
            }
            std::fseek(file, long(length) + 4, SEEK_CUR); // the chunk's data and CRC
        }
    }
    std::fclose(file);
    return kind;
}

} // namespace

// Every state picture is written with one palette index a pixel and a tRNS chunk for the
// see-through entries: a quarter of the bytes of RGBA, and the decoder never turns its
// transparent pixels into colours. The generator merges the nearest colours of a missed
// picture's shading until it fits a palette, and reads every file back against the picture it
// made; the test below then holds every file to Allegro's reading.
TEST(Loader, EveryStatePictureIsAPalette) {
    DecodedPicture decoded;
    for (StateId id = 1; id <= kStateCount; ++id) {
        for (const char* path : {stateEntry(id).picturePath, stateEntry(id).redPicturePath}) {
            SCOPED_TRACE(path);
            PngKind kind = pngKind(path);
            ASSERT_TRUE(decodePngFile(path, kWindow, decoded));
            EXPECT_EQ(kind.colourType, 3);
            EXPECT_EQ(kind.bitDepth, 8);
            EXPECT_TRUE(kind.transparency);
            EXPECT_TRUE(decoded.indexed);
        }
    }
}

TEST(Loader, ShippedPicturesMatchAllegrosLoader) {
    ASSERT_TRUE(al_init());
    ASSERT_TRUE(al_init_image_addon());
    // No display here: every bitmap is made in memory.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    DecodedPicture decoded;
    for (const Shipped& picture : shippedPictures()) {
        SCOPED_TRACE(picture.path);
        ALLEGRO_BITMAP* theirs = al_load_bitmap(picture.path.c_str());
        ASSERT_NE(theirs, nullptr) << "run from the folder that holds img/";
        ASSERT_TRUE(picture.jpeg ? decodeJpegFile(picture.path.c_str(), kWindow, decoded)
                                 : decodePngFile(picture.path.c_str(), kWindow, decoded));
        ASSERT_EQ(decoded.width, al_get_bitmap_width(theirs));
        ASSERT_EQ(decoded.height, al_get_bitmap_height(theirs));
        PixelRect rect{0, 0, decoded.width, decoded.height};
        if (picture.cropped) {
            ASSERT_TRUE(pictureBounds(decoded, rect));
        }
        ALLEGRO_BITMAP* ours = pictureBitmap(decoded, rect);
        ASSERT_NE(ours, nullptr);
        EXPECT_TRUE(bytesOf(ours, {0, 0, rect.width, rect.height}) == bytesOf(theirs, rect));
        al_destroy_bitmap(ours);
        al_destroy_bitmap(theirs);
    }
}
