// Every picture and both fonts, loaded once at start-up and kept for the whole run.
#pragma once

#include "state_catalogue.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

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

// Loads every file again, in the same order, into the same fields: for a display made again
// (a page's WebGL context given back), whose textures are all new. Gives the browser its turn
// between files but takes nothing from the event queue.
void remakeAssets(LoadFailures& failures);

// Releases every picture and font loaded so far, for a start-up that fails or a display that
// is made again: destroying the window would otherwise first copy each texture into memory.
void releaseAssets();
