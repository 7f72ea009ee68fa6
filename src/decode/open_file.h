// A file opened for reading, closed however the decode that reads it ends.
#pragma once

#include <cstdio>

struct OpenFile {
    std::FILE* file;
    explicit OpenFile(const char* path) : file(std::fopen(path, "rb")) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};
