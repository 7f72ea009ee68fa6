// The part of a picture that shows: state pictures are laid out in window coordinates but are
// mostly transparent, and only that part is kept.
#pragma once

#include "decoded_picture.h"

// The smallest rectangle holding every pixel whose alpha (the 4th byte) is not 0; false, and
// the rectangle untouched, when every pixel is fully transparent.
bool opaqueBounds(const unsigned char* rgba, int width, int height, PixelRect& bounds);

// The same rectangle for a decoded picture of either kind.
bool pictureBounds(const DecodedPicture& picture, PixelRect& bounds);
