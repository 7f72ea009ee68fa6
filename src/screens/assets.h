// Every picture and both fonts, loaded once at start-up and kept for the whole run.
#pragma once

#include "state_catalogue.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include <cstddef>
#include <string>
#include <vector>

// A state picture is laid out in window coordinates but is mostly transparent; only the part
// that holds the state is kept, with the window position of its top-left corner.
struct StatePicture {
    ALLEGRO_BITMAP* bitmap;
    int x;
    int y;
};

struct Assets {
    ALLEGRO_BITMAP* loadingPicture;
    // Indexed by StateId; slot 0 names no state and stays empty.
    StatePicture statePictures[kStateCount + 1];
    StatePicture redStatePictures[kStateCount + 1];
    ALLEGRO_BITMAP* startPicture;
    ALLEGRO_BITMAP* topBarPicture;
    ALLEGRO_BITMAP* scrollPicture;
    ALLEGRO_BITMAP* mapPicture;
    ALLEGRO_BITMAP* infoBarPicture;
    ALLEGRO_BITMAP* winPicture;
    ALLEGRO_BITMAP* losePicture;
    ALLEGRO_FONT* smallFont;
    ALLEGRO_FONT* largeFont;
    ALLEGRO_COLOR backgroundRed;
};

extern Assets assets;

// What went wrong with the files, gathered while loading so that start-up can report it.
struct LoadFailures {
    // Files that are missing or cannot be decoded, once each, in load order.
    std::vector<std::string> missing;
    // The first picture that was decoded but could not be made a texture, or empty.
    std::string noTexture;
};

// Draws a state picture where it lies in the window: the same as drawing the whole file at (0, 0).
void drawStatePicture(const StatePicture& picture);

// Loads the loading picture alone, so that it can be shown before anything else is read.
void loadLoadingPicture(LoadFailures& failures);

// Loads the 52 state pictures in catalogue order, the seven screen pictures and both fonts.
// Goes on past a file that cannot be read; stops at the first picture that cannot become a
// texture (no later one could either).
void loadRemainingAssets(LoadFailures& failures);

// The pixels of a PNG file. An 8-bit palette file keeps one index a pixel, with each index's
// R, G, B, A in `colours`; any other file gives 8-bit R, G, B, A bytes in that order (straight
// alpha), whatever its colour type and depth and the machine's byte order.
struct DecodedPng {
    int width = 0;
    int height = 0;
    bool indexed = false;
    // width * height indices or R, G, B, A quadruples, row after row (the buffer may be longer:
    // it is reused)
    std::vector<unsigned char> pixels;
    unsigned char colours[256][4] = {};
};

// False when the file is missing or is not a PNG that can be decoded. `out` keeps its buffer
// from one call to the next, so that 52 decodes do not allocate 52 times.
bool decodePng(const char* path, DecodedPng& out);

// The smallest rectangle holding every pixel whose alpha (the 4th byte) is not 0; false, and
// the rectangle untouched, when every pixel is fully transparent.
struct PixelRect {
    int left;
    int top;
    int width;
    int height;
};
bool opaqueBounds(const unsigned char* rgba, int width, int height, PixelRect& bounds);

// The same rectangle for a decoded picture of either kind.
bool pictureBounds(const DecodedPng& picture, PixelRect& bounds);

// A bitmap of the kind the new-bitmap flags ask for (a texture at start-up) holding `rect` of
// the decoded pixels, the colours multiplied by alpha as Allegro's own loader does for its
// default blender. Null when no bitmap can be made.
ALLEGRO_BITMAP* pictureBitmap(const DecodedPng& picture, const PixelRect& rect);
