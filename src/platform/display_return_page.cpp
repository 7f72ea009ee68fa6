// A page's display: made again a few times when the browser refuses the context at first, and
// made again whole when the browser takes the context away and gives it back. The game does no
// GL work from a handler of the page: the handlers only note what happened, and the game acts
// on it in its waits (event_wait_page.cpp).
#include "display_return.h"

#include "frame_record.h"
#include "game_window.h"
#include "page_taps.h"
#include "picture_upload.h"
#include "platform_messages.h"

#include <emscripten.h>

#include <cstdlib>
#include <vector>

namespace {

// Tries after the first one: a GPU process that is busy or starting again answers within
// about two seconds; a browser with WebGL switched off never does.
constexpr int kDisplayRetries = 4;
constexpr double kRetryPauseMilliseconds = 500;

void (*releaseAssets)() = nullptr;
void (*makeAssetsAgain)() = nullptr;

// The game's times (al_get_time) from the moment it took note of a loss to the moment it took
// note of the context's return, one pair a loss.
struct LostTime {
    double from;
    double to;
};
std::vector<LostTime> lostTimes;

} // namespace

// The names the page's scripts and tests read are quoted, as Closure renames every other one.
// Notes on the canvas when the browser takes its context away (`lost`, and `taken` until the
// game has made everything again) and when it gives it back. The page itself asks the browser
// to give it back (preventDefault on the loss).
EM_JS(void, watchContext, (), {
    if (Module["quivaraContext"]) {
        return;
    }
    var context = Module["quivaraContext"] = {lost : false, taken : false, "gl" : null};
    Module.canvas.addEventListener(
        "webglcontextlost", function() {
            context.lost = true;
            context.taken = true;
        });
    Module.canvas.addEventListener(
        "webglcontextrestored", function() { context.lost = false; });
});

// The context the display was made on, kept here: Emscripten lets go of it with the display.
// The page remembers that this visit had one (messages.js).
EM_JS(void, noteContext, (), {
    Module["quivaraContext"]["gl"] = Module.ctx;
    if (Module["quivaraDisplayMade"]) {
        Module["quivaraDisplayMade"]();
    }
});

// Lost by the page's account, or already by the context's own before its event has come.
EM_JS(int, contextLost, (), {
    var context = Module["quivaraContext"];
    return context && (context.lost || (context["gl"] && context["gl"].isContextLost())) ? 1 : 0;
});

EM_JS(int, contextTaken, (),
      { return Module["quivaraContext"] && Module["quivaraContext"].taken ? 1 : 0; });

EM_JS(void, forgetContextTaken, (), { Module["quivaraContext"].taken = false; });

// Gives the page back to the browser until the context is given back: no timer, no poll.
EM_ASYNC_JS(void, sleepUntilContextBack, (), {
    await new Promise(function(resolve) {
        var canvas = Module.canvas;
        function back() {
            canvas.removeEventListener("webglcontextrestored", back);
            resolve();
        }
        var context = Module["quivaraContext"];
        if (!context.lost && !(context["gl"] && context["gl"].isContextLost())) {
            resolve();
            return;
        }
        canvas.addEventListener("webglcontextrestored", back);
    });
});

// Called with the display gone, and with it every GL object of the lost context. Emscripten's
// tables of those objects only grow, one slot for every name it ever gave (a name is never
// given twice), so each loss would leave the page a few kilobytes more: while every slot is
// empty, as it is then, the tables and the names start afresh. A slot still in use keeps them
// as they are, and no name can then stand for two objects.
EM_JS(void, forgetGLNames, (), {
    var named = [ GL.buffers, GL.contexts, GL.framebuffers, GL.programs, GL.queries ];
    named.push(GL.renderbuffers, GL.samplers, GL.shaders, GL.syncs, GL.textures);
    named.push(GL.transformFeedbacks, GL.vaos);
    var tables = named.filter(Array.isArray);
    function empty(table) {
        return table.every(function(object) { return object == null; });
    }
    if (!tables.every(empty)) {
        return;
    }
    tables.forEach(function(table) { table.length = 0; });
    GL.counter = 1;
});

EM_ASYNC_JS(void, pauseBeforeRetry, (double milliseconds),
            { await new Promise(function(resolve) { setTimeout(resolve, milliseconds); }); });

ALLEGRO_DISPLAY* makeGameDisplay() {
    watchContext();
    ALLEGRO_DISPLAY* display = al_create_display(kWindowWidth, kWindowHeight);
    for (int retry = 0; display == nullptr && retry < kDisplayRetries; ++retry) {
        pauseBeforeRetry(kRetryPauseMilliseconds);
        display = al_create_display(kWindowWidth, kWindowHeight);
    }
    if (display != nullptr) {
        noteContext();
    }
    return display;
}

void keepAssetsAcrossDisplayLoss(void (*release)(), void (*makeAgain)()) {
    releaseAssets = release;
    makeAssetsAgain = makeAgain;
}

bool displayIsLost() {
    return contextLost() != 0;
}

bool displayWasLost() {
    return contextTaken() != 0;
}

bool cameWhileLost(const ALLEGRO_EVENT& event) {
    int x = 0;
    int y = 0;
    if (event.type != ALLEGRO_EVENT_MOUSE_BUTTON_DOWN && !isPageTap(event, &x, &y)) {
        return false;
    }
    for (const LostTime& lost : lostTimes) {
        if (event.any.timestamp >= lost.from && event.any.timestamp <= lost.to) {
            return true;
        }
    }
    return false;
}

namespace {

// The game's time once every event the page has made so far is in the game's queues, stamped:
// SDL's events are stamped as Allegro takes them from SDL, the page's taps as they are made.
double timeOfEventsSoFar() {
    ALLEGRO_EVENT event;
    al_peek_next_event(gameWindow.eventQueue, &event);
    return al_get_time();
}

[[noreturn]] void failNoDisplay() {
    reportStartUpFailure(noDisplayMessage());
    std::exit(1);
}

// Everything made on the lost context goes while the context is still lost, where WebGL takes
// no notice of it (once the context is back, the old objects are not its own). The canvas goes
// last: it is the target.
void releaseEverything() {
    if (releaseAssets != nullptr) {
        releaseAssets();
    }
    al_set_target_bitmap(nullptr);
    if (gameWindow.canvas != nullptr) {
        al_destroy_bitmap(gameWindow.canvas);
        gameWindow.canvas = nullptr;
    }
    if (gameWindow.display != nullptr) {
        al_destroy_display(gameWindow.display);
        gameWindow.display = nullptr;
    }
}

// A new display on the context given back, its events where the old one's went, and a canvas
// to draw on. False when the context was taken away again meanwhile.
bool makeDisplayAgain(bool pausing) {
    // Emscripten's GL layer gets the canvas's own context again (the one given back), with
    // every GL object made anew.
    gameWindow.display = makeGameDisplay();
    if (gameWindow.display == nullptr) {
        failNoDisplay();
    }
    al_set_window_title(gameWindow.display, kWindowTitle);
    ALLEGRO_EVENT_SOURCE* source = al_get_display_event_source(gameWindow.display);
    al_register_event_source(gameWindow.eventQueue, source);
    if (pausing) {
        al_register_event_source(gameWindow.pauseQueue, source);
    }
    al_set_new_bitmap_flags(kTextureFlags);
    gameWindow.canvas = al_create_bitmap(kWindowWidth, kWindowHeight);
    if (gameWindow.canvas == nullptr) {
        if (!displayIsLost()) {
            reportStartUpFailure("quivara: could not create the window's frame again: the "
                                 "browser's WebGL refused a texture\n");
            std::exit(1);
        }
        return false;
    }
    al_set_target_bitmap(gameWindow.canvas);
    return true;
}

} // namespace

void bringDisplayBack() {
    // The pause's queue has the display's events while the memorise screen pauses.
    bool pausing = gameWindow.pauseQueue != nullptr &&
                   al_is_event_source_registered(gameWindow.pauseQueue,
                                                 al_get_display_event_source(gameWindow.display));
    for (;;) {
        // Presses made before the loss are the player's, and stay queued for the wait.
        double lostFrom = timeOfEventsSoFar();
        releaseEverything();
        forgetGLNames();
        while (displayIsLost()) {
            sleepUntilContextBack();
        }
        lostTimes.push_back(LostTime{lostFrom, timeOfEventsSoFar()});
        forgetContextTaken();
        if (!makeDisplayAgain(pausing)) {
            continue;
        }
        // The pictures and fonts, decoded again from img/ (in memory); start-up's own
        // failure message if a texture is refused with the context there.
        if (makeAssetsAgain != nullptr) {
            makeAssetsAgain();
        }
        if (displayIsLost()) {
            continue;
        }
        redrawFrame();
        flipDisplay();
        return;
    }
}
