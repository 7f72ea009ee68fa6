// The waits of a window on the desktop (Linux and Windows): Allegro's own blocking wait.
#include "event_wait.h"

bool waitForEvent(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT* event, double seconds) {
    if (seconds < 0) {
        al_wait_for_event(queue, event);
        return true;
    }
    return al_wait_for_event_timed(queue, event, static_cast<float>(seconds));
}

void givePageItsTurn() {}
