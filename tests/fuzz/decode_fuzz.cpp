// libFuzzer's target: any bytes, read as a PNG file and as a JPEG file by the game's decoders.
// Whatever they are, a decode either fails or gives a picture within the window's size, whose
// visible part lies inside it; the sanitizers catch the rest, and -malloc_limit_mb any
// allocation that a picture of that size does not need.
#include "jpeg_decoder.h"
#include "picture_bounds.h"
#include "png_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr PictureLimits kWindow{600, 600};

void check(const DecodedPicture& picture) {
    std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    if (picture.width <= 0 || picture.height <= 0 || picture.width > kWindow.width ||
        picture.height > kWindow.height ||
        picture.pixels.size() < pixels * (picture.indexed ? 1 : 4)) {
        std::abort();
    }
    PixelRect shows{};
    if (pictureBounds(picture, shows) &&
        (shows.left < 0 || shows.top < 0 || shows.width <= 0 || shows.height <= 0 ||
         shows.left + shows.width > picture.width || shows.top + shows.height > picture.height)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Reused from one input to the next, as the game reuses it from one file to the next.
    static DecodedPicture picture;
    if (decodePngBytes(data, size, kWindow, picture)) {
        check(picture);
    }
    if (decodeJpegBytes(data, size, kWindow, picture)) {
        check(picture);
    }
    return 0;
}
