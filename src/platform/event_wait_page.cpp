// The waits of a page in a browser: the page is given back to the browser while the game waits,
// or the tab would freeze; Allegro's own waits never give it back on its SDL backend.
#include "event_wait.h"

#include <SDL2/SDL_hints.h>
#include <emscripten.h>

#include <algorithm>

namespace {

// SDL would give the page back after every flip, through a sleep that every function on the
// way to a flip would have to be built to survive (ASYNCIFY): the game's waits and
// betweenLoads are the only places it lets the browser in, and each flip is shown then.
[[maybe_unused]] const bool flipsDoNotSleep = SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");

// Start-up gives the browser its turn once it has worked this long: on a phone four times
// slower, still shorter than the 50 ms a page may hold the main thread before it counts as
// unresponsive. In practice that is after nearly every file.
constexpr double kLongestLoadSliceMilliseconds = 10;

// Events reach Allegro only when the game looks for them, so even a page nobody touches is
// looked at now and then: nothing piles up in SDL's queue (mouse moves) meanwhile.
constexpr double kLongestSleepSeconds = 0.5;

} // namespace

// Gives the page back to the browser until its next mouse button event or lifted finger (the
// page makes a tap of it), or for `milliseconds` at most; a timer or an event wakes it, never a
// poll. Resumes after the page's own handlers (SDL's, and index.html's for a tap) have queued
// that event.
EM_ASYNC_JS(void, sleepUntilMouseButton, (double milliseconds), {
    await new Promise(function(resolve) {
        var kinds = [ "mousedown", "mouseup", "touchend" ];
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

// Gives the page back to the browser for one turn of its event loop (painting, input, the
// network), through a message: unlike a timer, it is not slowed down in a tab in the
// background.
EM_ASYNC_JS(void, yieldToBrowser, (), {
    await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() {
            channel.port1.close();
            resolve();
        };
        channel.port2.postMessage(0);
    });
});

void givePageItsTurn() {
    // The page's time when start-up's slice of work began: the page's own start at first.
    static double sliceStart = 0;
    if (emscripten_get_now() - sliceStart >= kLongestLoadSliceMilliseconds) {
        yieldToBrowser();
        sliceStart = emscripten_get_now();
    }
}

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
