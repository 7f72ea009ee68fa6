// The game's own icon on its window, for task bars and window lists.
#pragma once

#include <allegro5/allegro.h>

// Sets the icon built into the program (_NET_WM_ICON); reads no file. A page has the icons of
// its tab and its home screen instead, so there it does nothing: the window's would only be
// downloaded and made for nothing.
void setWindowIcon(ALLEGRO_DISPLAY* display);
