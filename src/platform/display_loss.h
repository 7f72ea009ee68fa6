// What the game does when the connection to its display breaks.
#pragma once

// From now on, a lost display (the X server ends, Xwayland crashes, a remote session drops)
// ends the process at once, on whichever thread sees it: one line on standard error and status
// 1. Call it before anything opens the display. Does nothing where there is no X.
void endGameOnDisplayLoss();

// Around the making of the window, where the GL driver's own connection to the X server is not
// Xlib's: a fault there while the server is gone is the same loss (the same line, status 1);
// a fault with the server still there stays a crash, for the handler that was there before
// (the default one, a sanitizer's). The end puts that handler back as it was, and from then on
// watches the window made (gameWindow.display): destroyed by another program, it ends the game
// at once, as a lost display does (one line naming the display, status 1). Call the end on the
// main thread.
void guardWindowMaking();
void endWindowMakingGuard();

// Before the game destroys its own window, which is then no loss; the game's exit does it by
// itself.
void stopWatchingWindow();
