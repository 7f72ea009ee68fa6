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

ALLEGRO_FONT* loadFont(int size, std::vector<std::string>& missing) {
    ALLEGRO_FONT* font = al_load_font(kFontPath, size, 0);
    if (font == nullptr) {
        note(missing, kFontPath);
    }
    return font;
}

} // namespace

void loadLoadingPicture(std::vector<std::string>& missing) {
    assets.loadingPicture = loadPicture("img/carregando.png", missing);
}

void loadRemainingAssets(std::vector<std::string>& missing) {
    for (StateId id = 1; id <= kStateCount; ++id) {
        assets.statePictures[id] = loadPicture(stateEntry(id).picturePath, missing);
    }
    for (StateId id = 1; id <= kStateCount; ++id) {
        assets.redStatePictures[id] = loadPicture(stateEntry(id).redPicturePath, missing);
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
