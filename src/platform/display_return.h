// The display made, and made again. In a page the browser may refuse the WebGL context for a
// moment when the display is first made (a busy GPU process), and may take it away later and
// give it back (a phone's browser does so to a page left in the background, or when it ends
// its GPU process): every texture is gone then. On Linux and Windows the display is made once
// and is never lost.
#pragma once

#include <allegro5/allegro.h>

// The game's 600x600 display, or null. A page tries again a few times over about two seconds,
// giving the browser its turn in between, before it gives up.
ALLEGRO_DISPLAY* makeGameDisplay();

// What start-up hands over for a display that comes back, since the platform knows none of the
// game's pictures and fonts: `release` lets go of them all while the old display is still
// there (its end would otherwise copy each texture into memory); `makeAgain` makes them all
// again onto the new one.
void keepAssetsAcrossDisplayLoss(void (*release)(), void (*makeAgain)());

// Whether the page's WebGL context is lost at this moment. Always false on the desktop.
bool displayIsLost();

// Whether the context was taken away since the display was last made: every texture is gone,
// whether or not the context is back yet. Always false on the desktop.
bool displayWasLost();

// Whether `event` is a press or a tap made while the context was lost: made on a blank canvas,
// it counts as nothing. Always false on the desktop.
bool cameWhileLost(const ALLEGRO_EVENT& event);

// For a wait that finds displayWasLost(): lets go of everything made on the lost context, sleeps
// until the context is back (no timer wakes it), then makes the display, the canvas, the
// pictures and the fonts again, registers the display's events where they were, draws the
// recorded frame again and shows it. Events queued before the loss stay queued, and so do those
// made while all that is under way; the presses and taps made while the context was lost are
// cameWhileLost(). If the context is taken away again meanwhile, displayWasLost() says so once
// more.
void bringDisplayBack();
