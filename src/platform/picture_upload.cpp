/*
 * Copies one rectangle of a decoded picture into a new bitmap, row by row through a write-only
 * lock, looking up palette colours and scaling by alpha where the picture needs it.
 */
#include "picture_upload.h"

#include <cstddef>
#include <cstring>

ALLEGRO_BITMAP* pictureBitmap(const DecodedPicture& picture, const PixelRect& rect) {
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(rect.width, rect.height);
    if (bitmap == nullptr) {
        return nullptr;
    }
    // R, G, B, A bytes in memory on any byte order: the order the decoders give.
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (region == nullptr) {
        al_destroy_bitmap(bitmap);
        return nullptr;
    }
    for (int y = 0; y < rect.height; ++y) {
        // Counted in pixels, not bytes: with width 600, row 2 and left 5 give 1205, which is byte
        // 4820 unless each pixel is a one-byte palette index.
        std::size_t first = std::size_t(rect.top + y) * picture.width + std::size_t(rect.left);
        // The pitch can be negative, so the row offset is signed.
        auto* to = static_cast<unsigned char*>(region->data) + std::ptrdiff_t(y) * region->pitch;
        // Tested before `indexed`: an opaque picture must hold four bytes a pixel.
        if (picture.opaque) {
            std::memcpy(to, &picture.pixels[first * 4], std::size_t(rect.width) * 4);
            continue;
        }
        for (int x = 0; x < rect.width; ++x, to += 4) {
            const unsigned char* from = picture.indexed ? picture.colours[picture.pixels[first + x]]
                                                        : &picture.pixels[(first + x) * 4];
            unsigned alpha = from[3];
            // Division rounds down: 200 at alpha 128 gives 100.
            to[0] = static_cast<unsigned char>(from[0] * alpha / 255);
            to[1] = static_cast<unsigned char>(from[1] * alpha / 255);
            to[2] = static_cast<unsigned char>(from[2] * alpha / 255);
            to[3] = static_cast<unsigned char>(alpha);
        }
    }
    al_unlock_bitmap(bitmap);
    return bitmap;
}
