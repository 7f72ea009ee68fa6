/*
 * Makes picture files in memory from a recipe and a seed, and finds places in their bytes so that
 * a test can change them. The same recipe and seed give the same samples, since the noise comes
 * from arithmetic on the seed alone. For PNG, libpng's output is gathered in a vector, which can
 * be cut into chunks, edited and joined again with fresh CRCs. For JPEG, libjpeg fills a buffer
 * that is copied out, and the frame header is found by walking the segments. No state is kept
 * between calls.
 */
#include "picture_files.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace {

// libpng calls this for each piece of output; the io pointer is the vector that pngBytes
// registered, so the file grows there in order.
void appendTo(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given instead of null, because libpng would then use its own flush, which takes the io pointer
// for a FILE.
void noFlush(png_structp) {}

int channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    // Grey and palette pixels are one sample each, a palette pixel being just its index.
    default:
        return 1;
    }
}

} // namespace

PngRecipe pngRecipe(int width, int height, int colourType, int depth, bool interlaced) {
    PngRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.colourType = colourType;
    recipe.depth = depth;
    recipe.interlaced = interlaced;
    return recipe;
}

Bytes pngBytes(const PngRecipe& recipe, unsigned seed) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendTo, noFlush);
    // Indices past the palette are written as they are: a reader must cope with them.
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.depth, recipe.colourType,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty()) {
        png_set_PLTE(png, info, recipe.palette.data(), int(recipe.palette.size()));
    }
    if (recipe.colourKey) {
        png_color_16 key = recipe.key;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Written by hand after png_write_info, which has already put out PLTE, and before the first
    // row: tRNS must lie between PLTE and the image data.
    if (!recipe.paletteAlphas.empty()) {
        Bytes alphas = recipe.paletteAlphas;
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("tRNS"), alphas.data(),
                        alphas.size());
    }
    // Bits rounded up to whole bytes, as PNG packs each row separately: 9 palette pixels of 4 bits
    // are 36 bits, so (36 + 7) / 8 = 5 bytes.
    std::size_t rowBytes =
        (std::size_t(recipe.width) * channels(recipe.colourType) * recipe.depth + 7) / 8;
    unsigned state = seed * 2654435761u + 1;
    // 7 for Adam7, otherwise 1. libpng wants the full image again in every pass and picks that
    // pass's pixels itself, hence the two loops below.
    int passes = png_set_interlace_handling(png);
    // Samples given by the recipe must fill rowBytes * height bytes, because the rows are read
    // from here by that stride.
    Bytes image = recipe.samples;
    if (image.empty()) {
        image.resize(rowBytes * recipe.height);
        for (unsigned char& byte : image) {
            state = state * 1103515245u + 12345u;
            // Taken from the higher bits, since the low bits of such a generator repeat after very
            // few steps.
            byte = static_cast<unsigned char>(state >> 16);
        }
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < recipe.height; ++y) {
            png_write_row(png, &image[y * rowBytes]);
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<Chunk> pngChunks(const Bytes& file) {
    std::vector<Chunk> chunks;
    // Starts past the 8-byte signature. The 12 bytes around the data are the length, the type and
    // the CRC; a shorter tail is not a chunk.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        std::uint32_t length = bigEndian(file, at);
        Chunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8), {}};
        chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

Bytes pngFile(const std::vector<Chunk>& chunks) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Chunk& chunk : chunks) {
        // Kept as an index, not a pointer, because the inserts below may move the vector's
        // storage.
        std::size_t at = file.size();
        file.resize(at + 4);
        putBigEndian(file, at, std::uint32_t(chunk.data.size()));
        file.insert(file.end(), chunk.type.begin(), chunk.type.end());
        file.insert(file.end(), chunk.data.begin(), chunk.data.end());
        // The CRC covers the type and the data but not the length field, so it starts 4 bytes into
        // the chunk; the type must be 4 characters long.
        uLong crc = crc32(0, file.data() + at + 4, uInt(4 + chunk.data.size()));
        file.resize(file.size() + 4);
        putBigEndian(file, file.size() - 4, std::uint32_t(crc));
    }
    return file;
}

std::size_t pngChunkAt(const Bytes& file, const char* type) {
    std::size_t at = 8;
    for (const Chunk& chunk : pngChunks(file)) {
        if (chunk.type == type) {
            return at;
        }
        // Rebuilds the offset from the sizes: after a 13-byte IHDR at 8, the next chunk starts at
        // 8 + 12 + 13 = 33.
        at += 12 + chunk.data.size();
    }
    throw std::runtime_error(std::string("no ") + type + " chunk in the PNG file");
}

std::uint32_t bigEndian(const Bytes& bytes, std::size_t at) {
    // Widened before shifting, as a byte of 0x80 or more moved up 24 bits would not fit a signed
    // int.
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Overwrites 4 bytes that must already exist; callers make room first. 258 becomes 0, 0, 1, 2.
void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    }
}

Bytes jpegBytes(const JpegRecipe& recipe, unsigned seed) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    // With a null buffer libjpeg allocates the memory itself, and the caller must free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = JDIMENSION(recipe.width);
    jpeg.image_height = JDIMENSION(recipe.height);
    jpeg.input_components = recipe.grey ? 1 : 3;
    jpeg.in_color_space = recipe.grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set above, and resets the sampling and scans, so those are
    // chosen only afterwards.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 85, TRUE);
    if (!recipe.grey) {
        // Component 0 is the luma. At 2 it has twice the chroma's resolution each way; 1 must be
        // set too, since libjpeg's default is 2.
        jpeg.comp_info[0].h_samp_factor = recipe.subsampling;
        jpeg.comp_info[0].v_samp_factor = recipe.subsampling;
    }
    if (recipe.progressive) {
        jpeg_simple_progression(&jpeg);
    }
    jpeg_start_compress(&jpeg, TRUE);
    // Smooth shapes with some noise, so that every coefficient is used.
    Bytes row(std::size_t(recipe.width) * jpeg.input_components);
    unsigned state = seed;
    while (jpeg.next_scanline < jpeg.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            state = state * 1103515245u + 12345u;
            // Each half is at most 127, so the sum stays within 254 and never wraps.
            row[i] = static_cast<unsigned char>((i * 7 + jpeg.next_scanline * 5) % 256 / 2 +
                                                (state >> 16) % 128);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    // Copied only after jpeg_finish_compress, which flushes the last bytes and sets the final
    // buffer and size.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::size_t jpegFrame(const Bytes& file) {
    for (std::size_t at = 2; at + 4 <= file.size();) {
        if (file[at] != 0xff) {
            break;
        }
        unsigned marker = file[at + 1];
        if (marker >= 0xc0 && marker <= 0xc2) {
            return at + 2;
        }
        // A segment's length counts its own two bytes but not the marker: a length of 16 at offset
        // 2 leads to 2 + 2 + 16 = 20.
        at += 2 + (std::size_t(file[at + 2]) << 8 | file[at + 3]);
    }
    throw std::runtime_error("no frame marker in the JPEG file");
}

std::string temporaryFile(const Bytes& bytes, const char* extension) {
    std::string path = std::string("/tmp/quivara-picture-XXXXXX.") + extension;
    // The suffix length includes the dot, so "png" gives 4; the X's are replaced inside path
    // itself.
    int fd = mkstemps(path.data(), int(std::string(extension).size()) + 1);
    if (fd < 0) {
        throw std::runtime_error("no temporary file");
    }
    // The stream takes over the descriptor, so fclose closes both.
    std::FILE* file = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}
