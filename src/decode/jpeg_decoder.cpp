#include "jpeg_decoder.h"

#include "open_file.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <new>

namespace {

// libjpeg-turbo writes R, G, B, A rows itself (alpha 255); another libjpeg writes R, G, B.
// QUIVARA_JPEG_RGB builds the second way here too, so that the tests run it (loader_rgb_test).
#if defined(JCS_EXTENSIONS) && !defined(QUIVARA_JPEG_RGB)
constexpr J_COLOR_SPACE kRowColours = JCS_EXT_RGBA;
constexpr int kRowComponents = 4;
#else
constexpr J_COLOR_SPACE kRowColours = JCS_RGB;
constexpr int kRowComponents = 3;
#endif

// libjpeg's errors and warnings come here and end the decode; nothing is printed. A warning
// means damaged data, such as a file cut short, where libjpeg would make up the rest.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
};

[[noreturn]] void jpegFail(j_common_ptr jpeg) {
    std::longjmp(reinterpret_cast<JpegErrors*>(jpeg->err)->failed, 1);
}

void jpegMessage(j_common_ptr jpeg, int level) {
    // Levels 0 and up are only traces.
    if (level < 0) {
        jpegFail(jpeg);
    }
}

void jpegSilent(j_common_ptr) {}

// A progressive file made by an encoder has about 10 scans. Each further scan costs a walk over
// every block of the picture however few bytes it takes (an end-of-band run over all of them
// is 12 bytes), so a file of appended scans could hold start-up for as long as it likes.
constexpr int kMostScans = 64;

// libjpeg calls this while it reads the scans; a file past the limit ends the decode as an
// error does.
void jpegProgress(j_common_ptr jpeg) {
    if (jpeg->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(jpeg)->input_scan_number > kMostScans) {
        jpegFail(jpeg);
    }
}

// libjpeg's decompressor, with its memory, released however the decode ends.
struct JpegReader {
    jpeg_decompress_struct jpeg{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    JpegReader() {
        jpeg.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = jpegFail;
        errors.manager.emit_message = jpegMessage;
        errors.manager.output_message = jpegSilent;
        progress.progress_monitor = jpegProgress;
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    // Also right when jpeg_create_decompress failed: it releases only what was made.
    ~JpegReader() { jpeg_destroy_decompress(&jpeg); }
};

// Where the bytes come from: an open file or bytes in memory.
struct JpegSource {
    std::FILE* file;
    const unsigned char* bytes;
    std::size_t size;
};

// The two functions that call setjmp hold nothing with a destructor, which the longjmp out of
// libjpeg would skip; what needs releasing is owned by their callers.

// Reads the header and starts the decode; fills in everything of `out` but the pixels.
// Refuses a picture larger than `limits` before anything of its size is allocated.
bool startDecode(JpegReader& reader, const JpegSource& source, const PictureLimits& limits,
                 DecodedPicture& out) {
    jpeg_decompress_struct* jpeg = &reader.jpeg;
    if (setjmp(reader.errors.failed)) {
        return false;
    }
    jpeg_create_decompress(jpeg);
    jpeg->progress = &reader.progress;
    if (source.file != nullptr) {
        jpeg_stdio_src(jpeg, source.file);
    } else {
        jpeg_mem_src(jpeg, source.bytes, static_cast<unsigned long>(source.size));
    }
    jpeg_read_header(jpeg, TRUE);
    if (jpeg->image_width > JDIMENSION(limits.width) ||
        jpeg->image_height > JDIMENSION(limits.height)) {
        return false;
    }
    jpeg->out_color_space = kRowColours;
    jpeg_start_decompress(jpeg);
    if (jpeg->output_components != kRowComponents || jpeg->output_width != jpeg->image_width ||
        jpeg->output_height != jpeg->image_height) {
        return false;
    }
    out.indexed = false;
    out.opaque = true;
    out.width = static_cast<int>(jpeg->output_width);
    out.height = static_cast<int>(jpeg->output_height);
    return true;
}

// Reads each row straight into its place in `pixels`. Without libjpeg-turbo's R, G, B, A
// output, a row read as R, G, B into the front of its place is spread out to R, G, B, A there,
// from the last pixel back so that nothing is overwritten before it is read.
bool readRows(JpegReader& reader, unsigned char* pixels) {
    jpeg_decompress_struct* jpeg = &reader.jpeg;
    if (setjmp(reader.errors.failed)) {
        return false;
    }
    const std::size_t width = jpeg->output_width;
    while (jpeg->output_scanline < jpeg->output_height) {
        unsigned char* row = pixels + std::size_t(jpeg->output_scanline) * width * 4;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(jpeg, rows, 1);
        if (kRowComponents == 3) {
            for (std::size_t x = width; x-- > 0;) {
                unsigned char red = row[3 * x], green = row[3 * x + 1], blue = row[3 * x + 2];
                row[4 * x + 3] = 0xff;
                row[4 * x + 2] = blue;
                row[4 * x + 1] = green;
                row[4 * x] = red;
            }
        }
    }
    // Reads on to the end of the file, which must be there too.
    jpeg_finish_decompress(jpeg);
    return true;
}

bool decode(const JpegSource& source, const PictureLimits& limits, DecodedPicture& out) {
    JpegReader reader;
    if (!startDecode(reader, source, limits, out)) {
        return false;
    }
    std::size_t bytes = std::size_t(out.width) * std::size_t(out.height) * 4;
    if (out.pixels.size() < bytes) {
        try {
            out.pixels.resize(bytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return readRows(reader, out.pixels.data());
}

} // namespace

bool decodeJpegFile(const char* path, const PictureLimits& limits, DecodedPicture& out) {
    OpenFile file(path);
    return file.file != nullptr && decode(JpegSource{file.file, nullptr, 0}, limits, out);
}

bool decodeJpegBytes(const unsigned char* bytes, std::size_t size, const PictureLimits& limits,
                     DecodedPicture& out) {
    return decode(JpegSource{nullptr, bytes, size}, limits, out);
}
