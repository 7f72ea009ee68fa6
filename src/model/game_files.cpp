/*
 * Maps a load position to a path by expanding the shared file list into a run of tests in list
 * order, so its positions agree with kGameFileCount, which counts the same rows.
 */
#include "game_files.h"

const char* gameFilePath(int index) {
    int first = 0;
#define QUIVARA_FILE(constant, path)                                                               \
    if (index == first) {                                                                          \
        return constant;                                                                           \
    }                                                                                              \
    first += 1;
// One such row takes kStateCount positions: were first 6 here, index 8 would give the column of
// StateCatalogue[2].
#define QUIVARA_STATE_FILES(column)                                                                \
    if (index >= first && index < first + kStateCount) {                                           \
        return StateCatalogue[index - first].column;                                               \
    }                                                                                              \
    first += kStateCount;
#include "game_files.def"
#undef QUIVARA_FILE
#undef QUIVARA_STATE_FILES
    // Reached by a negative index or one past the last row.
    return nullptr;
}
