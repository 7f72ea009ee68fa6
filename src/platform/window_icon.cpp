/*
 * Builds a memory bitmap for each icon size from one packed run of pixels, hands the finished ones
 * to the display together, then destroys them.
 */
#include "window_icon.h"

#ifndef __EMSCRIPTEN__

#include "window_icon_pixels.h"

#include <cstddef>
#include <cstring>

namespace {
constexpr int kIconCount = sizeof kWindowIconSizes / sizeof kWindowIconSizes[0];
}

void setWindowIcon(ALLEGRO_DISPLAY* display) {
    int flags = al_get_new_bitmap_flags();
    // The flags also govern later al_create_bitmap calls, such as pictureBitmap's, so the old ones
    // are put back at the end.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* icons[kIconCount] = {};
    const std::uint8_t* pixels = kWindowIconPixels;
    int made = 0;
    for (int size : kWindowIconSizes) {
        ALLEGRO_BITMAP* icon = al_create_bitmap(size, size);
        ALLEGRO_LOCKED_REGION* region =
            icon ? al_lock_bitmap(icon, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY)
                 : nullptr;
        if (region != nullptr) {
            for (int y = 0; y < size; ++y) {
                // Source rows are packed, but the region's pitch may differ, hence a copy per row.
                std::memcpy(static_cast<char*>(region->data) + y * region->pitch,
                            pixels + static_cast<std::size_t>(y) * size * 4,
                            static_cast<std::size_t>(size) * 4);
            }
            al_unlock_bitmap(icon);
            // Only filled bitmaps are counted, so the first `made` entries have no gaps.
            icons[made++] = icon;
        } else if (icon != nullptr) {
            al_destroy_bitmap(icon);
        }
        // Advances even after a failure, or the next size would read this one's pixels; size 16
        // takes 1024 bytes.
        pixels += static_cast<std::size_t>(size) * size * 4;
    }
    // A window without its icon is still the game: nothing to report.
    if (made > 0) {
        al_set_display_icons(display, made, icons);
    }
    // The window manager has its own copy now.
    for (int i = 0; i < made; ++i) {
        al_destroy_bitmap(icons[i]);
    }
    al_set_new_bitmap_flags(flags);
}

#else

void setWindowIcon(ALLEGRO_DISPLAY*) {}

#endif
