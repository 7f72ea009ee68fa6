// A window on the desktop (Linux and Windows) is made once; its textures are never lost (an
// X11 window keeps them, Allegro restores Direct3D's from its own copies).
#include "display_return.h"

#include "game_window.h"

ALLEGRO_DISPLAY* makeGameDisplay() {
    return al_create_display(kWindowWidth, kWindowHeight);
}

void keepAssetsAcrossDisplayLoss(void (*)(), void (*)()) {}

bool displayIsLost() {
    return false;
}

bool displayWasLost() {
    return false;
}

bool cameWhileLost(const ALLEGRO_EVENT&) {
    return false;
}

void bringDisplayBack() {}
