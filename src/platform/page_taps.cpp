/*
 * Carries a tap from the page's JavaScript into an Allegro queue as a user event, with x in data1
 * and y in data2 until isPageTap unpacks them.
 */
#include "page_taps.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

namespace {

constexpr ALLEGRO_EVENT_TYPE kPageTapEvent = ALLEGRO_GET_EVENT_TYPE('Q', 't', 'a', 'p');

ALLEGRO_EVENT_SOURCE tapSource;
bool tapsConnected = false;

} // namespace

// Called by the page's tap recogniser (Module._quivaraTap) when a finger lifts after a tap at (x,
// y).
extern "C" EMSCRIPTEN_KEEPALIVE void quivaraTap(int x, int y) {
    // Until connectPageTaps has run, tapSource is not initialised and must not emit.
    if (!tapsConnected) {
        return;
    }
    ALLEGRO_EVENT event{};
    event.user.type = kPageTapEvent;
    event.user.data1 = x;
    event.user.data2 = y;
    al_emit_user_event(&tapSource, &event, nullptr);
}

void connectPageTaps(ALLEGRO_EVENT_QUEUE* queue) {
    al_init_user_event_source(&tapSource);
    al_register_event_source(queue, &tapSource);
    // Set last, so a true flag means the source is initialised and registered.
    tapsConnected = true;
}

bool isPageTap(const ALLEGRO_EVENT& event, int* x, int* y) {
    // For other events `x` and `y` are left untouched.
    if (event.type != kPageTapEvent) {
        return false;
    }
    *x = static_cast<int>(event.user.data1);
    *y = static_cast<int>(event.user.data2);
    return true;
}

#else

void connectPageTaps(ALLEGRO_EVENT_QUEUE*) {}

bool isPageTap(const ALLEGRO_EVENT&, int*, int*) {
    return false;
}

#endif
