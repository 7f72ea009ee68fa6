/*
 * The build picks one of two bodies, so callers need no #ifdef.
 */
#include "image_addon.h"

#ifndef __EMSCRIPTEN__

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

bool initImageAddon() {
    return al_init_image_addon();
}

#else

bool initImageAddon() {
    return true;
}

#endif
