// The waits of a page in a browser: the page is given back to the browser while the game waits,
// or the tab would freeze; Allegro's own waits never give it back on its SDL backend.
#include "event_wait.h"

#include "display_return.h"

#include <SDL2/SDL_hints.h>
#include <emscripten.h>

namespace {

// SDL would give the page back after every flip, through a sleep that every function on the
// way to a flip would have to be built to survive (ASYNCIFY): the game's waits and
// betweenLoads are the only places it lets the browser in, and each flip is shown then.
[[maybe_unused]] const bool flipsDoNotSleep = SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");

// Start-up gives the browser its turn once it has worked this long: on a phone four times
// slower, still shorter than the 50 ms a page may hold the main thread before it counts as
// unresponsive. In practice that is after nearly every file.
constexpr double kLongestLoadSliceMilliseconds = 10;

// Events reach Allegro only when the game looks for them, so even a shown page nobody touches
// is looked at now and then: nothing piles up in SDL's queue (mouse moves) meanwhile.
constexpr double kLongestSleepSeconds = 0.5;

} // namespace

// Gives the page back to the browser until its next mouse button event or lifted finger (the
// page makes a tap of it), until the page is shown or hidden, until the browser takes the
// canvas's context away or gives it back, or until a timer: `deadline` milliseconds (the
// pause's end; negative for none) and, while the page is shown, `poll` at most. A hidden page
// has no mouse to look for, so only the deadline wakes it then. Resumes after the page's own
// handlers (SDL's, and the page's for a tap) have queued their event.
EM_ASYNC_JS(void, sleepUntilWoken, (double deadline, double poll), {
    await new Promise(function(resolve) {
        var kinds = [ "mousedown", "mouseup", "touchend" ];
        var contextKinds = [ "webglcontextlost", "webglcontextrestored" ];
        var canvas = Module.canvas;
        var timer = 0;
        function wake() {
            clearTimeout(timer);
            kinds.forEach(function(kind) { window.removeEventListener(kind, later, true); });
            contextKinds.forEach(function(kind) { canvas.removeEventListener(kind, wake); });
            document.removeEventListener("visibilitychange", wake);
            resolve();
        }
        function later() {
            setTimeout(wake, 0);
        }
        kinds.forEach(function(kind) { window.addEventListener(kind, later, true); });
        contextKinds.forEach(function(kind) { canvas.addEventListener(kind, wake); });
        document.addEventListener("visibilitychange", wake);
        var wait = document.visibilityState == "hidden" ? deadline
                   : deadline < 0                       ? poll
                                                        : Math.min(deadline, poll);
        if (wait >= 0) {
            timer = setTimeout(wake, wait);
        }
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
        // The handlers only noted the loss: the display is made again here, in the game's own
        // time, and the frame shown again before any event is taken.
        if (displayWasLost()) {
            bringDisplayBack();
        }
        if (al_get_next_event(queue, event)) {
            if (cameWhileLost(*event)) {
                continue;
            }
            return true;
        }
        double deadline = -1;
        if (seconds >= 0) {
            deadline = (end - al_get_time()) * 1000;
            if (deadline <= 0) {
                return false;
            }
        }
        sleepUntilWoken(deadline, kLongestSleepSeconds * 1000);
    }
}
