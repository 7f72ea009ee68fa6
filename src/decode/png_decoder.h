// PNG files decoded with libpng into the game's form (see DecodedPicture).
#pragma once

#include "decoded_picture.h"

#include <cstddef>

// False when the file is missing, is not a PNG that can be decoded, is larger than `limits`
// or needs more memory than there is. `out` keeps its buffer from one call to the next, so
// that 52 decodes do not allocate 52 times.
bool decodePngFile(const char* path, const PictureLimits& limits, DecodedPicture& out);

// The same for a file's bytes already in memory.
bool decodePngBytes(const unsigned char* bytes, std::size_t size, const PictureLimits& limits,
                    DecodedPicture& out);
