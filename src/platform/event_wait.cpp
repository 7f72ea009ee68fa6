#include "event_wait.h"

#include "game_window.h"

#include <cstdlib>

void pauseShowingFrame(double seconds) {
    double end = al_get_time() + seconds;
    if (gameWindow.pauseQueue == nullptr) {
        gameWindow.pauseQueue = al_create_event_queue();
    }
    if (gameWindow.pauseQueue == nullptr) {
        al_rest(seconds);
        return;
    }
    // An event source feeds every queue it is registered on: the display's events reach
    // eventQueue as before, and a copy comes here for the pause.
    al_register_event_source(gameWindow.pauseQueue,
                             al_get_display_event_source(gameWindow.display));
    for (double left = end - al_get_time(); left > 0; left = end - al_get_time()) {
        ALLEGRO_EVENT event;
        if (waitForEvent(gameWindow.pauseQueue, &event, left) &&
            event.type == ALLEGRO_EVENT_DISPLAY_EXPOSE) {
            answerExposure(gameWindow.pauseQueue);
        }
    }
    // Unregistering also drops what is left here, so nothing piles up between pauses. The
    // display may be another one by now (a page's, made again in the pause).
    al_unregister_event_source(gameWindow.pauseQueue,
                               al_get_display_event_source(gameWindow.display));
}

// The loads: only the display's events are queued by then (the mouse joins after them).
void betweenLoads() {
    givePageItsTurn();
    ALLEGRO_EVENT event;
    while (al_get_next_event(gameWindow.eventQueue, &event)) {
        if (event.type == ALLEGRO_EVENT_DISPLAY_CLOSE) {
            std::exit(0);
        }
        if (event.type == ALLEGRO_EVENT_DISPLAY_EXPOSE) {
            answerExposure(gameWindow.eventQueue);
        }
    }
}
