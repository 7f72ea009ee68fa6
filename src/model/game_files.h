// The files the game reads, in load order: the one list that the loader, the picture
// generator and the install rules share (game_files.def).
#pragma once

#include "state_catalogue.h"

// kLoadingPicturePath, kStartPicturePath, ... kFontPath: the files directly in img/.
#define QUIVARA_FILE(constant, path) constexpr const char* constant = path;
#define QUIVARA_STATE_FILES(column)
#include "game_files.def"
#undef QUIVARA_FILE
#undef QUIVARA_STATE_FILES

constexpr int kGameFileCount = 0
#define QUIVARA_FILE(constant, path) +1
#define QUIVARA_STATE_FILES(column) +kStateCount
#include "game_files.def"
#undef QUIVARA_FILE
#undef QUIVARA_STATE_FILES
    ;

// The path of the file loaded at position `index` (0 first), for 0..kGameFileCount - 1.
const char* gameFilePath(int index);
