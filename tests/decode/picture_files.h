// PNG and JPEG files made by the tests themselves: written with libpng and libjpeg, then, for
// the hostile ones, taken apart chunk by chunk or byte by byte.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct PngRecipe {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    bool interlaced = false;
    // The palette (PLTE) of a palette file.
    std::vector<png_color> palette;
    // A palette file's tRNS chunk, written as it is (libpng would refuse one longer than the
    // palette).
    Bytes paletteAlphas;
    // The transparent colour (tRNS) of a grey or RGB file.
    bool colourKey = false;
    png_color_16 key{};
    // The rows of samples as the file holds them, packed, one after another; when empty, made
    // up from the seed, any value of each being valid (so a palette file's indices may lie
    // past its palette).
    Bytes samples;
};

PngRecipe pngRecipe(int width, int height, int colourType, int depth, bool interlaced = false);

// The file's bytes.
Bytes pngBytes(const PngRecipe& recipe, unsigned seed = 1);

struct Chunk {
    std::string type;
    Bytes data;
};

// A PNG file's chunks, and a file of them again with their CRCs computed.
std::vector<Chunk> pngChunks(const Bytes& file);
Bytes pngFile(const std::vector<Chunk>& chunks);

// Where the first chunk of this type starts in a PNG file (its length field).
std::size_t pngChunkAt(const Bytes& file, const char* type);

// A big-endian 32-bit number written at `at`, and read from there.
void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value);
std::uint32_t bigEndian(const Bytes& bytes, std::size_t at);

struct JpegRecipe {
    int width;
    int height;
    bool grey;
    bool progressive;
    // 2 for 4:2:0 chroma, 1 for none
    int subsampling;
};

Bytes jpegBytes(const JpegRecipe& recipe, unsigned seed = 1);

// The place of the first byte after a JPEG file's frame marker (SOF0 to SOF2): the frame's
// length, precision, height and width follow.
std::size_t jpegFrame(const Bytes& file);

// Writes the bytes to a new file in the temporary folder, its name ending in this extension
// ("png", "jpg"); the caller removes it.
std::string temporaryFile(const Bytes& bytes, const char* extension);
