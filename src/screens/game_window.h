// The one window and the one event queue, and the frame the window keeps between flips.
#pragma once

#include <allegro5/allegro.h>

struct GameWindow {
    ALLEGRO_DISPLAY* display;
    ALLEGRO_EVENT_QUEUE* eventQueue;
    // Everything is drawn here; Allegro does not keep the back buffer's content across a
    // flip, so each flip copies this whole frame to the back buffer first.
    ALLEGRO_BITMAP* canvas;
};

extern GameWindow gameWindow;

constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 600;

// Shows everything drawn since the last clear.
void flipDisplay();
