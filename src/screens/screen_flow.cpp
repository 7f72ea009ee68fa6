/*
 * Runs the game as a loop in which each screen's function blocks until it is done and returns the
 * screen to run next. The screens share their progress through gameRound, whose counters are
 * cleared here between rounds. A screen that needs the player calls waitForClick, which also deals
 * with closing and exposure while it waits.
 */
#include "screen_flow.h"

#include "event_wait.h"
#include "game_window.h"
#include "page_taps.h"
#include "round.h"

#include <cstdlib>

namespace {

Screen runScreen(Screen screen) {
    switch (screen) {
    case Screen::Start:
        return runStartScreen();
    case Screen::Memorize:
        return runMemorizeScreen();
    case Screen::Map:
        return runMapScreen();
    case Screen::Win:
        return runWinScreen();
    case Screen::Lose:
        return runLoseScreen();
    }
    return Screen::Start;
}

} // namespace

void runScreenFlow() {
    Screen current = Screen::Start;
    for (;;) {
        Screen next = runScreen(current);
        // Cleared only once the end screen has returned, because its info bar still shows the
        // final counts.
        if (current == Screen::Win || current == Screen::Lose) {
            gameRound.errorCount = 0;
            gameRound.hitCount = 0;
        }
        current = next;
    }
}

ClickPosition waitForClick() {
    for (;;) {
        ALLEGRO_EVENT event;
        waitForEvent(gameWindow.eventQueue, &event, -1);
        if (event.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN) {
            return ClickPosition{event.mouse.x, event.mouse.y};
        }
        int x = 0;
        int y = 0;
        if (isPageTap(event, &x, &y)) {
            return ClickPosition{x, y};
        }
        if (event.type == ALLEGRO_EVENT_DISPLAY_CLOSE) {
            std::exit(0);
        }
        if (event.type == ALLEGRO_EVENT_DISPLAY_EXPOSE) {
            answerExposure(gameWindow.eventQueue);
        }
    }
}
