// The order of the screens and the one way every screen waits for the player.
#pragma once

#include <cstdint>

struct ALLEGRO_BITMAP;

enum class Screen { Start, Memorize, Map, Win, Lose };

struct ClickPosition {
    std::int32_t x;
    std::int32_t y;
};

// Runs the screens in their cycle, one after another, for ever.
[[noreturn]] void runScreenFlow();

// Blocks until the next mouse-button press (any button) or, on a page, tap and returns where it
// was; a close
// request ends the process with status 0. An exposure shows the kept frame again; every other
// event is dropped.
ClickPosition waitForClick();

// Each screen draws, waits for the player and returns the next screen.
Screen runStartScreen();
Screen runMemorizeScreen();
Screen runMapScreen();
Screen runWinScreen();
Screen runLoseScreen();

// The counters panel of the map and end screens; flips the display.
void drawInfoBar();

// The tail of both end screens: draws the picture kept at `picture` and the prompt, flips,
// waits for a click and returns Start.
Screen finishEndScreen(ALLEGRO_BITMAP* const* picture);
