// What the game does when the connection to its display breaks.
#pragma once

// From now on, a lost display (the X server ends, Xwayland crashes, a remote session drops)
// ends the process at once, on whichever thread sees it: one line on standard error and status
// 1. Call it before anything opens the display. Does nothing where there is no X.
void endGameOnDisplayLoss();
