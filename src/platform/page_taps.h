// Taps on the page in a browser: the page's tap recogniser (page_taps.js) tells a tap from a
// pinch or a drag and hands the tap's game pixel to the game, which takes it as a press, queued
// in order with the mouse's. On Linux and Windows there are none: the system makes a mouse
// press of a touch.
#pragma once

#include <allegro5/allegro.h>

// From now on the page's taps come to `queue`; taps before this are dropped, as presses of the
// mouse are before its event source is registered.
void connectPageTaps(ALLEGRO_EVENT_QUEUE* queue);

// Whether `event` is a tap of the page; if so, `x` and `y` are where, in window pixels.
bool isPageTap(const ALLEGRO_EVENT& event, int* x, int* y);
