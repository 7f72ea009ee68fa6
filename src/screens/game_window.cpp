#include "game_window.h"

#include "event_wait.h"

GameWindow gameWindow{};

void flipDisplay() {
    al_set_target_backbuffer(gameWindow.display);
    al_draw_bitmap(gameWindow.canvas, 0, 0, 0);
    al_flip_display();
    al_set_target_bitmap(gameWindow.canvas);
}

void answerExposure(ALLEGRO_EVENT_QUEUE* queue) {
    // The X server reports one exposure per rectangle: the last of a run shows the frame.
    ALLEGRO_EVENT next;
    if (al_peek_next_event(queue, &next) && next.type == ALLEGRO_EVENT_DISPLAY_EXPOSE) {
        return;
    }
    // The canvas still holds the frame last shown, so showing it again is one more flip.
    flipDisplay();
}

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
    ALLEGRO_EVENT_SOURCE* source = al_get_display_event_source(gameWindow.display);
    al_register_event_source(gameWindow.pauseQueue, source);
    for (double left = end - al_get_time(); left > 0; left = end - al_get_time()) {
        ALLEGRO_EVENT event;
        if (waitForEvent(gameWindow.pauseQueue, &event, left) &&
            event.type == ALLEGRO_EVENT_DISPLAY_EXPOSE) {
            answerExposure(gameWindow.pauseQueue);
        }
    }
    // Unregistering also drops what is left here, so nothing piles up between pauses.
    al_unregister_event_source(gameWindow.pauseQueue, source);
}
