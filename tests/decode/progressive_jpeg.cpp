// progressive_jpeg <in.jpg> <out.jpg>: the same picture, coefficient for coefficient, written as
// a progressive JPEG with libjpeg's usual scans. The window tests make their hostile JPEGs from
// it, since the shipped pictures are baseline.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: progressive_jpeg <in.jpg> <out.jpg>\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (in == nullptr || out == nullptr) {
        std::perror("progressive_jpeg");
        return 1;
    }
    jpeg_error_mgr errors;
    jpeg_decompress_struct source{};
    source.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&source);
    jpeg_stdio_src(&source, in);
    jpeg_read_header(&source, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&source);
    jpeg_compress_struct target{};
    target.err = jpeg_std_error(&errors);
    jpeg_create_compress(&target);
    jpeg_stdio_dest(&target, out);
    jpeg_copy_critical_parameters(&source, &target);
    jpeg_simple_progression(&target);
    jpeg_write_coefficients(&target, coefficients);
    jpeg_finish_compress(&target);
    jpeg_finish_decompress(&source);
    jpeg_destroy_compress(&target);
    jpeg_destroy_decompress(&source);
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
