// The game's one way to wait for an event: the one place where a page in a browser differs.
#pragma once

#include <allegro5/allegro.h>

// Takes the next event of `queue` into `event`, waiting at most `seconds` for one (a negative
// value: for as long as it takes). Returns false when the time ran out first. In a browser the
// wait gives the page back to the browser meanwhile, so that the tab stays responsive.
bool waitForEvent(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT* event, double seconds);

// Called by start-up after each file it loads: a close request made meanwhile ends the game at
// once (status 0), an exposure shows the loading picture again, anything else of the display
// is dropped, as the screens' waits drop it. In a browser it also gives the page back to the
// browser now and then, so that the page answers and paints while the game starts.
void betweenLoads();
