// JPEG files decoded with libjpeg into 8-bit R, G, B, A bytes (alpha 255), as DecodedPicture.
#pragma once

#include "decoded_picture.h"

#include <cstddef>

// False when the file is missing, is not a JPEG that decodes cleanly (a file cut short or with
// damaged data included: libjpeg would make up the rest), is larger than `limits` or needs
// more memory than there is. Nothing is printed. `out` keeps its buffer as for PNG files.
bool decodeJpegFile(const char* path, const PictureLimits& limits, DecodedPicture& out);

// The same for a file's bytes already in memory.
bool decodeJpegBytes(const unsigned char* bytes, std::size_t size, const PictureLimits& limits,
                     DecodedPicture& out);
