// The pixels of an Allegro bitmap as bytes, for comparing the game's decoders with Allegro's.
#pragma once

#include "decoded_picture.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// The bytes of a bitmap's rectangle as R, G, B, A on any byte order.
inline std::vector<unsigned char> bytesOf(ALLEGRO_BITMAP* bitmap, PixelRect rect) {
    std::vector<unsigned char> bytes;
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    EXPECT_NE(region, nullptr);
    if (region == nullptr) {
        return bytes;
    }
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const auto* row =
            static_cast<const unsigned char*>(region->data) + std::ptrdiff_t(y) * region->pitch;
        bytes.insert(bytes.end(), row + rect.left * 4, row + (rect.left + rect.width) * 4);
    }
    al_unlock_bitmap(bitmap);
    return bytes;
}
