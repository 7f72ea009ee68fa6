#include "assets.h"

#include "event_wait.h"
#include "font_load.h"
#include "frame_record.h"
#include "game_files.h"
#include "game_window.h"
#include "jpeg_decoder.h"
#include "picture_bounds.h"
#include "picture_upload.h"
#include "png_decoder.h"

#include <algorithm>

Assets assets{};

namespace {

void noteMissing(LoadFailures& failures, const std::string& path) {
    if (std::find(failures.missing.begin(), failures.missing.end(), path) ==
        failures.missing.end()) {
        failures.missing.push_back(path);
    }
}

void noteNoTexture(LoadFailures& failures, const char* path) {
    if (failures.noTexture.empty()) {
        failures.noTexture = path;
    }
}

// No picture of the game is larger than the window: a file that says it is, is damaged.
constexpr PictureLimits kLargestPicture{kWindowWidth, kWindowHeight};

// One decode buffer for all the pictures, as large as the largest of them.
DecodedPicture decoded;

enum class Format { Png, Jpeg };

// A picture file as a texture, the whole picture or, when `crop`, only the part that is not
// fully transparent; `at` receives that part's place in the file. A file that cannot be
// decoded is noted as such, a texture that cannot be made as the driver's failure.
ALLEGRO_BITMAP* loadFileAsPicture(const char* path, Format format, bool crop, PixelRect& at,
                                  LoadFailures& failures) {
    bool read = format == Format::Png ? decodePngFile(path, kLargestPicture, decoded)
                                      : decodeJpegFile(path, kLargestPicture, decoded);
    if (!read) {
        noteMissing(failures, path);
        return nullptr;
    }
    at = PixelRect{0, 0, decoded.width, decoded.height};
    if (crop && !pictureBounds(decoded, at)) {
        at = PixelRect{0, 0, 1, 1}; // nothing to show: one transparent pixel
    }
    ALLEGRO_BITMAP* texture = pictureBitmap(decoded, at);
    if (texture == nullptr) {
        noteNoTexture(failures, path);
    }
    return texture;
}

// What follows each file: at start-up betweenLoads; for a display made again the browser's
// turn alone, so that the presses queued meanwhile stay for the screen that waits for them.
void (*afterEachLoad)() = betweenLoads;

// One file, then the browser's turn.
ALLEGRO_BITMAP* loadPicture(const char* path, Format format, bool crop, PixelRect& at,
                            LoadFailures& failures) {
    ALLEGRO_BITMAP* texture = loadFileAsPicture(path, format, crop, at, failures);
    afterEachLoad();
    return texture;
}

ALLEGRO_BITMAP* loadScreenPicture(const char* path, Format format, LoadFailures& failures) {
    PixelRect whole{};
    return loadPicture(path, format, false, whole, failures);
}

StatePicture loadStatePicture(const char* path, LoadFailures& failures) {
    PixelRect part{};
    ALLEGRO_BITMAP* bitmap = loadPicture(path, Format::Png, true, part, failures);
    return StatePicture{bitmap, part.left, part.top};
}

} // namespace

void drawStatePicture(const StatePicture& picture) {
    drawPicture(&picture.bitmap, picture.x, picture.y, 0);
}

void loadLoadingPicture(LoadFailures& failures) {
    // No turn for the browser before start-up has shown it: the page would show the empty
    // window meanwhile.
    PixelRect whole{};
    assets.loadingPicture =
        loadFileAsPicture(kLoadingPicturePath, Format::Png, false, whole, failures);
}

void loadRemainingAssets(LoadFailures& failures) {
    // The files in the order they are read; a step stops the loads once a texture failed.
    for (StateId id = 1; id <= kStateCount && failures.noTexture.empty(); ++id) {
        assets.statePictures[id] = loadStatePicture(stateEntry(id).picturePath, failures);
    }
    for (StateId id = 1; id <= kStateCount && failures.noTexture.empty(); ++id) {
        assets.redStatePictures[id] = loadStatePicture(stateEntry(id).redPicturePath, failures);
    }
    struct Screen {
        ALLEGRO_BITMAP** field;
        const char* path;
        Format format;
    };
    const Screen screens[] = {
        {&assets.startPicture, kStartPicturePath, Format::Jpeg},
        {&assets.topBarPicture, kTopBarPicturePath, Format::Png},
        {&assets.scrollPicture, kScrollPicturePath, Format::Jpeg},
        {&assets.mapPicture, kMapPicturePath, Format::Jpeg},
        {&assets.infoBarPicture, kInfoBarPicturePath, Format::Png},
        {&assets.winPicture, kWinPicturePath, Format::Png},
        {&assets.losePicture, kLosePicturePath, Format::Png},
    };
    for (const Screen& screen : screens) {
        if (!failures.noTexture.empty()) {
            return;
        }
        *screen.field = loadScreenPicture(screen.path, screen.format, failures);
    }
    // The decode buffer is not needed again.
    decoded.pixels = std::vector<unsigned char>();
    // A font refused by the check is named with the reason.
    std::string refusal;
    if (!loadGameFonts(assets.smallFont, assets.largeFont, refusal)) {
        noteMissing(failures, refusal.empty() ? std::string(kFontPath)
                                              : std::string(kFontPath) + ": " + refusal);
    }
    afterEachLoad();
}

void remakeAssets(LoadFailures& failures) {
    afterEachLoad = givePageItsTurn;
    loadLoadingPicture(failures);
    loadRemainingAssets(failures);
    afterEachLoad = betweenLoads;
}

void releaseAssets() {
    auto release = [](ALLEGRO_BITMAP*& bitmap) {
        if (bitmap != nullptr) {
            al_destroy_bitmap(bitmap);
            bitmap = nullptr;
        }
    };
    release(assets.loadingPicture);
    for (StateId id = 1; id <= kStateCount; ++id) {
        release(assets.statePictures[id].bitmap);
        release(assets.redStatePictures[id].bitmap);
    }
    for (ALLEGRO_BITMAP** screen :
         {&assets.startPicture, &assets.topBarPicture, &assets.scrollPicture, &assets.mapPicture,
          &assets.infoBarPicture, &assets.winPicture, &assets.losePicture}) {
        release(*screen);
    }
    for (ALLEGRO_FONT** font : {&assets.smallFont, &assets.largeFont}) {
        if (*font != nullptr) {
            al_destroy_font(*font);
            *font = nullptr;
        }
    }
}
