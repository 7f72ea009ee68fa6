# Debian's Emscripten toolchain file, with the compiler's versions given once by
# third_party/build-web. CMake reads a toolchain file again for each of the hundreds of
# configure checks of SDL and Allegro, and Emscripten's own asks `emcc -v` (a Python start, a
# clang run and emcc's checks of node) twice each time when they are not set.
set(CMAKE_C_COMPILER_VERSION "$ENV{QUIVARA_EMCC_CLANG_VERSION}")
set(CMAKE_CXX_COMPILER_VERSION "$ENV{QUIVARA_EMCC_CLANG_VERSION}")
set(EMSCRIPTEN_VERSION "$ENV{QUIVARA_EMCC_VERSION}")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
