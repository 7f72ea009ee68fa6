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

// Draws a state picture where it lies in the window: the same as drawing the whole file at (0, 0).
void drawStatePicture(const StatePicture& picture);

// Loads the loading picture alone, so that it can be shown before anything else is read.
// Adds its path to `missing` when it cannot be read.
void loadLoadingPicture(std::vector<std::string>& missing);

// Loads the 52 state pictures in catalogue order, the seven screen pictures and both fonts.
// Goes on past a file that cannot be read and adds each such path to `missing`, once.
void loadRemainingAssets(std::vector<std::string>& missing);
