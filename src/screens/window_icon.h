// The game's own icon on its window, for task bars and window lists.
#pragma once

#include <allegro5/allegro.h>

// Sets the icon built into the program (_NET_WM_ICON); reads no file.
void setWindowIcon(ALLEGRO_DISPLAY* display);
