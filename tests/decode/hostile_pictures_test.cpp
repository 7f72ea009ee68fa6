// Hostile picture files, made here: each is refused by the game's decoders, which are built
// without Allegro, and none costs more than a few MB of memory, however large it claims to be.
// Each decode runs in a child process, whose peak resident memory is read before and after.
#include "jpeg_decoder.h"
#include "open_file.h"
#include "picture_files.h"
#include "png_decoder.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr PictureLimits kWindow{600, 600};
// What a refused file may cost: the largest picture the game accepts takes 1.4 MB decoded.
constexpr long kFewMegabytesKb = 4 * 1024;

// Large blocks are always mapped on their own and given back when freed: glibc would
// otherwise raise the threshold after the first large file and keep such blocks in the heap,
// where a child's limited address space would still find room.
const int kLargeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 128 * 1024);

// A field of /proc/self/status in kB.
long statusKb(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    std::size_t length = std::strlen(field);
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::atol(line + length + 1);
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return value;
}

struct ChildDecode {
    bool endedNormally;
    bool decoded;
    long grewKb; // how far the peak resident memory rose during the decode
};

// Decodes the file in a child process, as the game does by its extension. With `headroomKb`,
// the child's address space is first limited to that much more than it uses.
ChildDecode decodeInChild(const std::string& path, long headroomKb = -1) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (headroomKb >= 0) {
            // The heap keeps what the larger files made before gave back: returned to the
            // system first, so that the limit leaves only the headroom.
            malloc_trim(0);
            rlim_t bytes = rlim_t(statusKb("VmSize") + headroomKb) * 1024;
            rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
        long before = statusKb("VmHWM");
        DecodedPicture picture;
        bool decoded = jpeg ? decodeJpegFile(path.c_str(), kWindow, picture)
                            : decodePngFile(path.c_str(), kWindow, picture);
        ChildDecode result{true, decoded, statusKb("VmHWM") - before};
        ssize_t written = write(pipeEnds[1], &result, sizeof result);
        _exit(written == ssize_t(sizeof result) ? 0 : 1);
    }
    close(pipeEnds[1]);
    ChildDecode result{false, false, 0};
    ssize_t got = read(pipeEnds[0], &result, sizeof result);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != ssize_t(sizeof result) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result = ChildDecode{false, false, 0};
    }
    return result;
}

// PNG files: a picture that is fine but for what each case does to it.
Bytes rgbaPng(int width, int height) {
    return pngBytes(pngRecipe(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8));
}

Bytes withSize(Bytes file, std::uint32_t width, std::uint32_t height) {
    std::vector<Chunk> chunks = pngChunks(file);
    putBigEndian(chunks[0].data, 0, width);
    putBigEndian(chunks[0].data, 4, height);
    return pngFile(chunks);
}

Bytes claimingHugeSize() {
    return withSize(rgbaPng(600, 4), 16384, 16384);
}

Bytes paletteClaimingHugeSize() {
    PngRecipe recipe = pngRecipe(600, 4, PNG_COLOR_TYPE_PALETTE, 8);
    recipe.palette.assign(256, png_color{1, 2, 3});
    return withSize(pngBytes(recipe), 16384, 16384);
}

Bytes widthZero() {
    return withSize(rgbaPng(8, 8), 0, 8);
}

Bytes heightZero() {
    return withSize(rgbaPng(8, 8), 8, 0);
}

Bytes wider() {
    return rgbaPng(601, 1);
}

Bytes taller() {
    return rgbaPng(1, 601);
}

// Cut halfway through its image data, with the end of the file gone too.
Bytes idatCutShort() {
    Bytes file = rgbaPng(64, 64);
    std::size_t idat = pngChunkAt(file, "IDAT");
    file.resize(idat + 8 + bigEndian(file, idat) / 2);
    return file;
}

Bytes paletteWithoutPlte() {
    PngRecipe recipe = pngRecipe(16, 16, PNG_COLOR_TYPE_PALETTE, 8);
    recipe.palette.assign(256, png_color{1, 2, 3});
    std::vector<Chunk> chunks = pngChunks(pngBytes(recipe));
    std::vector<Chunk> kept;
    for (const Chunk& chunk : chunks) {
        if (chunk.type != "PLTE") {
            kept.push_back(chunk);
        }
    }
    return pngFile(kept);
}

// A chunk whose length field says nearly 2 GB, with the rest of the file after it.
Bytes withHugeLength(Bytes file, const char* type) {
    putBigEndian(file, pngChunkAt(file, type), 0x7ffffff0);
    return file;
}

Bytes hugeTextChunk() {
    std::vector<Chunk> chunks = pngChunks(rgbaPng(16, 16));
    chunks.insert(chunks.begin() + 1, Chunk{"tEXt", Bytes(64, 'x')});
    return withHugeLength(pngFile(chunks), "tEXt");
}

Bytes hugeIdat() {
    return withHugeLength(rgbaPng(16, 16), "IDAT");
}

Bytes onlyTheSignature() {
    Bytes file = rgbaPng(8, 8);
    file.resize(8);
    return file;
}

// JPEG files.
Bytes colourJpeg(int width, int height, bool progressive = false) {
    return jpegBytes({width, height, false, progressive, 2});
}

Bytes jpegWithSize(unsigned width, unsigned height) {
    Bytes file = colourJpeg(64, 48);
    std::size_t frame = jpegFrame(file);
    file[frame + 3] = static_cast<unsigned char>(height >> 8);
    file[frame + 4] = static_cast<unsigned char>(height);
    file[frame + 5] = static_cast<unsigned char>(width >> 8);
    file[frame + 6] = static_cast<unsigned char>(width);
    return file;
}

Bytes jpegClaimingHugeSize() {
    return jpegWithSize(16384, 16384);
}

Bytes jpegWidthZero() {
    return jpegWithSize(0, 48);
}

Bytes jpegWider() {
    return colourJpeg(601, 8);
}

Bytes jpegCutShort() {
    Bytes file = colourJpeg(64, 48);
    file.resize(file.size() / 2);
    return file;
}

Bytes progressiveJpegCutShort() {
    Bytes file = colourJpeg(64, 48, true);
    file.resize(file.size() / 2);
    return file;
}

// Its end marker gone: the pixels are all there, the file is not.
Bytes jpegWithoutItsEnd() {
    Bytes file = colourJpeg(64, 48);
    file.resize(file.size() - 2);
    return file;
}

// The start of a JPEG and then no picture at all.
Bytes jpegDamaged() {
    Bytes file = colourJpeg(64, 48);
    file.resize(4);
    for (int i = 0; i < 100; ++i) {
        file.insert(file.end(), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    }
    return file;
}

Bytes jpegInAPng() {
    return colourJpeg(16, 16);
}

Bytes pngInAJpeg() {
    return rgbaPng(16, 16);
}

// A progressive JPEG as large as the window, then `count` scans more of its luminance's AC
// coefficients, 12 bytes each: one end-of-band run over all 75 x 75 blocks, which libjpeg
// accepts without a warning and walks block by block, scan after scan.
Bytes jpegWithScansAppended(int count) {
    Bytes file = colourJpeg(600, 600, true);
    file.resize(file.size() - 2); // its end marker
    // AC table 1: one code, "0", for an end-of-band run of 2^12 plus 12 bits.
    const unsigned char table[] = {0xff, 0xc4, 0x00, 0x14, 0x11, 1, 0, 0, 0, 0, 0,
                                   0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0xc0};
    file.insert(file.end(), std::begin(table), std::end(table));
    // Component 1, tables 0 and 1, coefficients 1 to 63, no approximation; then the code and
    // 5625 - 4096 = 1529 in 12 bits, padded with ones.
    const unsigned char scan[] = {0xff, 0xda, 0x00, 0x08, 0x01, 0x01,
                                  0x01, 0x01, 0x3f, 0x00, 0x2f, 0xcf};
    for (int i = 0; i < count; ++i) {
        file.insert(file.end(), std::begin(scan), std::end(scan));
    }
    file.insert(file.end(), {0xff, 0xd9});
    return file;
}

Bytes jpegWith1000ScansAppended() {
    return jpegWithScansAppended(1000);
}

Bytes jpegWith400000ScansAppended() {
    return jpegWithScansAppended(400000);
}

// Larger than any file of the game may be, its start a sound picture.
Bytes pngOverTheSizeCap() {
    Bytes file = rgbaPng(16, 16);
    file.resize(std::size_t(kLargestGameFileBytes) + 1);
    return file;
}

Bytes jpegOverTheSizeCap() {
    Bytes file = colourJpeg(16, 16);
    file.resize(std::size_t(kLargestGameFileBytes) + 1);
    return file;
}

struct Hostile {
    const char* what;
    const char* extension;
    Bytes (*make)();
};

const Hostile kHostile[] = {
    {"a header claiming 16384 x 16384 RGBA", "png", claimingHugeSize},
    {"a header claiming 16384 x 16384 in a palette", "png", paletteClaimingHugeSize},
    {"one pixel wider than the window", "png", wider},
    {"one pixel taller than the window", "png", taller},
    {"width 0", "png", widthZero},
    {"height 0", "png", heightZero},
    {"the image data cut short", "png", idatCutShort},
    {"a palette file without its palette", "png", paletteWithoutPlte},
    {"a text chunk nearly 2 GB long", "png", hugeTextChunk},
    {"an image data chunk nearly 2 GB long", "png", hugeIdat},
    {"the signature alone", "png", onlyTheSignature},
    {"JPEG bytes in a .png", "png", jpegInAPng},
    {"a frame claiming 16384 x 16384", "jpg", jpegClaimingHugeSize},
    {"a frame of width 0", "jpg", jpegWidthZero},
    {"one pixel wider than the window", "jpg", jpegWider},
    {"a JPEG cut short", "jpg", jpegCutShort},
    {"a progressive JPEG cut short", "jpg", progressiveJpegCutShort},
    {"a JPEG without its end marker", "jpg", jpegWithoutItsEnd},
    {"a JPEG whose data is not a picture", "jpg", jpegDamaged},
    {"PNG bytes in a .jpg", "jpg", pngInAJpeg},
    {"a progressive JPEG with 1,000 scans appended", "jpg", jpegWith1000ScansAppended},
    {"a progressive JPEG with 400,000 scans appended", "jpg", jpegWith400000ScansAppended},
    {"a PNG one byte over the size cap", "png", pngOverTheSizeCap},
    {"a JPEG one byte over the size cap", "jpg", jpegOverTheSizeCap},
};

} // namespace

TEST(HostilePictures, AreRefusedInAFewMegabytes) {
    for (const Hostile& file : kHostile) {
        SCOPED_TRACE(std::string(file.what) + " (." + file.extension + ")");
        std::string path = temporaryFile(file.make(), file.extension);
        ChildDecode result = decodeInChild(path);
        std::remove(path.c_str());
        ASSERT_TRUE(result.endedNormally);
        EXPECT_FALSE(result.decoded);
        EXPECT_LE(result.grewKb, kFewMegabytesKb);
    }
}

TEST(HostilePictures, AMissingFileIsRefused) {
    DecodedPicture picture;
    EXPECT_FALSE(decodePngFile("/nonexistent/quivara.png", kWindow, picture));
    EXPECT_FALSE(decodeJpegFile("/nonexistent/quivara.jpg", kWindow, picture));
}

// The same files whole, as large as the window, decode in the child: what the cases above
// change is what makes them refused.
TEST(HostilePictures, TheirSoundOriginalsDecode) {
    const struct {
        const char* extension;
        Bytes bytes;
    } sound[] = {{"png", rgbaPng(600, 600)}, {"jpg", colourJpeg(600, 600)}};
    for (const auto& file : sound) {
        SCOPED_TRACE(file.extension);
        std::string path = temporaryFile(file.bytes, file.extension);
        ChildDecode result = decodeInChild(path);
        std::remove(path.c_str());
        ASSERT_TRUE(result.endedNormally);
        EXPECT_TRUE(result.decoded);
    }
}

// Memory that runs out is a file that cannot be read, never an abort: the child's address
// space leaves too little room for a picture as large as the window.
TEST(HostilePictures, MemoryRunningOutIsAFileThatCannotBeRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#endif
    const struct {
        const char* extension;
        Bytes bytes;
    } large[] = {{"png", rgbaPng(600, 600)}, {"jpg", colourJpeg(600, 600)}};
    for (const auto& file : large) {
        SCOPED_TRACE(file.extension);
        std::string path = temporaryFile(file.bytes, file.extension);
        ChildDecode result = decodeInChild(path, 256);
        std::remove(path.c_str());
        ASSERT_TRUE(result.endedNormally);
        EXPECT_FALSE(result.decoded);
    }
}

// What the scan limit lets through: the sound progressive file with a few scans appended, as
// many as an encoder's own script might take.
TEST(HostilePictures, AProgressiveJpegWithAFewScansMoreDecodes) {
    std::string path = temporaryFile(jpegWithScansAppended(20), "jpg");
    ChildDecode result = decodeInChild(path);
    std::remove(path.c_str());
    ASSERT_TRUE(result.endedNormally);
    EXPECT_TRUE(result.decoded);
}

// Only a regular file is opened; a FIFO that no one writes would block the open for ever.
TEST(HostilePictures, AFifoIsRefusedWithoutWaiting) {
    for (const char* extension : {"png", "jpg"}) {
        SCOPED_TRACE(extension);
        std::string path = testing::TempDir() + "quivara-fifo." + extension;
        std::remove(path.c_str());
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        ChildDecode result = decodeInChild(path);
        std::remove(path.c_str());
        ASSERT_TRUE(result.endedNormally);
        EXPECT_FALSE(result.decoded);
    }
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(readGameFile("/dev/zero", bytes));
    EXPECT_FALSE(readGameFile("/", bytes));
}
