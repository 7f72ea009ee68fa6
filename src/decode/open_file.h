// A game file opened for reading, closed however the decode that reads it ends.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What the C library has of these: Windows has binary mode and no FIFOs, terminals or exec;
// POSIX systems have no binary mode.
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

#include <cstdio>
#include <vector>

// No file of the game comes near this (the largest picture is under 100 KB, the font 43 KB, and
// the window holds 600x600 pixels); a larger one is damaged or not the game's, and is refused
// before a byte of it is read.
constexpr long long kLargestGameFileBytes = 2 * 1024 * 1024;

// Only a regular file is read: a FIFO would block the open and every read, a device or a
// socket never ends. The open itself does not wait (O_NONBLOCK, where there are FIFOs), and
// fstat looks at what was opened, not at a name that could meanwhile lead elsewhere.
inline std::FILE* openGameFile(const char* path) {
    int fd = open(path, O_RDONLY | O_BINARY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat about {};
    if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode) ||
        static_cast<long long>(about.st_size) > kLargestGameFileBytes) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

struct OpenFile {
    std::FILE* file;
    explicit OpenFile(const char* path) : file(openGameFile(path)) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

// The whole of a game file into `bytes`; false when it cannot be opened as above or read.
inline bool readGameFile(const char* path, std::vector<unsigned char>& bytes) {
    OpenFile opened(path);
    if (opened.file == nullptr) {
        return false;
    }
    bytes.clear();
    unsigned char block[16384];
    for (;;) {
        std::size_t got = std::fread(block, 1, sizeof block, opened.file);
        bytes.insert(bytes.end(), block, block + got);
        // The cap again, for a file that grows while it is read.
        if (static_cast<long long>(bytes.size()) > kLargestGameFileBytes) {
            return false;
        }
        if (got < sizeof block) {
            return std::ferror(opened.file) == 0;
        }
    }
}
