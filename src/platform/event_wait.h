// The game's one way to wait for an event, and its two uses besides the screens' waits: the
// memorise pause and the moments between start-up's loads. How a wait gives way differs in a
// page (event_wait_page.cpp) from a desktop window (event_wait_desktop.cpp).
#pragma once

#include <allegro5/allegro.h>

// Takes the next event of `queue` into `event`, waiting at most `seconds` for one (a negative
// value: for as long as it takes). Returns false when the time ran out first. In a browser the
// wait gives the page back to the browser meanwhile, so that the tab stays responsive.
bool waitForEvent(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT* event, double seconds);

// Blocks for `seconds` from now, answering the window's exposures meanwhile. Takes nothing
// from eventQueue.
void pauseShowingFrame(double seconds);

// Called by start-up after each file it loads: a close request made meanwhile ends the game at
// once (status 0), an exposure shows the loading picture again, anything else of the display
// is dropped, as the screens' waits drop it. In a browser it also gives the page back to the
// browser now and then, so that the page answers and paints while the game starts.
void betweenLoads();

// Start-up's slices of work: in a page the browser gets its turn once one has lasted long
// enough; a window on the desktop needs none.
void givePageItsTurn();
