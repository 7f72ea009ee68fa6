#include "png_decoder.h"

#include "open_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// libpng reports through these: a damaged file is a failed decode, never a message of its own.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void readFromFile(png_structp png, png_bytep data, std::size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) != length) {
        png_error(png, "file cut short");
    }
}

struct Bytes {
    const unsigned char* next;
    std::size_t left;
};

void readFromBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
    if (length > bytes->left) {
        png_error(png, "file cut short");
    }
    std::memcpy(data, bytes->next, length);
    bytes->next += length;
    bytes->left -= length;
}

// libpng's two structs, released however the decode ends.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    PngReader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~PngReader() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, &info, nullptr);
        }
    }
};

// The two functions that call setjmp hold nothing with a destructor, which the longjmp out of
// libpng would skip; what needs releasing is owned by their callers.

// Reads the header and sets the transformations; fills in everything of `out` but the pixels.
// Refuses a picture larger than `limits` before anything of its size is allocated.
bool readHeader(png_structp png, png_infop info, const PictureLimits& limits, DecodedPicture& out,
                int& passes) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_user_limits(png, png_uint_32(limits.width), png_uint_32(limits.height));
    // The pixels need no ancillary chunk but tRNS. libpng would read any other (text, a
    // colour profile) into memory, one that claims 2 GB included, before finding the file
    // short: they are skipped unread instead.
    png_set_chunk_malloc_max(png, 64 * 1024);
#ifdef PNG_HANDLE_AS_UNKNOWN_SUPPORTED
    // All but IHDR, PLTE, tRNS, IDAT and IEND.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#endif
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
    // Checking the Adler-32 of all 28 MB that the state pictures inflate to costs a sixth of
    // their decode. Each chunk's CRC does not stand in for it: a file whose IDAT bits are
    // flipped and whose CRC is computed again decodes to wrong pixels, which the Adler-32 would
    // have caught. Skipping it is sound only because every picture the game ships is compared,
    // before it ships, with what Allegro's own loader reads of it.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    // An 8-bit palette file keeps one index a pixel: most of a state picture is transparent,
    // and only the part that shows is ever turned into colours.
    out.opaque = false;
    out.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                  png_get_bit_depth(png, info) == 8;
    if (out.indexed) {
        png_colorp palette = nullptr;
        int colours = 0;
        png_get_PLTE(png, info, &palette, &colours);
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
        // Past the palette, as libpng itself expands such indices: black, and opaque unless
        // the tRNS chunk says otherwise.
        for (int i = 0; i < 256; ++i) {
            out.colours[i][0] = i < colours ? palette[i].red : 0;
            out.colours[i][1] = i < colours ? palette[i].green : 0;
            out.colours[i][2] = i < colours ? palette[i].blue : 0;
            out.colours[i][3] = i < alphaCount ? alphas[i] : 0xff;
        }
    } else {
        out.opaque = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0 &&
                     png_get_valid(png, info, PNG_INFO_tRNS) == 0;
        // Whatever else the file holds, rows of 8-bit R, G, B, A bytes come out.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    std::size_t pixelBytes = out.indexed ? 1 : 4;
    if (png_get_rowbytes(png, info) != width * pixelBytes) {
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

// Reads every row of every pass into `pixels`, which holds the whole picture: an interlaced
// file's later passes fill in the rows its earlier ones began.
bool readRows(png_structp png, unsigned char* pixels, std::size_t rowBytes, int height,
              int passes) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            png_read_row(png, pixels + std::size_t(y) * rowBytes, nullptr);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

bool decode(png_rw_ptr read, void* source, const PictureLimits& limits, DecodedPicture& out) {
    PngReader reader;
    if (reader.info == nullptr) {
        return false;
    }
    png_set_read_fn(reader.png, source, read);
    int passes = 1;
    if (!readHeader(reader.png, reader.info, limits, out, passes)) {
        return false;
    }
    std::size_t rowBytes = std::size_t(out.width) * (out.indexed ? 1 : 4);
    std::size_t bytes = rowBytes * std::size_t(out.height);
    // Only ever grown: a smaller picture reuses the front of the buffer, which spares filling
    // it with zeros again for each PNG file the game reads.
    if (out.pixels.size() < bytes) {
        try {
            out.pixels.resize(bytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return readRows(reader.png, out.pixels.data(), rowBytes, out.height, passes);
}

} // namespace

bool decodePngFile(const char* path, const PictureLimits& limits, DecodedPicture& out) {
    OpenFile file(path);
    return file.file != nullptr && decode(readFromFile, file.file, limits, out);
}

bool decodePngBytes(const unsigned char* bytes, std::size_t size, const PictureLimits& limits,
                    DecodedPicture& out) {
    Bytes source{bytes, size};
    return decode(readFromBytes, &source, limits, out);
}
