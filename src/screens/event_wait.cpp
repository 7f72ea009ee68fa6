#include "event_wait.h"

#ifndef __EMSCRIPTEN__

bool waitForEvent(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT* event, double seconds) {
    if (seconds < 0) {
        al_wait_for_event(queue, event);
        return true;
    }
    return al_wait_for_event_timed(queue, event, static_cast<float>(seconds));
}

#else

#include <emscripten.h>

#include <algorithm>

namespace {

// Events reach Allegro only when the game looks for them, so even a page nobody touches is
// looked at now and then: nothing piles up in SDL's queue (mouse moves) meanwhile.
constexpr double kLongestSleepSeconds = 0.5;

} // namespace

// Gives the page back to the browser until its next mouse button event, or for `milliseconds`
// at most; a timer or an event wakes it, never a poll. Resumes after the page's own handlers
// (SDL's) have queued that event.
EM_ASYNC_JS(void, sleepUntilMouseButton, (double milliseconds), {
    await new Promise(function(resolve) {
        var kinds = [ "mousedown", "mouseup" ];
        var timer = 0;
        function wake() {
            clearTimeout(timer);
            kinds.forEach(function(kind) { window.removeEventListener(kind, later, true); });
            resolve();
        }
        function later() {
            setTimeout(wake, 0);
        }
        kinds.forEach(function(kind) { window.addEventListener(kind, later, true); });
        timer = setTimeout(wake, milliseconds);
    });
});

// Allegro's own waits never give the page back on its SDL backend: they would freeze the tab.
bool waitForEvent(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT* event, double seconds) {
    double end = al_get_time() + seconds;
    for (;;) {
        if (al_get_next_event(queue, event)) {
            return true;
        }
        double sleep = kLongestSleepSeconds;
        if (seconds >= 0) {
            double left = end - al_get_time();
            if (left <= 0) {
                return false;
            }
            sleep = std::min(sleep, left);
        }
        sleepUntilMouseButton(sleep * 1000);
    }
}

#endif

// The loads: only the display's events are queued by then (the mouse joins after them).
#include "game_window.h"

#include <cstdlib>

void betweenLoads() {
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
