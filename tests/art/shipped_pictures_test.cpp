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

} // namespace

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
