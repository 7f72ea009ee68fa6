/*
 * Loads pictures and fonts through Allegro and composes screens in plain memory, so that pixels
 * can be measured without a display. initAllegro has to succeed before anything is loaded. From
 * there a Picture either becomes a Mask for the depth measuring or is drawn onto a Screen, whose
 * pixels are read back as luminance.
 */
#include "art_pictures.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>

#include <algorithm>
#include <map>

#include "game_files.h"

void initAllegro() {
    // Set only at the end: a failed ASSERT returns early, so the next suite tries the whole setup
    // again.
    static bool done = false;
    if (done) {
        return;
    }
    ASSERT_TRUE(al_init());
    ASSERT_TRUE(al_init_image_addon());
    ASSERT_TRUE(al_init_font_addon());
    ASSERT_TRUE(al_init_ttf_addon());
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    done = true;
}

Picture loadPicture(const std::string& path) {
    Picture pic;
    ALLEGRO_BITMAP* bmp = al_load_bitmap(path.c_str());
    if (bmp == nullptr) {
        return pic;
    }
    pic.width = al_get_bitmap_width(bmp);
    pic.height = al_get_bitmap_height(bmp);
    // This format puts the bytes in memory as R, G, B, A on any machine, which is why alpha is
    // byte 3 elsewhere.
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bmp, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    // Returns a fresh Picture because pic already has its width and would not count as empty.
    if (region == nullptr) {
        al_destroy_bitmap(bmp);
        return Picture{};
    }
    pic.rgba.resize(static_cast<std::size_t>(pic.width) * pic.height * 4);
    // Goes row by row because the pitch may differ from width * 4 and may even be negative.
    for (int y = 0; y < pic.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(region->data) + y * region->pitch;
        std::copy(row, row + pic.width * 4, &pic.rgba[static_cast<std::size_t>(y) * pic.width * 4]);
    }
    al_unlock_bitmap(bmp);
    al_destroy_bitmap(bmp);
    return pic;
}

const Picture& cachedPicture(const std::string& path) {
    // Map entries stay put when others are added, so returned references remain valid. A failed
    // load is kept too, as an empty picture.
    static std::map<std::string, Picture> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        it = cache.emplace(path, loadPicture(path)).first;
    }
    return it->second;
}

Mask shapeOf(const Picture& pic) {
    Mask m{pic.width, pic.height, std::vector<bool>(pic.rgba.size() / 4)};
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            m.on[static_cast<std::size_t>(y) * pic.width + x] = pic.at(x, y)[3] >= kOpaque;
        }
    }
    return m;
}

Fonts::Fonts() {
    small = al_load_font(kFontPath, 26, 0);
    large = al_load_font(kFontPath, 40, 0);
}

Fonts::~Fonts() {
    if (small != nullptr) {
        al_destroy_font(small);
    }
    if (large != nullptr) {
        al_destroy_font(large);
    }
}

Screen::Screen(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    : rgb(static_cast<std::size_t>(kWindow) * kWindow * 3) {
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
}

void Screen::draw(const Picture& pic, int ox, int oy) {
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            const int wx = x + ox, wy = y + oy;
            // Without the check on wx, x = 600 in row 0 would land on the first pixel of row 1.
            if (wx < 0 || wy < 0 || wx >= kWindow || wy >= kWindow) {
                continue;
            }
            const std::uint8_t* p = pic.at(x, y);
            const double a = p[3] / 255.0;
            double* d = &rgb[(static_cast<std::size_t>(wy) * kWindow + wx) * 3];
            for (int c = 0; c < 3; ++c) {
                d[c] = d[c] * (1 - a) + p[c] * a;
            }
        }
    }
}

double Screen::lum(int x, int y) const {
    const double* d = &rgb[(static_cast<std::size_t>(y) * kWindow + x) * 3];
    return luminance(d[0], d[1], d[2]);
}
