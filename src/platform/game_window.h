// The one window and the one event queue, and the frame the window keeps between flips.
#pragma once

#include <allegro5/allegro.h>

struct GameWindow {
    ALLEGRO_DISPLAY* display;
    ALLEGRO_EVENT_QUEUE* eventQueue;
    // Everything is drawn here; Allegro does not keep the back buffer's content across a
    // flip, so each flip copies this whole frame to the back buffer first.
    ALLEGRO_BITMAP* canvas;
    // The display's events alone, registered only while a screen pauses: there the window
    // is shown again when exposed, while every click and close request stays in eventQueue.
    ALLEGRO_EVENT_QUEUE* pauseQueue;
};

extern GameWindow gameWindow;

constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 600;
constexpr const char* kWindowTitle = "Quivara - ED (Lista)";

// Shows everything drawn since the last clear.
void flipDisplay();

// For an exposure just taken from `queue` (the window was covered, minimised or moved off the
// screen): shows the kept frame again, once for a run of exposures waiting in the queue.
// Draws nothing new.
void answerExposure(ALLEGRO_EVENT_QUEUE* queue);
