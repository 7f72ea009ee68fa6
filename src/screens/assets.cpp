#include "assets.h"

#include <allegro5/allegro_ttf.h>

#include <algorithm>

Assets assets{};

namespace {

constexpr const char* kFontPath = "img/SHOWG.ttf";

void note(std::vector<std::string>& missing, const char* path) {
    if (std::find(missing.begin(), missing.end(), path) == missing.end()) {
        missing.push_back(path);
    }
}

ALLEGRO_BITMAP* loadPicture(const char* path, std::vector<std::string>& missing) {
    ALLEGRO_BITMAP* picture = al_load_bitmap(path);
    if (picture == nullptr) {
        note(missing, path);
    }
    return picture;
}

// The smallest rectangle that holds every pixel of the picture that is not fully transparent.
bool opaqueBounds(ALLEGRO_BITMAP* picture, int& left, int& top, int& right, int& bottom) {
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(picture, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    if (region == nullptr) {
        return false;
    }
    int width = al_get_bitmap_width(picture);
    int height = al_get_bitmap_height(picture);
    left = width;
    top = height;
    right = bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const unsigned char*>(region->data) + y * region->pitch;
        for (int x = 0; x < width; ++x) {
            if (row[4 * x + 3] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    al_unlock_bitmap(picture);
    return right >= 0;
}

// Decodes the file into memory, then keeps as a texture only the part that holds the state:
// a 600 by 600 texture per state would cost far more memory and start-up time.
StatePicture loadStatePicture(const char* path, std::vector<std::string>& missing) {
    int flags = al_get_new_bitmap_flags();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* whole = loadPicture(path, missing);
    al_set_new_bitmap_flags(flags);
    if (whole == nullptr) {
        return StatePicture{nullptr, 0, 0};
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!opaqueBounds(whole, left, top, right, bottom)) {
        left = top = right = bottom = 0; // nothing to show: keep one transparent pixel
    }
    ALLEGRO_BITMAP* part =
        al_create_sub_bitmap(whole, left, top, right - left + 1, bottom - top + 1);
    ALLEGRO_BITMAP* kept = part != nullptr ? al_clone_bitmap(part) : nullptr;
    if (part != nullptr) {
        al_destroy_bitmap(part);
    }
    al_destroy_bitmap(whole);
    if (kept == nullptr) {
        note(missing, path);
    }
    return StatePicture{kept, left, top};
}

ALLEGRO_FONT* loadFont(int size, std::vector<std::string>& missing) {
    ALLEGRO_FONT* font = al_load_font(kFontPath, size, 0);
    if (font == nullptr) {
        note(missing, kFontPath);
    }
    return font;
}

} // namespace

void drawStatePicture(const StatePicture& picture) {
    al_draw_bitmap(picture.bitmap, picture.x, picture.y, 0);
}

void loadLoadingPicture(std::vector<std::string>& missing) {
    assets.loadingPicture = loadPicture("img/carregando.png", missing);
}

void loadRemainingAssets(std::vector<std::string>& missing) {
    for (StateId id = 1; id <= kStateCount; ++id) {
        assets.statePictures[id] = loadStatePicture(stateEntry(id).picturePath, missing);
    }
    for (StateId id = 1; id <= kStateCount; ++id) {
        assets.redStatePictures[id] = loadStatePicture(stateEntry(id).redPicturePath, missing);
    }
    assets.startPicture = loadPicture("img/telaInicial.jpg", missing);
    assets.topBarPicture = loadPicture("img/barraTopo.png", missing);
    assets.scrollPicture = loadPicture("img/pergaminhoEstados.jpg", missing);
    assets.mapPicture = loadPicture("img/mapaBrasil.jpg", missing);
    assets.infoBarPicture = loadPicture("img/barraInfo.png", missing);
    assets.winPicture = loadPicture("img/telaWin.png", missing);
    assets.losePicture = loadPicture("img/telaLose.png", missing);
    assets.smallFont = loadFont(26, missing);
    assets.largeFont = loadFont(40, missing);
}
