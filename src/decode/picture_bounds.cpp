/*
 * Finds the smallest rectangle that holds the pixels whose alpha is not 0, in R, G, B, A rows or
 * in a picture of palette indexes. Each row is searched inwards from both ends, and the rows'
 * results widen one running box. A picture with no such pixel, an empty one included, gives false
 * and leaves `bounds` as it was.
 */
#include "picture_bounds.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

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
    // Settles which pixel of the pair stopped the loop above, and tests the last pixel of an odd
    // width: with width 5 the pairs start at 0 and 2, and pixel 4 is read only here.
    for (; x < width; ++x) {
        if (row[4 * x + 3] != 0) {
            return x;
        }
    }
    return -1;
}

// The row must have a pixel with alpha, as the walk back has no other stop; the caller skips rows
// where firstOpaque gave -1.
int lastOpaque(const unsigned char* row, int first, int width) {
    int x = width - 1;
    while (row[4 * x + 3] == 0) {
        --x;
    }
    return std::max(x, first);
}

} // namespace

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
    // Right and bottom are inclusive until here, hence the 1: columns 3 to 7 are 5 wide.
    bounds = PixelRect{left, top, right - left + 1, bottom - top + 1};
    return true;
}

bool pictureBounds(const DecodedPicture& picture, PixelRect& bounds) {
    if (!picture.indexed) {
        return opaqueBounds(picture.pixels.data(), picture.width, picture.height, bounds);
    }
    // One entry for each value a byte can have, so no index in the pixels falls outside it.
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
