#include "assets.h"

#include "game_files.h"
#include "platform.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

Assets assets{};

namespace {

void noteMissing(LoadFailures& failures, const char* path) {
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

// libpng reports through these: a damaged file is a failed decode, never a message of its own.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Everything between png_create_read_struct and the end of the decode. Kept free of C++
// objects with destructors, which a longjmp out of libpng would skip.
bool decodeOpenFile(std::FILE* file, DecodedPng& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
    // Each chunk's CRC already guards the compressed data read from disk; checking the
    // Adler-32 of all 28 MB that the state pictures inflate to would only repeat it.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_init_io(png, file);
    png_read_info(png, info);
    // An 8-bit palette file keeps one index a pixel: most of a state picture is transparent,
    // and only the part that shows is ever turned into colours.
    out.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                  png_get_bit_depth(png, info) == 8;
    if (out.indexed) {
        png_colorp palette = nullptr;
        int colours = 0;
        png_get_PLTE(png, info, &palette, &colours);
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
        for (int i = 0; i < 256; ++i) {
            out.colours[i][0] = i < colours ? palette[i].red : 0;
            out.colours[i][1] = i < colours ? palette[i].green : 0;
            out.colours[i][2] = i < colours ? palette[i].blue : 0;
            out.colours[i][3] = i < alphaCount ? alphas[i] : 0xff;
        }
    } else {
        // Whatever else the file holds, rows of 8-bit R, G, B, A bytes come out.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    std::size_t pixelBytes = out.indexed ? 1 : 4;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        png_get_rowbytes(png, info) != width * pixelBytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // Only ever grown: a smaller picture reuses the front of the buffer, which spares filling
    // it with zeros again for each of the 57 files.
    std::size_t bytes = std::size_t(width) * height * pixelBytes;
    if (out.pixels.size() < bytes) {
        out.pixels.resize(bytes);
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, out.pixels.data() + std::size_t(y) * width * pixelBytes, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Two pixels' alpha bytes in one 64-bit word, the same on any byte order.
std::uint64_t alphaMask() {
    static const unsigned char bytes[8] = {0, 0, 0, 0xff, 0, 0, 0, 0xff};
    std::uint64_t mask = 0;
    std::memcpy(&mask, bytes, sizeof mask);
    return mask;
}

// The first pixel of the row whose alpha is not 0, or -1.
int firstOpaque(const unsigned char* row, int width, std::uint64_t mask) {
    int x = 0;
    for (; x + 2 <= width; x += 2) {
        std::uint64_t pair = 0;
        std::memcpy(&pair, row + 4 * x, sizeof pair);
        if ((pair & mask) != 0) {
            break;
        }
    }
    for (; x < width; ++x) {
        if (row[4 * x + 3] != 0) {
            return x;
        }
    }
    return -1;
}

int lastOpaque(const unsigned char* row, int first, int width) {
    int x = width - 1;
    while (row[4 * x + 3] == 0) {
        --x;
    }
    return std::max(x, first);
}

// One decode buffer for all the PNG files, as large as the largest of them.
DecodedPng decoded;

// A PNG file as a texture, the whole picture or, when `crop`, only the part that is not fully
// transparent; `at` receives that part's place in the file.
ALLEGRO_BITMAP* loadPng(const char* path, bool crop, PixelRect& at, LoadFailures& failures) {
    if (!decodePng(path, decoded)) {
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

ALLEGRO_BITMAP* loadPngPicture(const char* path, LoadFailures& failures) {
    PixelRect whole{};
    return loadPng(path, false, whole, failures);
}

StatePicture loadStatePicture(const char* path, LoadFailures& failures) {
    PixelRect part{};
    ALLEGRO_BITMAP* bitmap = loadPng(path, true, part, failures);
    return StatePicture{bitmap, part.left, part.top};
}

// libjpeg, inside Allegro's loader, writes its own complaints about a damaged file to standard
// error; the game's own message names the file instead, so they are kept out of the way.
ALLEGRO_BITMAP* loadQuietly(const char* path) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int nowhere = open(kNullDevice, O_WRONLY | kNoInherit);
    if (saved >= 0 && nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
    }
    ALLEGRO_BITMAP* picture = al_load_bitmap(path);
    if (saved >= 0 && nowhere >= 0) {
        dup2(saved, STDERR_FILENO);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
    if (saved >= 0) {
        close(saved);
    }
    return picture;
}

// The JPEG screens, through Allegro's loader. When the driver cannot make a texture, Allegro
// quietly keeps the picture in memory instead, or gives nothing; a texture the size of the
// window (the screens' size) tells that from a missing or damaged file without decoding the
// file again (libjpeg can take very long over a file cut short).
ALLEGRO_BITMAP* loadJpegPicture(const char* path, LoadFailures& failures) {
    ALLEGRO_BITMAP* picture = loadQuietly(path);
    if (picture != nullptr && (al_get_bitmap_flags(picture) & ALLEGRO_MEMORY_BITMAP) == 0) {
        return picture;
    }
    ALLEGRO_BITMAP* probe = picture == nullptr ? al_create_bitmap(600, 600) : nullptr;
    if (picture == nullptr && probe != nullptr) {
        al_destroy_bitmap(probe);
        noteMissing(failures, path);
    } else {
        noteNoTexture(failures, path);
    }
    if (picture != nullptr) {
        al_destroy_bitmap(picture);
    }
    return nullptr;
}

ALLEGRO_FONT* loadFont(int size, LoadFailures& failures) {
    ALLEGRO_FONT* font = al_load_font(kFontPath, size, 0);
    if (font == nullptr) {
        noteMissing(failures, kFontPath);
    }
    return font;
}

} // namespace

bool decodePng(const char* path, DecodedPng& out) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    bool decodedWell = decodeOpenFile(file, out);
    std::fclose(file);
    return decodedWell;
}

bool opaqueBounds(const unsigned char* rgba, int width, int height, PixelRect& bounds) {
    const std::uint64_t mask = alphaMask();
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + std::size_t(y) * width * 4;
        int first = firstOpaque(row, width, mask);
        if (first < 0) {
            continue;
        }
        left = std::min(left, first);
        right = std::max(right, lastOpaque(row, first, width));
        if (top < 0) {
            top = y;
        }
        bottom = y;
    }
    if (top < 0) {
        return false;
    }
    bounds = PixelRect{left, top, right - left + 1, bottom - top + 1};
    return true;
}

ALLEGRO_BITMAP* pictureBitmap(const DecodedPng& picture, const PixelRect& rect) {
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(rect.width, rect.height);
    if (bitmap == nullptr) {
        return nullptr;
    }
    // R, G, B, A bytes in memory on any byte order: the order libpng gives.
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (region == nullptr) {
        al_destroy_bitmap(bitmap);
        return nullptr;
    }
    for (int y = 0; y < rect.height; ++y) {
        std::size_t first = std::size_t(rect.top + y) * picture.width + std::size_t(rect.left);
        auto* to = static_cast<unsigned char*>(region->data) + std::ptrdiff_t(y) * region->pitch;
        for (int x = 0; x < rect.width; ++x, to += 4) {
            const unsigned char* from = picture.indexed ? picture.colours[picture.pixels[first + x]]
                                                        : &picture.pixels[(first + x) * 4];
            unsigned alpha = from[3];
            to[0] = static_cast<unsigned char>(from[0] * alpha / 255);
            to[1] = static_cast<unsigned char>(from[1] * alpha / 255);
            to[2] = static_cast<unsigned char>(from[2] * alpha / 255);
            to[3] = static_cast<unsigned char>(alpha);
        }
    }
    al_unlock_bitmap(bitmap);
    return bitmap;
}

bool pictureBounds(const DecodedPng& picture, PixelRect& bounds) {
    if (!picture.indexed) {
        return opaqueBounds(picture.pixels.data(), picture.width, picture.height, bounds);
    }
    bool shows[256];
    for (int i = 0; i < 256; ++i) {
        shows[i] = picture.colours[i][3] != 0;
    }
    int left = picture.width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* row = picture.pixels.data() + std::size_t(y) * picture.width;
        int first = 0;
        while (first < picture.width && !shows[row[first]]) {
            ++first;
        }
        if (first == picture.width) {
            continue;
        }
        int last = picture.width - 1;
        while (!shows[row[last]]) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    if (top < 0) {
        return false;
    }
    bounds = PixelRect{left, top, right - left + 1, bottom - top + 1};
    return true;
}

void drawStatePicture(const StatePicture& picture) {
    al_draw_bitmap(picture.bitmap, picture.x, picture.y, 0);
}

void loadLoadingPicture(LoadFailures& failures) {
    assets.loadingPicture = loadPngPicture(kLoadingPicturePath, failures);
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
        bool jpeg;
    };
    const Screen screens[] = {
        {&assets.startPicture, kStartPicturePath, true},
        {&assets.topBarPicture, kTopBarPicturePath, false},
        {&assets.scrollPicture, kScrollPicturePath, true},
        {&assets.mapPicture, kMapPicturePath, true},
        {&assets.infoBarPicture, kInfoBarPicturePath, false},
        {&assets.winPicture, kWinPicturePath, false},
        {&assets.losePicture, kLosePicturePath, false},
    };
    for (const Screen& screen : screens) {
        if (!failures.noTexture.empty()) {
            return;
        }
        *screen.field = screen.jpeg ? loadJpegPicture(screen.path, failures)
                                    : loadPngPicture(screen.path, failures);
    }
    // The decode buffer is not needed again.
    decoded.pixels = std::vector<unsigned char>();
    assets.smallFont = loadFont(26, failures);
    assets.largeFont = loadFont(40, failures);
}
