// The pixels of a decoded picture file, and the part of them that shows. Plain C++ with no
// graphics library, so that the decoders can be tested and fuzzed on bytes alone.
#pragma once

#include <cstddef>
#include <vector>

// A PNG file of 8-bit palette colour keeps one index a pixel, with each index's R, G, B, A in
// `colours`; any other picture gives 8-bit R, G, B, A bytes in that order (straight alpha),
// whatever its colour type and depth and the machine's byte order.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    // Every alpha is 255 (a JPEG picture, a PNG one without alpha or tRNS): nothing to
    // multiply by it.
    bool opaque = false;
    // width * height indices or R, G, B, A quadruples, row after row (the buffer may be longer:
    // it is reused)
    std::vector<unsigned char> pixels;
    unsigned char colours[256][4] = {};
};

// The largest picture a decoder accepts; a file whose header claims more is refused before
// anything of its size is allocated.
struct PictureLimits {
    int width;
    int height;
};

// A rectangle of a picture's pixels.
struct PixelRect {
    int left;
    int top;
    int width;
    int height;
};
